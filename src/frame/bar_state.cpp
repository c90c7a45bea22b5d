/*
 * Converts the toolbars, the bar options and the window's docking layout into hive values and
 * back. Saving puts the layout in a checked envelope, stores it with the options in a summary
 * section and gives the toolbars numbered sections of their own. Loading goes by the stored
 * toolbar count, unwraps the layout, then reads that many sections and gives up at the first that
 * does not hold together. The read helpers turn a missing value and one of the wrong type into the
 * same empty result, so callers need a single test.
 */
#include "frame/bar_state.h"

#include <cstring>

#include "commands/command_table.h"
#include "settings/registry_hive.h"

namespace pixmere {
namespace {

// Four characters without a terminating zero, so sizeof kMark is exactly the number of bytes
// written and compared.
constexpr char kMark[4] = {'P', 'X', 'B', 'L'};
constexpr size_t kHeaderSize = 12;  // mark, version, length
constexpr size_t kChecksumSize = 4;

// Lowest byte first whatever the machine's own byte order: 258 is stored as 2, 1, 0, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Reads what PutU32 wrote. The caller must have made sure that four bytes are there.
uint32_t GetU32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// The multiplication is meant to wrap at 32 bits; unsigned arithmetic makes that well defined.
uint32_t Checksum(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

std::string SummaryKey(const std::string& rootPath) {
  return rootPath + "\\ControlBars-Summary";
}
// Sections count from 0, so three toolbars use the indexes 0, 1 and 2.
std::string BarKey(const std::string& rootPath, size_t index) {
  return rootPath + "\\ControlBars-Bar" + std::to_string(index);
}

// The size is tested before GetU32 touches the data, since a value marked as a DWORD could still
// hold fewer than four bytes.
std::optional<int32_t> ReadInt(RegistryHive& hive, const std::string& key, const char* name) {
  const auto value = hive.QueryValue(key, name);
  if (!value || value->kind != kRegDword || value->data.size() != 4) return std::nullopt;
  return static_cast<int32_t>(GetU32(value->data.data()));
}

// One closing zero is dropped if present, and a zero left anywhere else rejects the value:
// "Main\0" gives "Main", while "Ma\0in\0" gives nothing.
std::optional<std::string> ReadText(RegistryHive& hive, const std::string& key, const char* name) {
  const auto value = hive.QueryValue(key, name);
  if (!value || value->kind != kRegSz) return std::nullopt;
  std::string text(value->data.begin(), value->data.end());
  if (!text.empty() && text.back() == '\0') text.pop_back();
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

void WriteInt(RegistryHive& hive, const std::string& key, const char* name, int32_t value) {
  std::vector<uint8_t> data;
  PutU32(data, static_cast<uint32_t>(value));
  hive.SetValue(key, name, kRegDword, data.data(), data.size());
}

// The extra byte is the closing zero that c_str() guarantees; ReadText takes it off again.
void WriteText(RegistryHive& hive, const std::string& key, const char* name, const std::string& text) {
  hive.SetValue(key, name, kRegSz, text.c_str(), text.size() + 1);
}

}  // namespace

// An empty text is a valid toolbar without entries, not an error. An empty token is an error, so
// "0,,0" and a trailing comma both give nothing.
std::optional<std::vector<int>> ParseToolBarButtons(const std::string& text) {
  std::vector<int> buttons;
  if (text.empty()) return buttons;
  size_t at = 0;
  while (true) {
    const size_t comma = text.find(',', at);
    const std::string token = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // Six digits at most keep the id at or below 999999, so the sum below cannot overflow an int.
    if (token.empty() || token.size() > 6) return std::nullopt;
    int id = 0;
    for (char c : token) {
      if (c < '0' || c > '9') return std::nullopt;
      id = id * 10 + (c - '0');
    }
    if (id != 0 && !HasButton(id)) return std::nullopt;
    buttons.push_back(id);
    // Tested after the entry is added: 64 entries pass, and the 65th rejects the whole list.
    if (buttons.size() > kMaxToolBarEntries) return std::nullopt;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return buttons;
}

// The inverse of ParseToolBarButtons for a list it accepts; an empty list becomes an empty text.
std::string FormatToolBarButtons(const std::vector<int>& buttons) {
  std::string text;
  for (int id : buttons) {
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return text;
}

// A layout of 5 bytes becomes 21: the mark at 0, the version at 4, the length at 8, the layout
// from 12 to 16 and the checksum from 17 to 20.
std::vector<uint8_t> WrapLayout(const std::vector<uint8_t>& layout) {
  std::vector<uint8_t> out(kMark, kMark + sizeof kMark);
  PutU32(out, kBarLayoutVersion);
  PutU32(out, static_cast<uint32_t>(layout.size()));
  out.insert(out.end(), layout.begin(), layout.end());
  // The sum covers the header as well as the layout. It is computed before PutU32 appends to the
  // vector, so it does not include itself.
  PutU32(out, Checksum(out.data(), out.size()));
  return out;
}

std::optional<std::vector<uint8_t>> UnwrapLayout(const std::vector<uint8_t>& stored) {
  // This test must come first: it keeps the fixed offsets below inside the data and the
  // subtraction in the length test from wrapping below zero.
  if (stored.size() < kHeaderSize + kChecksumSize) return std::nullopt;
  if (std::memcmp(stored.data(), kMark, sizeof kMark) != 0) return std::nullopt;
  if (GetU32(stored.data() + 4) != static_cast<uint32_t>(kBarLayoutVersion)) return std::nullopt;
  const uint32_t length = GetU32(stored.data() + 8);
  if (length != stored.size() - kHeaderSize - kChecksumSize) return std::nullopt;
  const size_t checked = stored.size() - kChecksumSize;
  if (Checksum(stored.data(), checked) != GetU32(stored.data() + checked)) return std::nullopt;
  return std::vector<uint8_t>(stored.begin() + kHeaderSize, stored.begin() + checked);
}

std::optional<BarState> LoadBarState(RegistryHive& hive, const std::string& rootPath) {
  const std::string summary = SummaryKey(rootPath);
  const auto count = ReadInt(hive, summary, "Bars");
  // The test for values under 1 comes before the cast, which would turn a negative count into a
  // huge one.
  if (!count || *count < 1 || static_cast<size_t>(*count) > kMaxToolBars) return std::nullopt;
  const auto layoutValue = hive.QueryValue(summary, "Layout");
  if (!layoutValue || layoutValue->kind != kRegBinary) return std::nullopt;
  auto layout = UnwrapLayout(layoutValue->data);
  if (!layout) return std::nullopt;

  BarState state;
  state.layout = std::move(*layout);
  // A missing or mistyped option does not reject the state; it takes the same default that
  // BarState declares.
  state.showTooltips = ReadInt(hive, summary, "Tooltips").value_or(1) != 0;
  state.coolLook = ReadInt(hive, summary, "Cool Look").value_or(1) != 0;
  state.largeButtons = ReadInt(hive, summary, "Large Buttons").value_or(0) != 0;
  state.statusBarVisible = ReadInt(hive, summary, "Status Bar").value_or(1) != 0;
  for (size_t i = 0; i < static_cast<size_t>(*count); ++i) {
    const std::string key = BarKey(rootPath, i);
    const auto barId = ReadInt(hive, key, "BarID");
    const auto name = ReadText(hive, key, "Name");
    const auto buttonText = ReadText(hive, key, "Buttons");
    if (!barId || !name || !buttonText) return std::nullopt;
    auto buttons = ParseToolBarButtons(*buttonText);
    if (!buttons) return std::nullopt;
    // Two toolbars with the same id reject the whole state.
    for (const ToolBarState& earlier : state.toolBars) {
      if (earlier.barId == *barId) return std::nullopt;
    }
    state.toolBars.push_back({*barId, *name, std::move(*buttons)});
  }
  return state;
}

void SaveBarState(RegistryHive& hive, const std::string& rootPath, const BarState& state) {
  const std::string summary = SummaryKey(rootPath);
  // Without the summary section nothing is written at all, the toolbar sections included.
  if (hive.CreateKey(summary, "") != 0) return;
  const std::vector<uint8_t> layout = WrapLayout(state.layout);
  hive.SetValue(summary, "Layout", kRegBinary, layout.data(), layout.size());
  WriteInt(hive, summary, "Tooltips", state.showTooltips ? 1 : 0);
  WriteInt(hive, summary, "Cool Look", state.coolLook ? 1 : 0);
  WriteInt(hive, summary, "Large Buttons", state.largeButtons ? 1 : 0);
  WriteInt(hive, summary, "Status Bar", state.statusBarVisible ? 1 : 0);
  for (size_t i = 0; i < state.toolBars.size(); ++i) {
    const std::string key = BarKey(rootPath, i);
    if (hive.CreateKey(key, "") != 0) continue;
    WriteInt(hive, key, "BarID", state.toolBars[i].barId);
    WriteText(hive, key, "Name", state.toolBars[i].name);
    WriteText(hive, key, "Buttons", FormatToolBarButtons(state.toolBars[i].buttons));
  }
  // Sections of toolbars the user has since deleted would otherwise come back as damaged data.
  for (size_t i = state.toolBars.size(); i < kMaxToolBars; ++i) {
    const std::string key = BarKey(rootPath, i);
    // The walk ends at the first index without a key. Only values are deleted, the keys themselves
    // stay.
    if (!hive.KeyExists(key)) break;
    for (const char* name : {"BarID", "Name", "Buttons"}) hive.DeleteValue(key, name);
  }
  // The count goes last, once every section it names is complete.
  WriteInt(hive, summary, "Bars", static_cast<int32_t>(state.toolBars.size()));
}

}  // namespace pixmere
