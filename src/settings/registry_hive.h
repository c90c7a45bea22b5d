#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A registry hive kept in one SQLite database file (the user's settings, the newsreader's too).
// Keys are backslash-separated paths below the hive ("Software\Zembrant\Image Pixmere\General");
// key and value names compare ignoring ASCII case and keep the case they were created with.
// Every operation is one transaction that reads the current state, so several processes may use
// the same file at once. One object per thread.

namespace pixmere {

// Value kinds, numbered as the registry numbers them; any other number is kept as it is.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;

struct RegistryValue {
  std::string name;
  uint32_t kind = kRegNone;
  std::vector<uint8_t> data;  // a REG_SZ holds its terminating NUL, a REG_DWORD 4 bytes little-endian
};

// Who may read a hive the program makes: the user's settings are the user's alone (file 0600,
// directories 0700); the machine's hive is read by every user (0644, 0755). An existing file
// keeps its mode.
enum class HiveAccess { kPrivate, kReadableByAll };

class RegistryHive {
 public:
  // Opens or creates the hive file (and its directory). Nothing, with a one-line reason in error,
  // when the file is not a hive or is damaged; such a file is never written.
  static std::unique_ptr<RegistryHive> Open(const std::string& file, std::string* error,
                                            HiveAccess access = HiveAccess::kPrivate);

  // $XDG_CONFIG_HOME/Zembrant/user.hive (~/.config when unset).
  static std::string UserHivePath();
  // $ZEMBRANT_MACHINE_HIVE, else /etc/Zembrant/machine.hive.
  static std::string MachineHivePath();

  // Backslash-separated, no empty component, no NUL, at most kMaxKeyDepth components: the only
  // paths any operation accepts.
  static bool IsValidKeyPath(std::string_view key);
  // The registry's own limit. A key stores its whole path, so a tree's size grows with the
  // square of its depth: 10,000 levels would make one key chain of hundreds of megabytes.
  static constexpr size_t kMaxKeyDepth = 512;

  ~RegistryHive();
  RegistryHive(const RegistryHive&) = delete;
  RegistryHive& operator=(const RegistryHive&) = delete;

  bool KeyExists(std::string_view key);
  // Creates the key and every missing parent with the given class; 0 when it exists afterwards.
  int CreateKey(std::string_view key, std::string_view className);
  std::optional<std::string> KeyClass(std::string_view key);

  std::optional<RegistryValue> QueryValue(std::string_view key, std::string_view name);
  // 1 when the key does not exist or the write fails.
  int SetValue(std::string_view key, std::string_view name, uint32_t kind, const void* data, size_t size);
  int DeleteValue(std::string_view key, std::string_view name);

  // Stable order: the order of creation.
  std::optional<RegistryValue> EnumValue(std::string_view key, size_t index);
  std::optional<std::string> EnumKey(std::string_view key, size_t index);

  // Fails (1) while the key has subkeys, and for a key that does not exist.
  int DeleteKey(std::string_view key);

 private:
  struct Impl;
  explicit RegistryHive(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pixmere
