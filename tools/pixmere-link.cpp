// pixmere-link: talks to the running browser through its socket, for the newsreader and scripts.
// See --help.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_helpers.h"
#include "link/activation_token.h"
#include "link/link_socket_path.h"

namespace {

// Sends one line of text to the running browser's socket and turns the outcome into an exit
// status. The help and --where forms are answered without touching the socket, and only "raise" or
// a short run of digits gets past the argument check. After that the socket directory is found,
// the line is built and SendSocketLine delivers it; a missing directory and a failed send both end
// in status 1, each with its reason on stderr.
const char kUsage[] =
    "usage: pixmere-link COMMAND-NUMBER | raise | --where | --help\n"
    "Tells the running Image Pixmere something, as the newsreader Tidewell does.\n"
    "\n"
    "  COMMAND-NUMBER  a window command: 1001 new pictures are listed in add.txt, 1002 show the\n"
    "                  picture named in view.txt, 1003 the decode queue counts in counts.txt\n"
    "                  changed, 1004 the percentage in progress.txt changed; or any menu\n"
    "                  command's number\n"
    "  raise           brings the browser's window to the front\n"
    "  --where         prints the program directory, where images.txt and the link files are\n"
    "  --help          shows this text\n"
    "\n"
    "Exit status: 0 delivered, 1 no browser of this user's is running (or it does not answer),\n"
    "2 bad usage.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Nine digits at most, so the largest number let through is 999999999, which fits a signed 32-bit
// int. Signs, spaces and the empty text are refused.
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
  if (argument == "--help" || argument == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argument == "--where") {
    std::printf("%s\n", pixmere::ProgramDirectory().c_str());
    return 0;
  }
  if (argument != "raise" && !IsCommandNumber(argv[1])) return Usage();
  // The socket's name is appended straight to this text, so an empty result must be caught before
  // the path is built.
  const std::string directory = pixmere::SocketDirectory(false);
  if (directory.empty()) {
    std::fprintf(stderr,
                 "pixmere-link: Image Pixmere is not running (no private socket directory: XDG_RUNTIME_DIR "
                 "unset or open to others, and %s missing or not the user's alone)\n",
                 pixmere::FallbackSocketDirectory().c_str());
    return 1;
  }
  std::string why;
  // Run from a launcher on Wayland, the token it was given lets the browser's window take the focus.
  const std::string line = argument == "raise"
                               ? pixmere::WithActivationToken(argument, std::getenv("XDG_ACTIVATION_TOKEN"))
                               : argument;
  // A command number goes out exactly as typed, leading zeros included; only "raise" passes
  // through WithActivationToken.
  if (!pixmere::SendSocketLine(directory + pixmere::kBrowserSocketName, line, 1000, &why)) {
    std::fprintf(stderr, "pixmere-link: Image Pixmere is not running (%s)\n", why.c_str());
    return 1;
  }
  return 0;
}
