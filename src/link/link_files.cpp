#include "link/link_files.h"

#include <fcntl.h>

#include "base/file_helpers.h"
#include "catalogue/locked_file.h"

namespace pixmere {

std::string ReadFirstLine(const std::string& path) {
  LockedFile file = LockedFile::Open(path, O_RDONLY);
  if (!file.isOpen()) return {};
  LineReader reader(file.fd(), 4096);
  std::string_view line;
  if (!reader.Next(line)) return {};
  return std::string(line);
}

std::string ReadOneLineFile(std::string_view name) {
  static const std::string programDirectory = ProgramDirectory();
  return ReadFirstLine(programDirectory + std::string(name));
}

}  // namespace pixmere
