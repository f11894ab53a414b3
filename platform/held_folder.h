// Folders the run works in, held open for as long as it works in them, so
// that nobody can rename, remove or replace one meanwhile: a path looked
// at once and acted on later could lead somewhere else by then. Whether
// the run may act in a folder is decided here, on the opened object.
#pragma once

#include <string_view>

#include "base/path_buffer.h"
#include "platform/platform.h"

namespace platform {

// One entry held open, closed by its owner on every path.
class ScopedHold {
 public:
  ScopedHold() = default;
  ~ScopedHold() { Release(); }
  ScopedHold(const ScopedHold&) = delete;
  ScopedHold& operator=(const ScopedHold&) = delete;

  bool Hold(const char16_t* path, bool as_itself, HoldFor purpose);
  // The entry `name` of the held folder `folder`, through its handle.
  bool HoldChild(Held* folder, std::u16string_view name, bool as_itself,
                 HoldFor purpose);
  // A new folder `name` made in `folder`, held from the moment it is made.
  bool MakeFolder(Held* folder, std::u16string_view name);
  void Release();

  Held* get() const { return held_; }
  const EntryFacts& facts() const { return facts_; }

 private:
  Held* held_ = nullptr;
  EntryFacts facts_;
};

// True when `facts` are those of the entry named `name` directly inside
// the folder `parent` describes. Where a handle cannot
// show that a link was opened (one Windows implementation opens a link's
// target even when asked for the link), the place tells. Where the file
// system gives no final paths at all, the handle's other facts decide.
bool IsNamedInside(const EntryFacts& facts, const EntryFacts& parent,
                   std::u16string_view name);

// A real folder that is itself there: no link, no junction.
bool IsRealFolderFacts(const EntryFacts& facts);

class HeldFolder;

// Something stands at `name` in the held folder: the entry itself, a
// link whose target is missing too, or one the folder lists under it that
// cannot be opened (another opener that does not share, rights that keep
// the run out, an entry removed while another program still has it open).
bool IsNameTaken(const HeldFolder& folder, std::u16string_view name);

class HeldFolder {
 public:
  HeldFolder() = default;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // The folder at `path` as the run finds it: an operator may have made
  // it a link, which is worked through and is itself held so that it
  // keeps leading where it led. False when no folder is there.
  bool HoldFound(std::u16string_view path);

  // The folder `name` inside `parent` as the run finds it, opened through
  // the parent's handle: the same as HoldFound on the joined path, but
  // wherever a path to `parent` may lead by now.
  bool HoldFoundIn(const HeldFolder& parent, std::u16string_view name);

  // The folder `name` inside `parent` as one of the run's own, opened
  // through the parent's handle: a real folder, not a link, directly
  // inside `parent`, as its handle tells. False, with nothing held, for
  // anything else.
  bool HoldOwn(const HeldFolder& parent, std::u16string_view name,
               HoldFor purpose);

  // The folder `name` made inside `parent` as the run's own, held from
  // the moment it is made. False, with nothing held, when anything stands
  // there or it cannot be made.
  bool MakeIn(const HeldFolder& parent, std::u16string_view name);

  // The folder `name` inside `parent`: made there as the run's own when
  // nothing stands there, else held as found.
  bool MakeOrHoldFoundIn(const HeldFolder& parent, std::u16string_view name);

  void Release();

  // A folder is held and leads where the path said.
  bool held() const { return through_.get() || self_.get(); }
  // Held by HoldOwn: the run may delete and write in it.
  bool own() const { return own_; }

  const PathBuffer& path() const { return path_; }
  // The facts of the folder the path leads to, its final path among them.
  const EntryFacts& leads_to() const {
    return through_.get() ? through_.facts() : self_.facts();
  }
  // The hold on the folder itself, for removing it.
  Held* handle() const { return self_.get(); }
  // The hold on the folder the path leads to, through which its entries
  // are opened and made.
  Held* inside() const { return through_.get() ? through_.get() : self_.get(); }
  const EntryFacts& facts() const { return self_.facts(); }

 private:
  // A link found is held through as well, so that it keeps leading where
  // it led: opened through `parent` by `name` when a parent is given, else
  // by the path. What it leads to must be a folder.
  bool HoldThrough(Held* parent, std::u16string_view name);

  ScopedHold self_;
  ScopedHold through_;
  PathBuffer path_;
  bool own_ = false;
};

}  // namespace platform
