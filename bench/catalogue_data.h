#pragma once

#include <cstdint>
#include <string>

// Test data for the catalogue benchmarks, made the same way every time from a fixed seed: a
// catalogue of realistic newsreader lines (paths in newsgroup directories, 40-80 character
// subjects, some escaped commas) and one download directory full of files, part of them
// catalogued, plus catalogued files of that directory that are gone.

namespace pixmere::bench {

struct CatalogueDataSize {
  int lines = 1000000;          // lines of images.txt
  int directoryFiles = 100000;  // files in the scanned directory
  int knownFiles = 50000;       // of those, how many images.txt holds
  int missingFiles = 1000;      // lines of images.txt naming files of the directory that are gone
  uint32_t seed = 20261218;
};

// Writes programDirectory + "images.txt" and fills directory (created) with its files. Returns
// false when a file could not be written.
bool MakeCatalogueData(const CatalogueDataSize& wanted, const std::string& programDirectory,
                       const std::string& directory);

}  // namespace pixmere::bench
