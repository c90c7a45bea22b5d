#include "catalogue/record_parser.h"

#include "catalogue/known_paths.h"
#include "catalogue/line_format.h"

namespace pixmere {

namespace {

// A very long field (a line of megabytes) is moved rather than copied; the scratch space then
// starts afresh.
void TakeField(std::string& field, std::string& scratch) {
  if (scratch.size() > (size_t{64} << 10)) {
    field = std::move(scratch);
    scratch = std::string();
  } else {
    // A copy made anew is exactly as long as its text; one assigned into the record's string
    // would get room for twice the short-string size (a path of 18 bytes taking 31), which over
    // millions of entries is a third of their memory.
    field = std::string(scratch);
  }
}

}  // namespace

void ParseRecord(std::string_view line, ParsedRecord& record, std::string& scratch) {
  ImageEntry& e = record.entry;
  ParseField(line, scratch);
  record.keyHash = KnownPaths::HashOf(scratch);
  TakeField(e.path, scratch);
  ParseField(line, scratch);
  TakeField(e.subject, scratch);
  ParseField(line, scratch);
  TakeField(e.newsgroup, scratch);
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
