#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The toolbars and the bar layout as they are kept between runs, in the settings hive under the
// sections "ControlBars-Summary" and "ControlBars-Bar0", "ControlBars-Bar1", ... Plain logic: the
// frame turns it into widgets. Reading checks everything, so a damaged or foreign state gives
// nothing and the frame falls back to its first-run layout. GUI thread only.

namespace pixmere {

class RegistryHive;

struct ToolBarState {
  int barId = 0;
  std::string name;
  std::vector<int> buttons;  // command ids, 0 for a separator
  bool operator==(const ToolBarState&) const = default;
};

struct BarState {
  std::vector<uint8_t> layout;  // the window's own docking layout, opaque here
  std::vector<ToolBarState> toolBars;
  bool showTooltips = true;
  bool coolLook = true;
  bool largeButtons = false;
  bool statusBarVisible = true;
  bool operator==(const BarState&) const = default;
};

// Version of the layout format; a layout saved by a program with another version is not used.
inline constexpr int kBarLayoutVersion = 1;
// A toolbar holds at most this many entries; a longer list is damaged.
inline constexpr size_t kMaxToolBarEntries = 64;
inline constexpr size_t kMaxToolBars = 32;

// "32776,32777,0,32819": the entries of a toolbar; nothing when a token is not a button command
// or a separator, or the list is too long.
std::optional<std::vector<int>> ParseToolBarButtons(const std::string& text);
std::string FormatToolBarButtons(const std::vector<int>& buttons);

// The layout with a header (mark, version, length) and a checksum, so that a cut or altered
// value is recognised.
std::vector<uint8_t> WrapLayout(const std::vector<uint8_t>& layout);
std::optional<std::vector<uint8_t>> UnwrapLayout(const std::vector<uint8_t>& stored);

// Reads the whole state; nothing when it was never saved, or any part is damaged or foreign.
std::optional<BarState> LoadBarState(RegistryHive& hive, const std::string& rootPath);
// Writes the whole state; toolbar sections past the new count are emptied of their values.
void SaveBarState(RegistryHive& hive, const std::string& rootPath, const BarState& state);

}  // namespace pixmere
