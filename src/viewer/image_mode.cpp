/*
 * Hands the frame a factory that builds a CImageView each time it is called, from one shared
 * setup.
 */
#include "viewer/image_mode.h"

#include "frame/main_frame.h"
#include "viewer/picture_window.h"

namespace pixmere {

void InstallImageMode(CMainFrame& frame, CPixmereView& list, SettingsStore& settings,
                      ImageViewServices services) {
  if (!services.pictureWindows) {
    auto* windows = frame.findChild<PictureWindows*>(QString(), Qt::FindDirectChildrenOnly);
    services.pictureWindows = windows ? windows : new PictureWindows(frame);
  }
  ImageViewSetup setup{&frame, &list, &settings, services};
  // The setup is captured by value because the local is gone when the factory runs; the list and
  // settings it points to must still be alive then.
  frame.SetImageViewFactory([setup](QWidget* pane, int position, int mode,
                                    std::chrono::steady_clock::time_point requested) -> ImageModeView* {
    if (mode < 0 || mode > 2) return nullptr;
    return new CImageView(setup, position, static_cast<ImageViewMode>(mode), requested, pane);
  });
}

}  // namespace pixmere
