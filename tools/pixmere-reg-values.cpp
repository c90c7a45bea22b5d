/*
 * Converts value kinds and data between their stored bytes and the text used on the command line.
 * KindName and FormatData turn stored values into text, ParseKind and ParseData turn text back,
 * and both directions share one kind table and one list separator so that their forms agree. Text
 * that does not fit the kind gives an empty optional rather than partial data.
 */
#include "pixmere-reg-values.h"

#include "base/ascii_case.h"
#include "settings/registry_hive.h"

namespace pixmere::reg_tool {
namespace {

struct NamedKind {
  const char* name;
  uint32_t kind;
};
constexpr NamedKind kNamedKinds[] = {{"REG_SZ", kRegSz},
                                     {"REG_EXPAND_SZ", kRegExpandSz},
                                     {"REG_BINARY", kRegBinary},
                                     {"REG_DWORD", kRegDword},
                                     {"REG_MULTI_SZ", kRegMultiSz}};

// Two characters, a backslash and the digit zero, not a NUL byte.
constexpr std::string_view kMultiSeparator = "\\0";

// Digits only, at most max.
std::optional<uint64_t> ParseDecimal(std::string_view text, uint64_t max) {
  // The largest uint64_t has 20 digits. Leading zeros count towards the length.
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so value neither passes max nor wraps. With max 4294967295 and
    // value 429496729, digit 5 gives a bound of 429496729 and passes, while digit 6 gives
    // 429496728 and is refused. max must be at least 9, or the subtraction could wrap.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The view points into data and must not outlive it. Without a NUL it runs to the end of the
// bytes.
std::string_view TextUpToNul(const std::vector<uint8_t>& data, size_t from = 0) {
  const auto* bytes = reinterpret_cast<const char*>(data.data());
  size_t end = from;
  while (end < data.size() && bytes[end] != '\0') ++end;
  return std::string_view(bytes + from, end - from);
}

}  // namespace

std::string KindName(uint32_t kind) {
  for (const NamedKind& named : kNamedKinds)
    if (named.kind == kind) return named.name;
  return std::to_string(kind);
}

std::optional<uint32_t> ParseKind(std::string_view text) {
  for (const NamedKind& named : kNamedKinds)
    if (EqualsNoCase(text, named.name)) return named.kind;
  if (const auto number = ParseDecimal(text, UINT32_MAX)) return static_cast<uint32_t>(*number);
  return std::nullopt;
}

std::string FormatData(uint32_t kind, const std::vector<uint8_t>& data) {
  if (kind == kRegSz || kind == kRegExpandSz) return std::string(TextUpToNul(data));
  // Lowest byte first: 2c 01 00 00 is 44 + 256 = 300. Widening the top byte to uint32_t makes the
  // whole result unsigned.
  if (kind == kRegDword && data.size() == 4)
    return std::to_string(data[0] | data[1] << 8 | data[2] << 16 | uint32_t{data[3]} << 24);
  if (kind == kRegMultiSz) {
    // Texts one after another, each with its NUL, and one more NUL at the end.
    std::string out;
    // For the bytes a, NUL, b, NUL, NUL, at goes 0, 2, 4 and stops on the closing NUL. If the last
    // NUL is missing, at steps past the end and the loop stops there.
    for (size_t at = 0; at < data.size() && data[at] != 0;) {
      const std::string_view text = TextUpToNul(data, at);
      if (!out.empty()) out += kMultiSeparator;
      out += text;
      at += text.size() + 1;
    }
    return out;
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t byte : data) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

std::optional<std::vector<uint8_t>> ParseData(uint32_t kind, std::string_view text) {
  if (kind == kRegSz || kind == kRegExpandSz) {
    // Reading stops at the first NUL, so one inside the text would hide what follows it.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
  }
  if (kind == kRegDword) {
    std::optional<uint64_t> bits;
    if (!text.empty() && text[0] == '-') {
      // -1 becomes 4294967296 - 1 = 4294967295, and the lowest number taken is -2147483648. "-0"
      // leaves bits empty and is refused.
      if (const auto magnitude = ParseDecimal(text.substr(1), uint64_t{1} << 31); magnitude && *magnitude > 0)
        bits = (uint64_t{1} << 32) - *magnitude;
    } else {
      bits = ParseDecimal(text, UINT32_MAX);
    }
    if (!bits) return std::nullopt;
    const auto value = static_cast<uint32_t>(*bits);
    return std::vector<uint8_t>{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  }
  if (kind == kRegMultiSz) {
    std::vector<uint8_t> out;
    // Empty text skips the loop and stores just the closing NUL, an empty list. at may equal the
    // size so that a separator at the very end yields an empty part and is refused.
    for (size_t at = 0; at <= text.size() && !text.empty();) {
      const size_t next = text.find(kMultiSeparator, at);
      const std::string_view part = text.substr(at, next == std::string_view::npos ? next : next - at);
      // An empty text would end the list early.
      if (part.empty()) return std::nullopt;
      out.insert(out.end(), part.begin(), part.end());
      out.push_back(0);
      if (next == std::string_view::npos) break;
      at = next + kMultiSeparator.size();
    }
    out.push_back(0);
    return out;
  }
  // An even length keeps text[i + 1] in range below. Empty text gives no bytes, which is valid
  // data.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return out;
}

}  // namespace pixmere::reg_tool
