#include "resources/string_table.h"

#include <algorithm>
#include <iterator>

namespace pixmere {
namespace {

struct Entry {
  int id;
  const char* text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {129, "ZembrantImagePixmere"},
    {3001, "Error loading the file %s"},
    {3002, "Unknown file type: %s"},
    {3003, "The move operation failed"},
    {3004, "Could not set wallpaper"},
    {3005, "One or more of the selected files could not be moved"},
    {3006, "Error viewing an image from Tidewell (communication problem)"},
    {3007, "Error reading new image from Tidewell (communication problem)"},
    {3009, "Error: Image view out of sync with list view"},
    {3010, "Error initializing OLE"},
    {4003, "Directory to open"},
    {4004, "Directory to move images to"},
    {5001, "File Name"},
    {5002, "Size"},
    {5003, "Newsgroup"},
    {5004, "Subject"},
    {5005, "Date"},
    {7001, "Image Pixmere Version"},
    {8001, "Waiting: %d"},
    {8002, "Done: %d"},
    {8003, "Loading image list..."},
    {8004, "Reading database..."},
    {8005, "Scanning directory..."},
    {8006, "pre-fetching"},
    {57344, "Zembrant Image Pixmere"},
};

}  // namespace

const char* LoadString(int id) {
  const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                   [](const Entry& e, int wanted) { return e.id < wanted; });
  return (it != std::end(kStrings) && it->id == id) ? it->text : "";
}

}  // namespace pixmere
