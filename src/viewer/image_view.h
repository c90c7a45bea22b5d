#pragma once

#include <QAbstractScrollArea>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frame/image_mode_view.h"
#include "pictures/picture.h"
#include "settings/work_area.h"
#include "viewer/image_view_mode.h"
#include "viewer/key_repeat_gate.h"
#include "viewer/picture_painter.h"
#include "viewer/view_geometry.h"

namespace pixmere {

class AnimationPlayer;
class CMainFrame;
class CPixmereDoc;
class CPixmereView;
class Catalogue;
class FullScreenFrame;
class PictureWindows;
class DecodeAhead;
class SettingsStore;
class SlideShowTimer;

// What an image view needs of the program, handed in by whoever installs image mode.
struct ImageViewServices {
  // Decodes the pictures shown and ahead; null: every picture is decoded when it is shown, on
  // the GUI thread.
  DecodeAhead* prefetch = nullptr;
  // The work area the main window is fitted in; unset: that of the screen the window is on.
  std::function<WorkArea(const QWidget& window)> workArea;
  // The slide show's clock; unset: a QTimer.
  std::function<std::unique_ptr<SlideShowTimer>(QObject* owner)> makeTimer;
  // Where Spawn Window puts its windows; null: the command does nothing.
  PictureWindows* pictureWindows = nullptr;
};

struct ImageViewSetup {
  CMainFrame* frame = nullptr;
  CPixmereView* list = nullptr;
  SettingsStore* settings = nullptr;
  ImageViewServices services;
};

// One picture of the list at a time, in the main frame's pane in place of the hidden list: it
// walks the list's items in list order within the selection (or all of them, or the tagged ones
// in a slide show), zooms, draws with or without halftoning, fits the main window around the
// picture, keeps the title and the status line, asks the prefetch worker for the next picture
// in the walking direction and takes it when it gets there, deletes or moves the picture shown,
// spawns it into windows of its own and runs the slide shows. Made by the frame for each entry
// into image mode, owned by the frame's pane, deleted when image mode ends (nothing of it
// survives: zoom and halftone start afresh). The list, the frame and the settings outlive it.
// GUI thread only: the prefetch worker's state reaches it as a queued call through the document.
class CImageView : public QAbstractScrollArea, public ImageModeView {
  Q_OBJECT

 public:
  // Shows the picture at startPosition (and, in a slide show, takes the screen and starts the
  // timer). requested: when the user asked, for the first timing line.
  CImageView(const ImageViewSetup& setup, int startPosition, ImageViewMode mode,
             std::chrono::steady_clock::time_point requested, QWidget* parent);
  ~CImageView() override;

  // ---- ImageModeView ----
  QWidget* widget() override { return this; }
  // Makes the position current and shows its picture.
  void ShowAt(int position) override;
  void RefreshStatusText() override;
  void EndImageMode() override;
  void DeleteWhenIdle() override;
  bool DeferClose() override;

  // ---- Commands ----
  bool Handles(int id) const override;
  void UpdateState(int id, CommandState& state) const override;
  void Execute(int id) override;

  // ---- State ----
  ImageViewMode mode() const { return mode_; }
  int currentPosition() const { return currentPosition_; }
  const std::string& currentPath() const { return currentPath_; }
  const std::string& errorText() const { return errorText_; }
  const Picture* picture() const { return picture_.get(); }
  // The picture named by the title and the status line is still being decoded; the one before
  // stays shown meanwhile.
  bool loading() const { return loading_; }
  // The animation of the picture shown, while it has one (its first frame is picture()).
  const AnimationPlayer* animation() const { return player_.get(); }
  double zoom() const { return zoom_.zoom(); }
  // The zoom is the fitted one, following the view area.
  bool zoomFitted() const { return zoom_.fitted; }
  // The picture's size at the zoom; nothing without a picture.
  std::optional<PixelSize> Scaled() const;
  bool fullScreen() const { return fullScreen_; }
  bool forward() const { return forward_; }
  bool slideShowRunning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Every way in (a command, a key, the mouse, a tick) runs inside one: image mode does not end
  // under a handler that waits in a dialog, and the view is deleted only once none runs.
  class HandlerScope {
   public:
    explicit HandlerScope(CImageView& view);
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

   private:
    CImageView& view_;
  };

  Catalogue& catalogue() const;
  CPixmereDoc& document() const;

