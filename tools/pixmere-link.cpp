// pixmere-link: talks to the running browser through its socket.
//   pixmere-link 1001       sends a window command (a decimal number)
//   pixmere-link raise      asks the browser to come to the front
//   pixmere-link --where    prints the program directory (where images.txt and the link files are)
// Exit 0 when done, 1 when no browser of this user's is listening, 2 for bad usage.

#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_helpers.h"
#include "link/link_socket_path.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: pixmere-link COMMAND-NUMBER | raise | --where\n");
  return 2;
}

bool IsCommandNumber(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0 || length > 9) return false;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Usage();
  const std::string argument = argv[1];
  if (argument == "--where") {
    std::printf("%s\n", pixmere::ProgramDirectory().c_str());
    return 0;
  }
  if (argument != "raise" && !IsCommandNumber(argv[1])) return Usage();
  const std::string directory = pixmere::SocketDirectory(false);
  if (directory.empty()) {
    std::fprintf(stderr, "pixmere-link: Image Pixmere is not running (no private socket directory)\n");
    return 1;
  }
  std::string why;
  if (!pixmere::SendSocketLine(directory + pixmere::kBrowserSocketName, argument, 1000, &why)) {
    std::fprintf(stderr, "pixmere-link: Image Pixmere is not running (%s)\n", why.c_str());
    return 1;
  }
  return 0;
}
