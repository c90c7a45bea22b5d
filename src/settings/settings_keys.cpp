#include "settings/settings_keys.h"

namespace pixmere::settings {

std::string DirMruName(int index) {
  return "DirMRU" + std::to_string(index);
}

std::string MoveDirMruName(int index) {
  return "MoveDirMRU" + std::to_string(index);
}

// One character after the blank, as the stored names have always been.
std::string ColumnWidthName(int index) {
  return std::string("Column Width ") + static_cast<char>('0' + index);
}

}  // namespace pixmere::settings
