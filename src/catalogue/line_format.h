#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/image_entry.h"

// The line format shared with the newsreader (images.txt and add.txt): six comma-separated
// fields, path, subject, newsgroup, size, decode time, protected. In text fields a backslash makes
// the next byte literal. Bytes pass through unchanged: no encoding is assumed.

namespace pixmere {

// Takes one field off the front of line, which it shortens: a leading comma is dropped, then
// bytes are copied up to the next unescaped comma (which stays in line for the next call) or the
// end. A backslash copies the byte after it; a backslash as the last byte is dropped.
void ParseField(std::string_view& line, std::string& field);

// The text with a backslash put before every comma and every backslash.
std::string EscapeField(std::string_view text);
void AppendEscaped(std::string& out, std::string_view text);

// A decimal number read leniently: leading blanks (space and tab), an optional sign, the digits
// up to the first other byte; no digits give 0. Values beyond 32 bits are clamped to
// INT32_MIN / INT32_MAX, as the C library's atoi did on the platform the format comes from.
int32_t ParseLenientInt(std::string_view text);

// The line format can carry the path: it is not empty (a line starting with a comma would lose
// it) and holds no LF or CR (either would end the line, or read as its end, part way through the
// name). An entry whose path it cannot carry is never written.
bool CarriesPath(std::string_view path);

// Appends "path,subject,newsgroup,size,decodeTime,protected\r\n" for the entry.
void AppendRecordLine(std::string& out, const ImageEntry& entry);

// The most bytes WriteRecordLine can write for the entry.
inline size_t RecordLineBound(const ImageEntry& entry) {
  return 2 * (entry.path.size() + entry.subject.size() + entry.newsgroup.size()) + 2 * 11 + 1 + 5 + 2;
}
// Writes the entry's line at out, which has room for RecordLineBound bytes; returns its end.
char* WriteRecordLine(char* out, const ImageEntry& entry);

}  // namespace pixmere
