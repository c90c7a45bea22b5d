#include "settings/settings_dump.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "settings/registry_hive.h"

namespace pixmere {
namespace {

// ---- writing ----

void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '\n') out += '\\';
    out += c;
  }
}

void AppendHeader(std::string& out, char kind, bool userHive, std::string_view path) {
  out += kind;
  out += ' ';
  out += userHive ? '0' : '1';
  out += ' ';
  AppendEscaped(out, path);
  out += '\n';
}

void AppendCounted(std::string& out, const void* data, size_t size) {
  out += std::to_string(size);
  out += '\n';
  out.append(static_cast<const char*>(data), size);
}

bool EndsWithBackslash(std::string_view text) {
  return !text.empty() && text.back() == '\\';
}

// The text of a REG_SZ: its bytes up to the first NUL.
std::string_view TextOf(const RegistryValue& value) {
  const auto* bytes = reinterpret_cast<const char*>(value.data.data());
  const void* nul = value.data.empty() ? nullptr : std::memchr(bytes, 0, value.data.size());
  return std::string_view(
      bytes, nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : value.data.size());
}

void AppendValue(std::string& out, bool userHive, std::string_view path, const RegistryValue& value,
                 DumpKinds kinds) {
  const bool classicKind = value.kind == kRegDword || value.kind == kRegSz || value.kind == kRegBinary;
  if (!classicKind && kinds == DumpKinds::kClassic) return;

  const bool lineSafe = classicKind && !EndsWithBackslash(value.name) &&
                        !(value.kind == kRegSz && EndsWithBackslash(TextOf(value))) &&
                        !(value.kind == kRegDword && value.data.size() != 4);
  if (!lineSafe) {
    AppendHeader(out, '4', userHive, path);
    out += std::to_string(value.kind);
    out += '\n';
    AppendCounted(out, value.name.data(), value.name.size());
    AppendCounted(out, value.data.data(), value.data.size());
    return;
  }

  if (value.kind == kRegDword) {
    AppendHeader(out, '1', userHive, path);
    AppendEscaped(out, value.name);
    out += '\n';
    const uint32_t bits =
        value.data[0] | value.data[1] << 8 | value.data[2] << 16 | uint32_t{value.data[3]} << 24;
    out += std::to_string(static_cast<int32_t>(bits));
    out += '\n';
  } else if (value.kind == kRegSz) {
    AppendHeader(out, '2', userHive, path);
    AppendEscaped(out, value.name);
    out += '\n';
    AppendEscaped(out, TextOf(value));
    out += '\n';
  } else {
    AppendHeader(out, '3', userHive, path);
    AppendEscaped(out, value.name);
    out += '\n';
    AppendCounted(out, value.data.data(), value.data.size());
  }
}

// ---- reading ----

class DumpReader {
 public:
  explicit DumpReader(std::string_view bytes) : bytes_(bytes) {}

  // One line with escaped line feeds taken in; nothing at the end of the file. A last line
  // without its line feed is given as it is, with complete false.
  std::optional<std::string> ReadLine(bool* complete = nullptr) {
    if (at_ >= bytes_.size()) return std::nullopt;
    std::string line;
    for (;;) {
      const size_t lf = bytes_.find('\n', at_);
      if (lf == std::string_view::npos) {
        line.append(bytes_.substr(at_));
        at_ = bytes_.size();
        if (complete) *complete = false;
        return line;
      }
      line.append(bytes_.substr(at_, lf - at_));
      at_ = lf + 1;
      if (line.empty() || line.back() != '\\') break;
      line.back() = '\n';
    }
    if (complete) *complete = true;
    return line;
  }

