#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How pixmere-reg writes value kinds and data on its lines, and reads them back from its
// arguments. Both directions use the same forms, so a line printed by query can be fed to set.

namespace pixmere::reg_tool {

// REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ by name; any other kind as its
// decimal number.
std::string KindName(uint32_t kind);
// A name above (any letter case) or a decimal number.
std::optional<uint32_t> ParseKind(std::string_view text);

// REG_SZ and REG_EXPAND_SZ: the text up to its NUL. REG_DWORD of four bytes: unsigned decimal.
// REG_MULTI_SZ: the texts joined by the two characters "\0". Everything else (and a DWORD of
// another length): the bytes as lower-case hex.
std::string FormatData(uint32_t kind, const std::vector<uint8_t>& data);
// The same forms back into stored bytes (texts get their NULs); a DWORD may also be given as a
// negative number; hex may be in either case. Nothing when the text is not of the kind's form.
std::optional<std::vector<uint8_t>> ParseData(uint32_t kind, std::string_view text);

}  // namespace pixmere::reg_tool
