// Runs the cases of the contract on whatever machine is linked in: the
// layout through contract_machine.h, the steps through platform/platform.h.
//
// A path field may name an entry by "<short:PATH>", that entry's 8.3 name
// on the machine at hand.
//
// Operations of a "do" line and the result each gives:
//   exists P               yes | no                 PathExists
//   attributes P           0x16 | none              GetFileAttributesW
//   list PATTERN           .|..|a.txt | none        FindFirst, FindNext
//   list-set PATTERN       the same, sorted         which entries, not their
//                                                   order
//   list-attributes PATTERN  .=0x10|a=0x20 | none   sorted, with bits
//   list-removing PATTERN P...  as list-set         the files P removed
//                                                   once the listing is open
//   mkdir P                ok | refused             CreateDirectoryW
//   link-in P TARGET       made | taken | refused | unsupported
//                                                   MakeDirectoryLink in a
//                                                   hold of P's folder
//   link-moved P TARGET NAME  moved | taken back | made link's result
//                                                   MakeDirectoryLink in a
//                                                   hold of P's folder, the
//                                                   link handed out and
//                                                   renamed by it to NAME
//                                                   there without replacing,
//                                                   or removed by it
//   link-data P TARGET     made | taken | refused [ERROR]
//                                                   MakeLinkIn alone, the
//                                                   token as it is, and the
//                                                   error of the link's data
//   enable-link-right      enabled | not held       EnableSymlinkRight, kept
//                                                   until restored or the
//                                                   case ends
//   restore-link-right     ok                       RestoreSymlinkRight
//   write P                ok | refused             OpenFileForWriting in a
//                                                   hold of P's folder,
//                                                   EmptyFile, "new" written
//   create P               ok | refused             the same, create_only
//   discard P              ok | refused             OpenFileForWriting, then
//                                                   DiscardFile
//   flush P                ok | refused             OpenFileForWriting, "new"
//                                                   written, FlushFile
//   rename-file P FOLDER NAME keep|replace  ok | refused | not opened
//                                                   OpenFileForWriting of P,
//                                                   RenameFileInto a hold of
//                                                   FOLDER as found
//   rename-held P keeping|removing FOLDER NAME keep|replace  ok | refused
//                                                   HoldEntry of P as
//                                                   itself, RenameHeldInto
//   facts P                0x20 1 D:\x | refused    OpenFileForWriting's facts
//   hold P itself|followed keeping|removing   facts | refused   HoldEntry
//   hold-in P NAME itself|followed keeping|removing  facts | refused
//                                                   HoldChild of NAME on a
//                                                   hold of the folder P
//   make-folder-in P NAME  ok | refused             MakeFolderIn on a hold
//                                                   of the folder P
//   remove-held P          ok | refused             HoldEntry as itself for
//                                                   removing, RemoveHeld
//   list-held P keeping|removing  .|..|a | refused  ListHeld on a hold of P
//                                                   itself
//   remove-child P NAME    ok | refused             RemoveChild of NAME on a
//                                                   hold of the folder P
//   set-held P keeping|removing HEX  ok | refused   SetHeldAttributes on a
//                                                   hold of P itself
//   copy FROM TO [MAX]     ok | refused             CopyToNewFile into a
//                                                   hold of TO's folder
//   set-attributes P HEX   ok | refused             SetAttributes
//   rmdir P                ok | refused             RemoveEmptyDirectory
//   rm P                   ok | refused             RemoveFile
//   move FROM TO           ok | refused             another process renames
//   junction P TARGET      ok | refused             another process makes
//                                                   the folder a junction
//   read P                 TEXT | none              the file's content
//   short-name P           NAME | -                 the entry's 8.3 name
//   short-name-form P      APhhhh~1.ACF             the same, hex digits of
//                                                   a hash as "h"
//   profile P SECTION KEY FALLBACK SIZE   TEXT      ReadProfileString; the
//                                                   units copied must match
//   drive-roots            C:\|D:\                  QueryDriveRoots, with
//                                                   its size query checked
//   drive-kind ROOT        fixed | removable | cdrom | remote | ramdisk |
//                          unknown | no-root       QueryDriveKind
#pragma once

#include <string>
#include <vector>

#include "tests/contract/contract_cases.h"

namespace contract {

// Lays out `one` and runs its steps; every step whose result differs from
// the expected one adds a line to `failures`.
void RunCase(const Case& one, std::vector<std::string>* failures);

}  // namespace contract