  // Exactly count bytes, or nothing when fewer are left.
  std::optional<std::string_view> ReadBytes(size_t count) {
    if (count > bytes_.size() - at_) return std::nullopt;
    const std::string_view out = bytes_.substr(at_, count);
    at_ += count;
    return out;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The C library's atoi as glibc gives it: leading white space, a sign, the leading digits, the
// long result cut to 32 bits; nothing gives 0.
int32_t LenientInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (IsBlank(text[i]) || (text[i] >= '\n' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (INT64_MAX - 9) / 10) {  // strtol stops at its limits
      value = negative ? INT64_MIN : INT64_MAX;
      return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    }
    value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// A byte count: digits only after optional blanks, and no more than the file could hold.
std::optional<size_t> ByteCount(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (uint64_t{1} << 48)) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  return static_cast<size_t>(value);
}

enum RecordResult { kApplied = 0, kFailed = 1, kEnd = 2 };

RecordResult ReadRecord(DumpReader& reader, const DumpHiveFor& hiveFor) {
  bool complete = false;
  const auto header = reader.ReadLine(&complete);
  if (!header) return kEnd;
  if (!complete) return kFailed;

  size_t i = 0;
  while (i < header->size() && IsBlank((*header)[i])) ++i;
  const char kind = i < header->size() ? (*header)[i++] : '\0';
  while (i < header->size() && IsBlank((*header)[i])) ++i;
  const char flag = i < header->size() ? (*header)[i++] : '\0';
  while (i < header->size() && IsBlank((*header)[i])) ++i;
  const std::string path = header->substr(i);

  RegistryHive* hive = hiveFor ? hiveFor(flag != '0') : nullptr;
  if (!hive) return kFailed;
  // An empty path names the hive itself, which always exists but holds no values; any other path
  // must name a key of the tree (the hive refuses empty components).
  if (!path.empty() && hive->CreateKey(path, "") != 0) return kFailed;

  auto set = [&](std::string_view name, uint32_t valueKind, const void* data, size_t size) {
    if (path.empty()) return kFailed;
    return hive->SetValue(path, name, valueKind, data, size) == 0 ? kApplied : kFailed;
  };

  switch (kind) {
    case '0':
      return kApplied;
    case '1': {
      const auto name = reader.ReadLine();
      const auto number = name ? reader.ReadLine() : std::nullopt;
      if (!number) return kFailed;
      const auto bits = static_cast<uint32_t>(LenientInt(*number));
      const uint8_t data[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                               static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
      return set(*name, kRegDword, data, sizeof data);
    }
    case '2': {
      const auto name = reader.ReadLine();
      auto text = name ? reader.ReadLine() : std::nullopt;
      if (!text) return kFailed;
      text->push_back('\0');
      return set(*name, kRegSz, text->data(), text->size());
    }
    case '3': {
      const auto name = reader.ReadLine();
      const auto countLine = name ? reader.ReadLine() : std::nullopt;
      const auto count = countLine ? ByteCount(*countLine) : std::nullopt;
      const auto data = count ? reader.ReadBytes(*count) : std::nullopt;
      if (!data) return kFailed;
      return set(*name, kRegBinary, data->data(), data->size());
    }
    case '4': {
      const auto kindLine = reader.ReadLine();
      const auto nameCount = kindLine ? reader.ReadLine() : std::nullopt;
      const auto nameSize = nameCount ? ByteCount(*nameCount) : std::nullopt;
      const auto name = nameSize ? reader.ReadBytes(*nameSize) : std::nullopt;
      const auto dataCount = name ? reader.ReadLine() : std::nullopt;
      const auto dataSize = dataCount ? ByteCount(*dataCount) : std::nullopt;
      const auto data = dataSize ? reader.ReadBytes(*dataSize) : std::nullopt;
      if (!data) return kFailed;
      return set(*name, static_cast<uint32_t>(LenientInt(*kindLine)), data->data(), data->size());
    }
    default:
      return kApplied;  // a kind this reader does not know: nothing more belongs to it
  }
}

}  // namespace

void DumpKey(RegistryHive& hive, bool userHive, std::string_view source, std::string_view target,
             std::string& out, DumpKinds kinds) {
  // Depth first with a stack of its own, so that no tree, however deep, can exhaust the call
  // stack. Each open key remembers the index of its next subkey.
  struct OpenKey {
    std::string source;
    std::string target;
    size_t nextSubkey = 0;
  };
  std::vector<OpenKey> open;
  auto enter = [&](std::string from, std::string to) {
    AppendHeader(out, '0', userHive, to);
    if (!hive.KeyExists(from)) return;
    for (size_t i = 0;; ++i) {
      const auto value = hive.EnumValue(from, i);
      if (!value) break;
      AppendValue(out, userHive, to, *value, kinds);
    }
    open.push_back({std::move(from), std::move(to)});
  };

  enter(std::string(source), std::string(target));
  while (!open.empty()) {
    OpenKey& key = open.back();
    const auto name = hive.EnumKey(key.source, key.nextSubkey++);
    if (!name) {
      open.pop_back();
      continue;
    }
    std::string from = key.source + '\\' + *name;
    std::string to = key.target + '\\' + *name;
    // A subkey deeper than any path may go (in a hive made before the limit) is left out whole:
    // its record could never be applied and would stop the load of every record after it.
    if (!RegistryHive::IsValidKeyPath(from) || !RegistryHive::IsValidKeyPath(to)) continue;
    enter(std::move(from), std::move(to));
  }
}

int LoadDumpBytes(std::string_view bytes, const DumpHiveFor& hiveFor) {
  DumpReader reader(bytes);
  for (;;) {
    switch (ReadRecord(reader, hiveFor)) {
      case kApplied:
        continue;
      case kFailed:
        return 1;
      case kEnd:
        return 0;
    }
  }
}

int LoadDump(const std::string& fileName, const DumpHiveFor& hiveFor) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return 0;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return 1;
  return LoadDumpBytes(bytes, hiveFor);
}

int LoadDump(const std::string& fileName, RegistryHive& userHive) {
  return LoadDump(fileName, [&](bool machine) { return machine ? nullptr : &userHive; });
}

}  // namespace pixmere
