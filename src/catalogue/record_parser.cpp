#include "catalogue/record_parser.h"

#include "catalogue/known_paths.h"
#include "catalogue/line_format.h"

namespace pixmere {

void ParseRecord(std::string_view line, ParsedRecord& record, std::string& scratch) {
  ImageEntry& e = record.entry;
  ParseField(line, scratch);
  e.path = scratch;
  record.keyHash = KnownPaths::HashOf(scratch);
  ParseField(line, scratch);
  e.subject = scratch;
  ParseField(line, scratch);
  e.newsgroup = scratch;
  ParseField(line, scratch);
  e.size = ParseLenientInt(scratch);
  ParseField(line, scratch);
  e.decodeTime = ParseLenientInt(scratch);
  ParseField(line, scratch);
  e.isProtected = ParseLenientInt(scratch);
  e.isDeleted = false;
  e.isScanned = false;
}

}  // namespace pixmere
