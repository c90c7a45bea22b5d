#include "base/natural_order.h"

#include "base/ascii_case.h"

namespace pixmere {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

int CompareNaturalNoCase(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  int zerosTie = 0;  // the first difference in leading zeros, for texts equal otherwise
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const size_t startA = i;
      const size_t startB = j;
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      const size_t significantA = i;
      const size_t significantB = j;
      while (i < a.size() && IsDigit(a[i])) ++i;
      while (j < b.size() && IsDigit(b[j])) ++j;
      // More significant digits is the larger number; as many, the first differing digit decides.
      const size_t lengthA = i - significantA;
      const size_t lengthB = j - significantB;
      if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
      const int digits = a.substr(significantA, lengthA).compare(b.substr(significantB, lengthB));
      if (digits != 0) return digits < 0 ? -1 : 1;
      const size_t zerosA = significantA - startA;
      const size_t zerosB = significantB - startB;
      if (zerosTie == 0 && zerosA != zerosB) zerosTie = zerosA < zerosB ? -1 : 1;
      continue;
    }
    const auto x = static_cast<unsigned char>(LowerAsciiChar(a[i]));
    const auto y = static_cast<unsigned char>(LowerAsciiChar(b[j]));
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  const bool aDone = i == a.size();
  const bool bDone = j == b.size();
  if (aDone && bDone) return zerosTie;
  return aDone ? -1 : 1;
}

uint64_t NaturalPrefixKey(std::string_view text) {
  uint64_t key = 0;
  bool stopped = false;
  for (size_t i = 0; i < 8; ++i) {
    unsigned byte = 0;
    if (!stopped && i < text.size()) {
      // A run of digits compares with any other byte as a digit does, and with another run by
      // value: every run keys as '0', and what follows it is left to the full comparison.
      if (IsDigit(text[i])) {
        byte = '0';
        stopped = true;
      } else {
        byte = static_cast<unsigned char>(LowerAsciiChar(text[i]));
      }
    }
    key = (key << 8) | byte;
  }
  return key;
}

}  // namespace pixmere
