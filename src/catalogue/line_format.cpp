#include "catalogue/line_format.h"

#include <charconv>
#include <limits>

namespace pixmere {

void ParseField(std::string_view& line, std::string& field) {
  field.clear();
  if (!line.empty() && line.front() == ',') line.remove_prefix(1);
  const char* p = line.data();
  const char* const end = p + line.size();
  const char* run = p;  // start of the bytes not yet copied
  while (p != end) {
    const char c = *p;
    if (c == ',') break;
    if (c == '\\') {
      field.append(run, p);
      ++p;
      if (p == end) {  // a final lone backslash is dropped
        run = p;
        break;
      }
      run = p;  // the escaped byte starts the next run
    }
    ++p;
  }
  field.append(run, p);
  line.remove_prefix(static_cast<size_t>(p - line.data()));
}

void AppendEscaped(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* run = p;
  for (; p != end; ++p) {
    if (*p == ',' || *p == '\\') {
      out.append(run, p);
      out += '\\';
      run = p;
    }
  }
  out.append(run, p);
}

std::string EscapeField(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  AppendEscaped(out, text);
  return out;
}

int32_t ParseLenientInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;  // saturate; the clamp below gives the final value
  }
  if (negative) return value >= kLimit ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(-value);
  return value >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

namespace {

void AppendInt(std::string& out, int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

void AppendRecordLine(std::string& out, const ImageEntry& entry) {
  AppendEscaped(out, entry.path);
  out += ',';
  AppendEscaped(out, entry.subject);
  out += ',';
  AppendEscaped(out, entry.newsgroup);
  out += ',';
  AppendInt(out, entry.size);
  out += ',';
  AppendInt(out, entry.decodeTime);
  out += ',';
  out += entry.isProtected ? '1' : '0';
  out += "\r\n";
}

}  // namespace pixmere
