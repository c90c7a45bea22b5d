#include "catalogue/line_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <cstring>
#include <limits>

namespace pixmere {

namespace {

// The first comma or backslash in [p, end), or end. Catalogue lines are long and their fields
// seldom escaped, so this looks at 16 bytes at a time where it can.
const char* FindSpecial(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, backslash)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p != end && *p != ',' && *p != '\\') ++p;
  return p;
}

}  // namespace

void ParseField(std::string_view& line, std::string& field) {
  field.clear();
  if (!line.empty() && line.front() == ',') line.remove_prefix(1);
  // A field of megabytes is copied in many pieces where it is escaped: room for all of it at
  // once, rather than growing (and copying) it step by step.
  if (line.size() > (size_t{1} << 20) && line.size() > field.capacity()) field.reserve(line.size());
  const char* p = line.data();
  const char* const end = p + line.size();
  for (;;) {
    const char* special = FindSpecial(p, end);
    field.append(p, special);
    if (special == end || *special == ',') {
      p = special;
      break;
    }
    // A backslash: the byte after it is copied whatever it is; a final one is dropped.
    if (special + 1 == end) {
      p = end;
      break;
    }
    field += special[1];
    p = special + 2;
  }
  line.remove_prefix(static_cast<size_t>(p - line.data()));
}

namespace {

char* WriteEscaped(char* out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (;;) {
    const char* special = FindSpecial(p, end);
    std::memcpy(out, p, static_cast<size_t>(special - p));
    out += special - p;
    if (special == end) return out;
    *out++ = '\\';
    *out++ = *special;
    p = special + 1;
  }
}

char* WriteInt(char* out, int32_t value) {
  return std::to_chars(out, out + 11, value).ptr;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  const size_t at = out.size();
  out.resize(at + 2 * text.size());
  const char* end = WriteEscaped(out.data() + at, text);
  out.resize(static_cast<size_t>(end - out.data()));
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

bool CarriesPath(std::string_view path) {
  return !path.empty() && path.find_first_of("\r\n") == std::string_view::npos;
}

char* WriteRecordLine(char* out, const ImageEntry& entry) {
  out = WriteEscaped(out, entry.path);
  *out++ = ',';
  out = WriteEscaped(out, entry.subject);
  *out++ = ',';
  out = WriteEscaped(out, entry.newsgroup);
  *out++ = ',';
  out = WriteInt(out, entry.size);
  *out++ = ',';
  out = WriteInt(out, entry.decodeTime);
  *out++ = ',';
  *out++ = entry.isProtected ? '1' : '0';
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

void AppendRecordLine(std::string& out, const ImageEntry& entry) {
  const size_t at = out.size();
  out.resize(at + RecordLineBound(entry));
  const char* end = WriteRecordLine(out.data() + at, entry);
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace pixmere
