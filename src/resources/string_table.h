#pragma once

// The program's user-visible texts, by their string-table number. Texts are used as they stand;
// format strings are printf style.

namespace pixmere {

// The text of a string-table entry, or "" for a number the table does not hold.
const char* LoadString(int id);

inline constexpr int kStrClassName = 129;      // "ZembrantImagePixmere"
inline constexpr int kStrMainCaption = 57344;  // "Zembrant Image Pixmere"
inline constexpr int kStrDocumentTemplate = 128;
inline constexpr int kStrDirectoryFilter = 1006;       // "Set the directory filter\nDirectory Filter"
inline constexpr int kStrFilterPlaceholder = 1007;     // "Filter by name, subject or newsgroup"
inline constexpr int kStrOptionsCaption = 2001;        // "Options"
inline constexpr int kStrCustomizeToolbarPage = 6001;  // "Customize Toolbar"
inline constexpr int kStrCategoryNavigation = 6002;
inline constexpr int kStrCategoryImage = 6003;
inline constexpr int kStrCategoryUtility = 6004;
inline constexpr int kStrMainToolBar = 6005;        // "Main"
inline constexpr int kStrToolbarsPage = 20494;      // "Toolbars"
inline constexpr int kStrCustomizeCaption = 20624;  // "Customize"
inline constexpr int kStrReady = 57345;             // the idle prompt of the status bar
inline constexpr int kStrAboutVersion = 7001;       // "Image Pixmere Version"
inline constexpr int kStrErrorLoading = 3001;       // "Error loading the file %s"
inline constexpr int kStrUnknownFileType = 3002;    // "Unknown file type: %s"
inline constexpr int kStrMoveFailed = 3003;
inline constexpr int kStrWallpaperFailed = 3004;
inline constexpr int kStrSomeNotMoved = 3005;
inline constexpr int kStrViewLinkError = 3006;
inline constexpr int kStrAddLinkError = 3007;
inline constexpr int kStrOutOfSync = 3009;
inline constexpr int kStrOleError = 3010;
inline constexpr int kStrAskDeleteSelected = 4001;
inline constexpr int kStrAskDeleteThis = 4002;
inline constexpr int kStrDirectoryToOpen = 4003;
inline constexpr int kStrDirectoryToMoveTo = 4004;
inline constexpr int kStrMoreTargets = 4005;  // "More..."
inline constexpr int kStrAskMove = 4006;
inline constexpr int kStrConfirmMove = 4007;
inline constexpr int kStrConfirmDelete = 4008;
inline constexpr int kStrWaiting = 8001;  // "Waiting: %d"
inline constexpr int kStrDone = 8002;     // "Done: %d"
inline constexpr int kStrLoadingImageList = 8003;
inline constexpr int kStrReadingDatabase = 8004;    // "Reading database..."
inline constexpr int kStrScanningDirectory = 8005;  // "Scanning directory..."
inline constexpr int kStrPrefetching = 8006;        // "pre-fetching"
inline constexpr int kStrLoading = 8007;            // "loading"

}  // namespace pixmere
