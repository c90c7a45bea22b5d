#include "settings/settings_store.h"

#include <algorithm>
#include <cstring>

#include "settings/registry_hive.h"

namespace pixmere {
namespace {

// Values are read through a buffer of this size: a text that does not fit with its NUL counts
// as missing, and texts are written cut so that they always fit.
constexpr size_t kReadBufferSize = 256;
constexpr size_t kMaxTextLength = kReadBufferSize - 1;

constexpr const char* kClassName = "prefdata";
constexpr const char* kMakerKey = "Software\\Zembrant\\";

// A damaged or hand-edited size must not overflow the rectangle's arithmetic.
int SaturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

SettingsStore::SettingsStore(RegistryHive* hive, std::string_view productName)
    : hive_(hive), rootPath_(std::string(kMakerKey) + std::string(productName)) {}

std::string SettingsStore::SectionKey(std::string_view section) const {
  std::string key = rootPath_;
  key += '\\';
  key += section;
  return key;
}

int SettingsStore::ReadIntValue(std::string_view section, std::string_view name, int32_t& value) const {
  if (!hive_) return 1;
  const auto stored = hive_->QueryValue(SectionKey(section), name);
  // A DWORD is exactly four bytes; anything else is not a number this program wrote.
  if (!stored || stored->kind != kRegDword || stored->data.size() != 4) return 1;
  uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | stored->data[static_cast<size_t>(i)];
  value = static_cast<int32_t>(bits);
  return 0;
}

int SettingsStore::ReadStringValue(std::string_view section, std::string_view name, std::string& text) const {
  if (!hive_) return 1;
  const auto stored = hive_->QueryValue(SectionKey(section), name);
  if (!stored || stored->kind != kRegSz) return 1;
  const auto& data = stored->data;
  const void* nul = data.empty() ? nullptr : std::memchr(data.data(), 0, data.size());
  // The whole value must fit the buffer, and a text stored without its NUL still needs room
  // for one.
  if (data.size() > kReadBufferSize || (!nul && data.size() >= kReadBufferSize)) return 1;
  const size_t length =
      nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data.data()) : data.size();
  text.assign(reinterpret_cast<const char*>(data.data()), length);
  return 0;
}

int SettingsStore::WriteValue(std::string_view section, std::string_view name, uint32_t kind,
                              const void* data, size_t size) {
  if (!hive_) return 1;
  const std::string key = SectionKey(section);
  if (hive_->SetValue(key, name, kind, data, size) == 0) return 0;
  // The section is made on its first write.
  if (hive_->CreateKey(key, kClassName) != 0) return 1;
  return hive_->SetValue(key, name, kind, data, size);
}

int SettingsStore::WriteIntValue(std::string_view section, std::string_view name, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  const uint8_t data[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                           static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  return WriteValue(section, name, kRegDword, data, sizeof data);
}

int SettingsStore::WriteStringValue(std::string_view section, std::string_view name, std::string_view text) {
  // The text ends at its first NUL, as a C string would, and is cut to what a read can take.
  text = text.substr(0, text.find('\0'));
  text = text.substr(0, kMaxTextLength);
  std::string data(text);
  data.push_back('\0');
  return WriteValue(section, name, kRegSz, data.data(), data.size());
}

int32_t SettingsStore::GetSettingInt(std::string_view section, std::string_view key,
                                     int32_t defaultValue) const {
  int32_t value = defaultValue;
  ReadIntValue(section, key, value);
  return value;
}

void SettingsStore::SetSettingInt(std::string_view section, std::string_view key, int32_t value) {
  WriteIntValue(section, key, value);
}

std::string SettingsStore::GetSettingString(std::string_view section, std::string_view key) const {
  std::string text;
  ReadStringValue(section, key, text);
  return text;
}

void SettingsStore::SetSettingString(std::string_view section, std::string_view key, std::string_view text) {
  WriteStringValue(section, key, text);
}

void SettingsStore::SaveWindowPlacement(const PlacementWindow& window, std::string_view section) {
  const int minimized = window.IsMinimized() ? 1 : 0;
  const int maximized = window.IsMaximized() ? 1 : 0;
  const WindowRect normal = window.NormalRect();
  SetSettingInt(section, settings::kHorizontalPosition.name, normal.left);
  SetSettingInt(section, settings::kVerticalPosition.name, normal.top);
  SetSettingInt(section, settings::kWidth.name, normal.right - normal.left);
  SetSettingInt(section, settings::kHeight.name, normal.bottom - normal.top);
  SetSettingInt(section, settings::kMin.name, minimized);
  SetSettingInt(section, settings::kMax.name, maximized);
}

void SettingsStore::RestoreWindowPlacement(PlacementWindow& window, std::string_view section,
                                           const WindowRect& defaultRect, bool sizeOnly, bool noShow) const {
  int left = GetSettingInt(section, settings::kHorizontalPosition.name, defaultRect.left);
  int top = GetSettingInt(section, settings::kVerticalPosition.name, defaultRect.top);
  const int width = GetSettingInt(section, settings::kWidth.name, defaultRect.right - defaultRect.left);
  const int height = GetSettingInt(section, settings::kHeight.name, defaultRect.bottom - defaultRect.top);
  // "Min" is not read: it never acts, so a window closed minimized comes back normal.
  const int maximized = GetSettingInt(section, settings::kMax.name, 0);

  // Keeps the title bar reachable when the window was saved partly off the left or top edge.
  if (left <= 2) left = 2;
  if (top <= 2) top = 2;

  if (sizeOnly)
    window.Resize(width, height);
  else
    window.SetNormalRect(WindowRect{left, top, SaturatingAdd(left, width), SaturatingAdd(top, height)});
  if (noShow) return;
  if (maximized)
    window.ShowMaximized();
  else
    window.ShowNormal();
}

void SettingsStore::LoadColumnWidths(std::string_view section, int* widths, int count) const {
  for (int i = 0; i < count; ++i) widths[i] = GetSettingInt(section, settings::ColumnWidthName(i), widths[i]);
}

void SettingsStore::SaveColumnWidths(std::string_view section, const int* widths, int count) {
  for (int i = 0; i < count; ++i) SetSettingInt(section, settings::ColumnWidthName(i), widths[i]);
}

}  // namespace pixmere
