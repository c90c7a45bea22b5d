#pragma once

#include <cstdint>
#include <string_view>

// The order people expect of numbered names: a run of digits compares by its value, so "part2"
// comes before "part10" and "img8" before "img79"; everything else compares as CompareNoCase
// does (ASCII letters ignoring case, other bytes unsigned).

namespace pixmere {

// <0, 0 or >0. Runs of equal value but different leading zeros ("7" and "007") decide only when
// the texts are otherwise equal, the one with fewer zeros first, so that the order stays total.
int CompareNaturalNoCase(std::string_view a, std::string_view b);

// The first eight bytes of a text as one number that never orders two texts against
// CompareNaturalNoCase: a smaller key means a smaller text, equal keys decide nothing. The key
// stops at the first digit, which counts as '0', and pads with zero bytes.
uint64_t NaturalPrefixKey(std::string_view text);

}  // namespace pixmere
