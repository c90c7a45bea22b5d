#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/image_entry.h"

// One catalogue line taken apart, ready to be added: the entry and its known-path key (in a
// buffer shared by many records) with its hash. Parsing touches nothing shared, so the lines of
// a large catalogue are parsed on several threads and added in file order on one.

namespace pixmere {

struct ParsedRecord {
  ImageEntry entry;
  uint64_t keyHash = 0;
  size_t keyOffset = 0;  // in the keys buffer given to ParseRecord
  size_t keyLength = 0;
};

// Fills record from line (path, subject, newsgroup, size, decode time, protected; missing fields
// empty or 0, extra ones ignored) and appends the ASCII-lower-cased path to keys. scratch is
// working space the caller keeps between calls.
void ParseRecord(std::string_view line, ParsedRecord& record, std::string& keys, std::string& scratch);

// Appends text with ASCII letters lower-cased.
void AppendLowerAscii(std::string& out, std::string_view text);

}  // namespace pixmere