  // ---- Showing (image_view.cpp) ----
  // Pictures decoded ahead in the walking direction, as the memory bound allows; one behind.
  static constexpr int kPicturesAhead = 6;
  void ShowEntry(int entryIndex, int oldPosition);
  // The decoded picture of currentPath becomes the one shown (steps 1, 3, 5 and 8 of showing).
  void Install(std::unique_ptr<Picture> picture, std::string errorText, bool prefetched);
  // The decode waited for has ended: show it (or the whole picture asked for by a zoom).
  void TakeDecoded();
  // Zoomed in past what a picture decoded reduced holds: the whole picture is asked for.
  void WantWholePicture();
  void FollowTo(int oldPosition);
  void UpdateTitle();
  void UpdateStatusLine();
  void PrefetchNext();
  // Plays the picture shown when it is the first frame of an animation.
  void StartAnimation();
  // How the view decodes, itself or through the worker: whole, and upright when so set.
  // How a picture is decoded to be shown: reduced for the box it will be fitted into (when large
  // pictures are fitted), or whole.
  DecodeRequest ShowRequest();
  DecodeRequest WholeRequest() const;
  // Makes position current and shows it; nothing for a position the list does not have.
  void GoTo(int position);
  // Where the shown picture is in the list now: the list may have changed under the view (an
  // announced picture sorted in). Past the end, the last position.
  int SyncedPosition() const;
  void Resync() { currentPosition_ = SyncedPosition(); }
  // Finds the shown picture's entry: its index, or -1 after reporting that the view is out of
  // sync with the list (currentPosition then stays).
  int SyncCurrentPosition();
  void PostToggleImageMode();
  void StartSlideShow();
  void StopSlideShow();
  void OnTick();

  // ---- Commands and input (image_view_commands.cpp) ----
  void RunCommand(int id);
  void Step(int id);
  void ShowPopupMenu(const QPoint& globalPosition);
  void SetWallpaper();
  void SpawnWindow();
  // The whole screen for the view, or the window back (F11; a slide show starts in it).
  void SetFullScreen(bool on);
  // The wheel turned without Ctrl with nothing left to scroll that way: a step a notch.
  void WheelSteps(int angle);

  // ---- Removal (image_view_removal.cpp) ----
  // To the Trash when "Use Trash" is on; permanently, for good after its own question.
  void DeleteShown(bool permanently);
  void MoveShown(bool browse);
  // The list's last delete, move or rename taken back; the first picture brought back is shown.
  void UndoLastStep();
  // The picture at old has left the list: show the one at next, or end image mode.
  void ShowAfterRemoval(int old, int next);

  // ---- Zoom (image_view_zoom.cpp) ----
  // The room the view can have for the picture: the work area less the window's overhead, or in
  // full screen or a maximized window the view's own inside.
  // In device pixels.
  PixelSize LargestViewArea();
  PixelSize LargestLogicalArea();
  // The zoom a new picture starts at: fitted to the largest view area when it is larger and the
  // setting says so, else 1.0.
  ZoomState StartZoom();
  // Takes the zoom, fits the window again and scrolls so that the picture's point under the
  // pointer (a wheel) or at the view's centre (a key or command) stays where it was.
  void ChangeZoom(const ZoomState& zoom, std::optional<QPoint> pointer = std::nullopt);
  void StepZoom(int steps, std::optional<QPoint> pointer = std::nullopt);
  // A fitted zoom follows a view area that changed (maximized, full screen).
  void RefitZoom();

  // ---- Drawing (image_view_paint.cpp) ----
  // Fits the window first when the picture or the zoom changed, then repaints without erasing.
  void Repaint();
  void FitFrameToPicture();
  void UpdateScrollSizes();
  WorkArea WorkAreaOfFrame() const;
  // A step begins: from here to the end of its paint is the wait the timing line tells.
  void BeginStep();

  CMainFrame& frame_;
  CPixmereView& list_;
  SettingsStore& settings_;
  ImageViewServices services_;

  int currentPosition_ = 0;
  std::string errorText_;
  std::unique_ptr<Picture> picture_;
  // Draws on a canvas of its own, which the painter shows in place of picture_.
  std::unique_ptr<AnimationPlayer> player_;
  PicturePainter painter_;
  ImageViewMode mode_;
  bool frameFitted_ = false;
  ZoomState zoom_;
  int wheelZoomAngle_ = 0;  // the wheel's turn with Ctrl held, not yet a whole step
  int wheelStepAngle_ = 0;  // the wheel's turn toward a step, not yet a whole notch
  bool fullScreen_ = false;
  std::unique_ptr<FullScreenFrame> fullScreenFrame_;
  std::unique_ptr<SlideShowTimer> timer_;
  std::string currentPath_;
  int currentEntry_ = -1;
  bool forward_ = true;

  int handlerDepth_ = 0;
  bool closePending_ = false;
  bool deletePending_ = false;
  bool ended_ = false;
  // While a move asks where to, the list's selection stays on the picture it is for: a slide-show
  // tick meanwhile must not hand the next picture to a recent target.
  bool holdSelection_ = false;

  bool resettingScroll_ = false;  // a new picture starts at the top left, unscrolled
  KeyRepeatGate repeatGate_;
  std::chrono::steady_clock::time_point stepStart_;
  bool prefetched_ = false;
  bool loading_ = false;        // currentPath_'s picture is under way
  bool wantingWhole_ = false;   // the whole of the shown picture is under way, for a zoom
  bool statusPending_ = false;  // a picture was installed: status and decoding ahead follow its paint
  // The step whose picture the next paint shows, as it was when the step had shown it: a paint
  // that comes while the following step is under way (the status bar paints at once) is still
  // the paint of this one.
  struct ShownStep {
    int position = 0;
    bool prefetched = false;
    std::chrono::steady_clock::time_point start;
    std::string path;
  };
  int ZoomPercent() const;
  std::optional<ShownStep> shownPending_;
  // The picture shown is new until its first paint.
  bool seenPending_ = false;
};

}  // namespace pixmere
