#include "tests/fake/interleave.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/fake/fake_machine.h"

namespace fake {

namespace {

// The baton: only the process whose turn it is runs.
class Baton {
 public:
  Baton(size_t count, Schedule schedule)
      : finished_(count, false), waiting_(count, false),
        schedule_(std::move(schedule)) {}

  void WaitForTurn(size_t me) {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_changed_.wait(lock, [&] { return turn_ == me; });
  }

  // Hands on after an operation of `me`; returns once it is `me` again.
  void PassOn(size_t me) {
    std::unique_lock<std::mutex> lock(mutex_);
    HandOver(lock, me);
  }

  // `me` waits for a lock: it is passed over until another has run.
  // False when no other process can run.
  bool WaitForOthers(size_t me) {
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_[me] = true;
    bool others = !Ready().empty();
    if (others)
      HandOver(lock, me);
    waiting_[me] = false;
    return others;
  }

  void Finish(size_t me) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_[me] = true;
    // Whoever waited for a lock may find it free now.
    std::fill(waiting_.begin(), waiting_.end(), false);
    std::vector<size_t> ready = Ready();
    if (!ready.empty())
      turn_ = schedule_(ready);
    turn_changed_.notify_all();
  }

  void Start() {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_ = schedule_(Ready());
    turn_changed_.notify_all();
  }

 private:
  std::vector<size_t> Ready() const {
    std::vector<size_t> ready;
    for (size_t i = 0; i < finished_.size(); ++i) {
      if (!finished_[i] && !waiting_[i])
        ready.push_back(i);
    }
    return ready;
  }

  void HandOver(std::unique_lock<std::mutex>& lock, size_t me) {
    std::vector<size_t> ready = Ready();
    if (ready.empty())
      return;
    size_t next = schedule_(ready);
    // A process that ran frees those that waited for it.
    if (next != me)
      std::fill(waiting_.begin(), waiting_.end(), false);
    turn_ = next;
    turn_changed_.notify_all();
    turn_changed_.wait(lock, [&] { return turn_ == me; });
  }

  std::mutex mutex_;
  std::condition_variable turn_changed_;
  size_t turn_ = SIZE_MAX;
  std::vector<bool> finished_;
  std::vector<bool> waiting_;
  Schedule schedule_;
};

thread_local size_t current_index = 0;

}  // namespace

std::vector<MadeOperation> RunInterleaved(const std::vector<Process>& processes,
                                          Schedule schedule) {
  Baton baton(processes.size(), std::move(schedule));
  // Only the process whose turn it is adds to the record.
  std::vector<MadeOperation> made;
  SetBetweenOperations([&] {
    made.push_back({static_cast<int>(current_index + 1),
                    std::string(OperationBeingMade()),
                    RunLockOwner()});
    baton.PassOn(current_index);
  });
  SetWaitForLock([&] { return baton.WaitForOthers(current_index); });
  std::vector<std::thread> threads;
  for (size_t i = 0; i < processes.size(); ++i) {
    threads.emplace_back([&, i] {
      current_index = i;
      ActAsProcess(static_cast<int>(i + 1), processes[i].executable_path);
      baton.WaitForTurn(i);
      processes[i].body();
      baton.Finish(i);
    });
  }
  baton.Start();
  for (std::thread& thread : threads)
    thread.join();
  SetBetweenOperations(nullptr);
  SetWaitForLock(nullptr);
  return made;
}

}  // namespace fake
