#pragma once

#include "viewer/image_view.h"

// Gives the main frame its image view: from here on the list's Enter, double-click, Toggle Image
// Mode and slide shows open one, and Spawn Window has a list of windows to put its pictures in
// (closed with the main window). Called once by the application, after the picture list is in
// the frame; the services' prefetch worker must outlive the frame's image views.

namespace pixmere {

class CMainFrame;
class CPixmereView;
class SettingsStore;

void InstallImageMode(CMainFrame& frame, CPixmereView& list, SettingsStore& settings,
                      ImageViewServices services = {});

}  // namespace pixmere
