#pragma once

#include <string_view>

// The move of the settings from the maker's former tree, Software\Pellowin\Image Pixmere, into
// Software\Zembrant\Image Pixmere, run once at every start before any setting is read. GUI
// thread, start-up only.

namespace pixmere {

class RegistryHive;

inline constexpr const char* kFormerSettingsRoot = "Software\\Pellowin\\Image Pixmere";
inline constexpr const char* kSettingsRoot = "Software\\Zembrant\\Image Pixmere";
// The dump's file name, in a private directory of its own made for each run.
inline constexpr const char* kTransferFileName = "pixmeretransfer.tmp";

// Copies the whole former tree into the current one through the dump file, then deletes the
// former tree but for its "storage" subkeys. Nothing is reported: when the dump file cannot be
// made or written the move is left for the next start, and when a record cannot be applied the
// former tree stays.
void MigrateSettings(RegistryHive& hive);

// Deletes the key's values and subkeys, keeping every subkey named "storage" (and so the keys
// above one), then the key itself. A subkey deeper than any path may reach stays as well, and so
// do the keys above it.
void DeleteKeyTree(RegistryHive& hive, std::string_view path);

}  // namespace pixmere
