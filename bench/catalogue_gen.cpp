// Makes the catalogue benchmark data: catalogue-gen PROGRAM_DIR DIR [LINES [FILES [KNOWN]]]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue_data.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: catalogue-gen PROGRAM_DIR DIR [LINES [FILES [KNOWN]]]\n");
    return 2;
  }
  pixmere::bench::CatalogueDataSize wanted;
  // Sizes left out keep their defaults, and text that is not a number becomes 0. The number of
  // missing files and the seed cannot be set here.
  if (argc > 3) wanted.lines = std::atoi(argv[3]);
  if (argc > 4) wanted.directoryFiles = std::atoi(argv[4]);
  if (argc > 5) wanted.knownFiles = std::atoi(argv[5]);
  std::string programDirectory = argv[1];
  // Without the slash, "data" would give "dataimages.txt" beside the directory instead of a file
  // in it.
  if (programDirectory.back() != '/') programDirectory += '/';
  if (!pixmere::bench::MakeCatalogueData(wanted, programDirectory, argv[2])) {
    std::perror("catalogue-gen");
    return 1;
  }
  return 0;
}
