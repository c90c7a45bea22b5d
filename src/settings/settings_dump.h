#pragma once

#include <functional>
#include <string>
#include <string_view>

// The settings dump: a byte-exact text form of a settings tree, used to move the former tree
// into the current one at start-up and by pixmere-reg export/import. Records follow one another:
//
//   "0 F PATH\n"                              a key
//   "1 F PATH\nNAME\nNUMBER\n"                a REG_DWORD, as a signed decimal
//   "2 F PATH\nNAME\nTEXT\n"                  a REG_SZ, stored again with its NUL
//   "3 F PATH\nNAME\nCOUNT\n" + COUNT bytes   a REG_BINARY
//   "4 F PATH\nKIND\nCOUNT\n" + COUNT bytes of name + "COUNT\n" + COUNT bytes of data
//
// F is the hive: "0" the user's, anything else the machine's. In every line a line feed right
// after a backslash belongs to the line and the backslash is dropped; texts, names and paths are
// written with each line feed escaped that way.
//
// Kind 4 is ours. A line cannot end with a backslash, as the reader would take the line feed
// after it for an escaped one, so a value whose name or text ends with a backslash (or a DWORD
// not four bytes long, or a value of another kind in an export) is written as a kind-4 record,
// which carries the value's kind number, and its name and data by their byte counts. Every other value is
// written in kinds 1 to 3 exactly as before, so older readers read it the same; they never get a kind-4
// record, as the file lives for one start-up only.
//
// GUI thread (start-up) and the command line; no state.

namespace pixmere {

class RegistryHive;

// Which values a dump carries: the move of the former tree leaves out every kind but REG_DWORD,
// REG_SZ and REG_BINARY; an export keeps them all, the others in kind-4 records.
enum class DumpKinds { kClassic, kAll };

// Appends the records of the key at source (its kind-0 record even when it does not exist) and of
// every subkey below it, depth first, with each path rewritten from source to target. Names and
// data are copied whole, whatever their length. A subkey whose path, in the source or the target,
// would be deeper than RegistryHive::kMaxKeyDepth is left out with everything below it.
void DumpKey(RegistryHive& hive, bool userHive, std::string_view source, std::string_view target,
             std::string& out, DumpKinds kinds = DumpKinds::kClassic);

// Gives the hive for a record: the user's (machine false) or the machine's; null when there is
// none, which fails the record.
using DumpHiveFor = std::function<RegistryHive*(bool machine)>;

// Applies the records of a dump in order: 0 when the whole dump was applied, 1 when a record failed
// (the records before it stay applied). A record fails when its key cannot be made (an empty
// component in its path, no such hive), a line it needs is missing, a byte count runs past the
// end of the file, or the value cannot be written.
int LoadDumpBytes(std::string_view bytes, const DumpHiveFor& hiveFor);

// LoadDumpBytes over a file; 0 when the file cannot be opened.
int LoadDump(const std::string& fileName, const DumpHiveFor& hiveFor);

// Only the user hive: records that name the machine's fail.
int LoadDump(const std::string& fileName, RegistryHive& userHive);

}  // namespace pixmere
