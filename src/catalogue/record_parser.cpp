#include "catalogue/record_parser.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "catalogue/known_paths.h"
#include "catalogue/line_format.h"

namespace pixmere {

void AppendLowerAscii(std::string& out, std::string_view text) {
  const size_t at = out.size();
  out.resize(at + text.size());
  char* to = out.data() + at;
  const char* from = text.data();
  size_t i = 0;
#if defined(__SSE2__)
  // 16 bytes at a time: bytes from 'A' to 'Z' get 0x20 added. Bytes above 127 compare as
  // negative and so stay as they are.
  const __m128i beforeA = _mm_set1_epi8('A' - 1);
  const __m128i afterZ = _mm_set1_epi8('Z' + 1);
  const __m128i caseBit = _mm_set1_epi8(0x20);
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, beforeA), _mm_cmplt_epi8(bytes, afterZ));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_add_epi8(bytes, _mm_and_si128(upper, caseBit)));
  }
#endif
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(from[i]);
    to[i] = static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26) << 5));
  }
}

void ParseRecord(std::string_view line, ParsedRecord& record, std::string& keys, std::string& scratch) {
  ImageEntry& e = record.entry;
  ParseField(line, scratch);
  e.path = scratch;
  record.keyOffset = keys.size();
  record.keyLength = scratch.size();
  AppendLowerAscii(keys, scratch);
  record.keyHash = KnownPaths::HashOf(std::string_view(keys).substr(record.keyOffset));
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
