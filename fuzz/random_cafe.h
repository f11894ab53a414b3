// A café laid out in the in-memory machine from fuzzer input, and what
// the checks need to know about it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

// libFuzzer's reader of the input; only the builder needs all of it.
class FuzzedDataProvider;

namespace fuzzing {

// The settings value a run reads: 1024 units with the terminator.
constexpr size_t kGameIdListUnits = 1023;

struct Cafe {
  std::u16string executable_folder = u"C:\\Cafe";
  std::vector<char16_t> drives = {u'C'};
  std::vector<std::u16string> folders;  // every folder made, for links
  std::vector<std::u16string> files;
  std::vector<std::u16string> game_steamapps;  // of the game folders made
  std::vector<std::u16string> ids = {u"570", u"730", u"1418630", u"1418630",
                                     u"630"};
  std::vector<char16_t> without_media;
  int argument_count = 1;
  platform::LocalTime time = {8, 5, 9};
  bool run_twice = false;
  bool allow_links_on_second_run = false;
  // Link creation reports success and makes nothing.
  bool links_create_nothing = false;
  // No links, faults or attributes: a second run must repeat the first.
  bool plain = false;
  bool unlistable = false;
  bool attaches_drives = false;
  bool draws_given = false;  // random values set, not 1, 2, 3, ...
  bool draws_fail = false;
  bool starts_fail = false;
  // Settings files written in the one form whose list is plain to read,
  // by folded path; and the files made uncreatable, folded.
  std::map<std::u16string, std::u16string> plain_settings;
  std::vector<std::u16string> uncreatable;
  // A folder someone else swapped for a link during the run, as a path:
  // what stands there afterwards, and the folder renamed away, are theirs.
  std::u16string swapped;
};

// `path` is what someone else swapped during the run, or lies inside it.
bool IsSwappedAway(const Cafe& cafe, std::u16string_view path);

inline std::u16string DriveRoot(char16_t letter) {
  return {letter, u':'};
}

// Resets the machine and lays out the café the input describes.
void BuildCafe(FuzzedDataProvider* in, Cafe* cafe);

}  // namespace fuzzing
