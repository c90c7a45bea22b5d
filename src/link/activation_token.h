#pragma once

#include <string>
#include <string_view>

// The token a Wayland desktop's launcher gives a program it starts (XDG_ACTIVATION_TOKEN), by
// which the compositor lets that program's window take the focus. A second start, and
// pixmere-link, pass theirs on to the running browser in a line "activate TOKEN" ahead of their
// request, since only the running copy has a window to bring forward; a browser that knows no
// such line ignores it. Plain logic, any thread.

namespace pixmere {

inline constexpr std::string_view kActivateLinePrefix = "activate ";
inline constexpr size_t kMaxActivationTokenLength = 200;

// 1 to kMaxActivationTokenLength bytes of printable ASCII, no space: what fits on one line of
// the socket and means nothing else there.
bool IsActivationToken(std::string_view token);

// The request, preceded by the line that offers token when there is a valid one.
std::string WithActivationToken(std::string_view request, const char* token);

// The token the line "activate TOKEN" offers; empty for any other line.
std::string_view OfferedActivationToken(std::string_view line);

}  // namespace pixmere
