// One catalogue operation as a whole process, to be timed side by side with other programs
// (hyperfine) and measured for peak memory (/usr/bin/time -v):
//   catalogue-probe load PROGRAM_DIR          LoadCatalogue
//   catalogue-probe save PROGRAM_DIR OUT_DIR  LoadCatalogue, then SaveCatalogue into OUT_DIR
//   catalogue-probe resave PROGRAM_DIR        LoadCatalogue, then SaveCatalogue over the same file
//                                             (beside "load", the difference is the save alone)
//   catalogue-probe scan PROGRAM_DIR DIR      LoadCatalogue, then ScanDirectory of DIR
//   catalogue-probe add PROGRAM_DIR           LoadCatalogue, then ReadAddFile (add.txt read whole)

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"

namespace {

std::string WithSlash(std::string dir) {
  return dir.back() == '/' ? dir : dir + '/';
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: catalogue-probe load|save|resave|scan|add PROGRAM_DIR [DIR]\n");
    return 2;
  }
  const std::string what = argv[1];
  pixmere::Catalogue catalogue(WithSlash(argv[2]));
  auto start = std::chrono::steady_clock::now();
  catalogue.LoadCatalogue();
  if (what == "add") {
    catalogue.waitBeforeRetry = [] {};
    pixmere::ReadAddFile(catalogue);
  }
  std::fprintf(stderr, "%s %.3f s, %d entries\n", what == "add" ? "load and add" : "load", Seconds(start),
               catalogue.count());
  if (std::getenv("PROBE_MEMORY")) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "VmHWM", 5) == 0 || std::strncmp(line, "VmRSS", 5) == 0)
        std::fputs(line, stderr);
    if (status) std::fclose(status);
    const struct mallinfo2 m = mallinfo2();
    std::fprintf(stderr, "malloc: heap %zu MB, mmapped %zu MB, in use %zu MB, free %zu MB\n", m.arena >> 20,
                 m.hblkhd >> 20, m.uordblks >> 20, m.fordblks >> 20);
    std::fprintf(stderr, "entries capacity %zu (%zu bytes each), known paths %zu\n",
                 catalogue.entries().capacity(), sizeof(pixmere::ImageEntry), catalogue.knownPaths().Size());
  }
  if (what == "save" && argc > 3) {
    pixmere::Catalogue out(WithSlash(argv[3]));
    // Same entries, written to another directory so the input stays as generated. A file there
    // from an earlier run goes first: one the catalogue never read would be merged with.
    for (const auto& e : catalogue.entries()) out.AddEntry(e);
    ::unlink(out.cataloguePath().c_str());
    start = std::chrono::steady_clock::now();
    const int result = out.SaveCatalogue();
    std::fprintf(stderr, "save %.3f s\n", Seconds(start));
    return result;
  }
  if (what == "resave") {
    start = std::chrono::steady_clock::now();
    const int result = catalogue.SaveCatalogue();
    std::fprintf(stderr, "save %.3f s\n", Seconds(start));
    std::fflush(nullptr);
    std::_Exit(result);
  }
  if (what == "scan" && argc > 3) {
    catalogue.SetDirectory(argv[3], false);
    start = std::chrono::steady_clock::now();
    const int added = catalogue.ScanDirectory();
    std::fprintf(stderr, "scan %.3f s, %d added\n", Seconds(start), added);
  }
  // As pixmere-catalogue does: a process that ends gives its memory back whole, so a million
  // entries are not freed one by one.
  std::fflush(nullptr);
  std::_Exit(0);
}
