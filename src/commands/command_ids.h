#pragma once

// The numeric command identifiers shared by the main menu, the keyboard accelerators and the
// toolbar buttons. The newsreader sends 1001 to 1004 by number, so these numbers never change.

namespace pixmere::cmd {

// The newsreader's commands to the main window.
inline constexpr int kNewImages = 1001;
inline constexpr int kShowImage = 1002;
inline constexpr int kCounts = 1003;
inline constexpr int kProgress = 1004;

// Posted once on a first run, after the saved bar layout has been applied.
inline constexpr int kDockDirectoryBar = 2001;

inline constexpr int kOptions = 32771;
inline constexpr int kRefresh = 32772;
inline constexpr int kThumbnails = 32773;
inline constexpr int kToggleImageMode = 32774;
inline constexpr int kPrevious = 32776;
inline constexpr int kNext = 32777;
inline constexpr int kFirst = 32778;
inline constexpr int kLast = 32779;
inline constexpr int kDelete = 32781;
inline constexpr int kTagImage = 32782;
inline constexpr int kSlideshowTagged = 32783;
inline constexpr int kSlideshowAll = 32784;
inline constexpr int kThisSessionOnly = 32787;
inline constexpr int kSortByName = 32789;
inline constexpr int kSortBySize = 32790;
inline constexpr int kSortByNewsgroup = 32791;
inline constexpr int kSortBySubject = 32792;
inline constexpr int kSortByDate = 32793;
// New pictures first (beyond the five columns).
inline constexpr int kSortByNew = 32794;
inline constexpr int kSelectAll = 32804;
inline constexpr int kSetWallpaper = 32806;
inline constexpr int kDirectoryBar = 32810;
inline constexpr int kEnlarge = 32811;
inline constexpr int kReduce = 32812;
inline constexpr int kSpawnWindow = 32814;
inline constexpr int kHalftone = 32815;
inline constexpr int kEscape = 32818;
inline constexpr int kMoveButton = 32819;
inline constexpr int kProperties = 32820;
inline constexpr int kCustomizeToolbar = 32821;
inline constexpr int kShowFabrivex = 32823;
inline constexpr int kProtect = 32824;
inline constexpr int kChooseDirectory = 32825;
inline constexpr int kMove = 32827;
// Commands of this system beyond the first design, numbered for scripts from 32850 on.
inline constexpr int kUndo = 32850;
inline constexpr int kActualSize = 32851;
inline constexpr int kFitInWindow = 32852;
inline constexpr int kFullScreenView = 32853;
inline constexpr int kDeletePermanently = 32854;
inline constexpr int kFindDuplicates = 32855;
inline constexpr int kNextNewPicture = 32856;
inline constexpr int kMarkAllSeen = 32857;
inline constexpr int kFilter = 32858;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;

// Bar identifiers: the main toolbar and the status bar (their show/hide commands above), the
// directory bar, and the first one given to a toolbar the user makes.
inline constexpr int kMainToolBarId = 0xE800;
inline constexpr int kStatusBarId = 0xE801;
inline constexpr int kDirectoryBarId = 1825;
inline constexpr int kFirstUserToolBarId = 0xE804;

}  // namespace pixmere::cmd
