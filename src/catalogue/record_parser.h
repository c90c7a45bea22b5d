#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/image_entry.h"

// One catalogue line taken apart, ready to be added: the entry and the known-path hash of its
// path. Parsing touches nothing shared, so the lines of a large catalogue are parsed on several
// threads and added in file order on one.

namespace pixmere {

struct ParsedRecord {
  ImageEntry entry;
  uint64_t keyHash = 0;
};

// Fills record from line (path, subject, newsgroup, size, decode time, protected; missing fields
// empty or 0, extra ones ignored). scratch is working space the caller keeps between calls.
void ParseRecord(std::string_view line, ParsedRecord& record, std::string& scratch);

}  // namespace pixmere
