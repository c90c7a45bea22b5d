/*
 * Looks up the program's fixed texts by number, in a constant table that is searched by halves.
 * LoadString finds the first entry not below the wanted number and then checks that it is the very
 * one, so gaps in the numbering are harmless. That search relies on the table's order: a new entry
 * has to go in at its place by number, not at the end. Nothing is built at run time or changed
 * afterwards, so lookups share no mutable state and can run on several threads at once.
 */
#include "resources/string_table.h"

#include <algorithm>
#include <iterator>

namespace pixmere {
namespace {

// One row of the table. Numbers must be unique, since a lookup would reach only the first of two
// equal ones, while a text may stand under several numbers, as the one for 32819 and 32827 does.
// Line breaks inside a text divide it into parts, and marks such as %s and %d are kept as written.
struct Entry {
  int id;
  const char* text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {128, "Zembrant Image Pixmere\n \nPixmer\n\n\nPixmere.Document\nPixmer Document"},
    {129, "ZembrantImagePixmere"},
    {1006, "Set the directory filter\nDirectory Filter"},
    {1007, "Filter by name, subject or newsgroup"},
    {2001, "Options"},
    {3001, "Error loading the file %s"},
    {3002, "Unknown file type: %s"},
    {3003, "The move operation failed"},
    {3004, "Could not set wallpaper"},
    {3005, "One or more of the selected files could not be moved"},
    {3006, "Error viewing an image from Tidewell (communication problem)"},
    {3007, "Error reading new image from Tidewell (communication problem)"},
    {3009, "Error: Image view out of sync with list view"},
    {3010, "Error initializing OLE"},
    {4001, "Are you sure you want to delete the selected file(s)?"},
    {4002, "Are you sure you want to delete this file?"},
    {4003, "Directory to open"},
    {4004, "Directory to move images to"},
    {4005, "More..."},
    {4006, "Are you sure you want to move the selected file(s)?"},
    {4007, "Confirm Move Operation"},
    {4008, "Confirm Delete Operation"},
    {5001, "File Name"},
    {5002, "Size"},
    {5003, "Newsgroup"},
    {5004, "Subject"},
    {5005, "Date"},
    {6001, "Customize Toolbar"},
    {6002, "Navigation"},
    {6003, "Image"},
    {6004, "Utility"},
    {6005, "Main"},
    {7001, "Image Pixmere Version"},
    {8001, "Waiting: %d"},
    {8002, "Done: %d"},
    {8003, "Loading image list..."},
    {8004, "Reading database..."},
    {8005, "Scanning directory..."},
    {8006, "pre-fetching"},
    {8007, "loading"},
    {20490, "Customize Toolbar"},
    {20494, "Toolbars"},
    {20624, "Customize"},
    {32771, "Bring Up Options Dialog\nOptions (Ctrl+Shift+O)"},
    {32772, "Refresh the list of files\nRefresh (F5)"},
    {32773, "Show thumbnails\nToggle Thumbnails"},
    {32774, "Toggle the View Image mode\nView Image (Enter)"},
    {32776, "Show previous image\nPrevious Image (PgUp)"},
    {32777, "Show next image\nNext Image (PgDn)"},
    {32778, "Show first image\nFirst Image"},
    {32779, "Show last image\nLast Image"},
    {32781, "Delete the selected image(s)\nDelete Image (Del)"},
    {32782, "Tag for slideshow\nTag (T)"},
    {32783, "Run slideshow of tagged images\nSlideshow Tagged"},
    {32784, "Run slideshow of all images\nSlideshow All"},
    {32787, "Only show images decoded during the last session of Tidewell\nThis Session Only"},
    {32789, "Sort by column 1"},
    {32790, "Sort by column 2"},
    {32791, "Sort by column 3"},
    {32792, "Sort by column 4"},
    {32793, "Sort by column 5"},
    {32794, "Sort new images first"},
    {32804, "Select all images"},
    {32806, "Set the current image as the Windows wallpaper\nSet Wallpaper"},
    {32810, "Show or hide the directory bar\nToggle Directory Bar"},
    {32811, "Enlarge the current image\nEnlarge (+)"},
    {32812, "Reduce the current image\nReduce (-)"},
    {32814, "Show the current image in a new window\nSpawn Window (Ctrl+W)"},
    {32815, "Toggle halftone rendering mode\nHalftone Mode"},
    {32819, "Move the selected image(s) to a different directory\nMove"},
    {32820, "Change the selected image's properties\nProperties (Alt+Enter)"},
    {32821, "Customize the toolbar"},
    {32823, "Bring up Tidewell's Fabrivex window (to control the decode queue)"},
    {32824, "Protect image from deletion\nProtect"},
    {32825, "Choose a directory to view"},
    {32827, "Move the selected image(s) to a different directory\nMove"},
    {32850, "Undo the last delete, move, rename or properties change\nUndo (Ctrl+Z)"},
    {32851, "Show the current image at its actual size\nActual Size (1)"},
    {32852, "Shrink the current image to fit the window\nFit in Window (0)"},
    {32853, "Show the current image over the whole screen\nFull Screen (F11)"},
    {32854, "Delete the selected image(s) permanently, not to the Trash\nDelete Permanently (Shift+Del)"},
    {32855, "Find the images that are the same as others, copied or posted again\nFind Duplicates"},
    {32856, "Show the next image not seen yet\nNext New Image (N)"},
    {32857, "Count every image as seen\nMark All as Seen"},
    {32858, "Show only the images whose name, subject or newsgroup hold the words typed\nFilter (Ctrl+F)"},
    {57344, "Zembrant Image Pixmere"},
    {57345, "Ready"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application\nExit"},
    {59392, "Show or hide the toolbar\nToggle ToolBar"},
    {59393, "Show or hide the status bar\nToggle StatusBar"},
};

}  // namespace

// Gives the whole text, with its line breaks and % marks untouched; splitting and filling in are
// left to the caller. The pointer refers to a string literal, so it stays valid for the program's
// whole run and must not be freed.
const char* LoadString(int id) {
  // The comparison takes an entry on the left and a bare number on the right, so no Entry has to
  // be made for the search.
  const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                   [](const Entry& e, int wanted) { return e.id < wanted; });
  // Both checks are needed. Number 3008 is not in the table, so the search stops at 3009 and the
  // comparison of numbers rejects it; 60000 lies past the last entry, 59393, so the search gives
  // the end, which must not be read. Either way the result is an empty string and not null.
  return (it != std::end(kStrings) && it->id == id) ? it->text : "";
}

}  // namespace pixmere
