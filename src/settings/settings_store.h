#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings_keys.h"

// Typed per-user settings under Software\Zembrant\Image Pixmere. Nothing is cached: every read
// and write goes to the hive, so a value written elsewhere (by the newsreader, by pixmere-reg) is
// seen at once. The application object owns the one store from start-up to exit, over the user
// hive it opened (or over none when that hive could not be opened). GUI thread only.

namespace pixmere {

class RegistryHive;

struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The main frame's default rectangle, (10, 10)-(610, 410), made of the key table's defaults.
inline constexpr WindowRect kMainWindowDefaultRect{
    settings::kHorizontalPosition.defaultValue, settings::kVerticalPosition.defaultValue,
    settings::kHorizontalPosition.defaultValue + settings::kWidth.defaultValue,
    settings::kVerticalPosition.defaultValue + settings::kHeight.defaultValue};

// What the placement rules need of a window, so that they run without one.
class PlacementWindow {
 public:
  virtual ~PlacementWindow() = default;
  virtual bool IsMinimized() const = 0;
  virtual bool IsMaximized() const = 0;
  // The restored (normal) rectangle, whatever the current state.
  virtual WindowRect NormalRect() const = 0;
  virtual void SetNormalRect(const WindowRect& rect) = 0;
  // Size only, keeping position and stacking.
  virtual void Resize(int width, int height) = 0;
  virtual void ShowNormal() = 0;
  virtual void ShowMaximized() = 0;
};

class SettingsStore {
 public:
  // hive may be null (a hive that could not be opened): every read gives its default and every
  // write is dropped.
  explicit SettingsStore(RegistryHive* hive, std::string_view productName = "Image Pixmere");

  const std::string& rootPath() const { return rootPath_; }

  // The four primitives: 0 when done, 1 when not (out values untouched then).
  int ReadIntValue(std::string_view section, std::string_view name, int32_t& value) const;
  int ReadStringValue(std::string_view section, std::string_view name, std::string& text) const;
  int WriteIntValue(std::string_view section, std::string_view name, int32_t value);
  int WriteStringValue(std::string_view section, std::string_view name, std::string_view text);

  int32_t GetSettingInt(std::string_view section, std::string_view key, int32_t defaultValue) const;
  void SetSettingInt(std::string_view section, std::string_view key, int32_t value);
  std::string GetSettingString(std::string_view section, std::string_view key) const;
  void SetSettingString(std::string_view section, std::string_view key, std::string_view text);

  // The same through the key table.
  int32_t Get(const IntSetting& key) const { return GetSettingInt(key.section, key.name, key.defaultValue); }
  void Set(const IntSetting& key, int32_t value) { SetSettingInt(key.section, key.name, value); }
  std::string Get(const TextSetting& key) const { return GetSettingString(key.section, key.name); }
  void Set(const TextSetting& key, std::string_view text) { SetSettingString(key.section, key.name, text); }

  void SaveWindowPlacement(const PlacementWindow& window, std::string_view section);
  void RestoreWindowPlacement(PlacementWindow& window, std::string_view section,
                              const WindowRect& defaultRect, bool sizeOnly, bool noShow) const;

  // widths[i] = "Column Width i", the incoming values being the defaults.
  void LoadColumnWidths(std::string_view section, int* widths, int count) const;
  void SaveColumnWidths(std::string_view section, const int* widths, int count);

 private:
  std::string SectionKey(std::string_view section) const;
  // Opens the section key, making it (class "prefdata") when the first try fails.
  int WriteValue(std::string_view section, std::string_view name, uint32_t kind, const void* data,
                 size_t size);

  RegistryHive* hive_;
  std::string rootPath_;
};

}  // namespace pixmere
