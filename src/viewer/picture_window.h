#pragma once

#include <QObject>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "settings/work_area.h"
#include "viewer/picture_painter.h"

namespace pixmere {

class AnimationPlayer;
class CMainFrame;
class Picture;

// A picture in a window of its own (Spawn Window): a deep copy of the image view's picture at the
// zoom it had, under the entry's subject, with no menu, no scrolling and no commands. It lives on
// after image mode; closing it drops the copy, but the object stays listed until the main window
// closes. Owned by PictureWindows; GUI thread only.
class CPictureWnd : public QWidget {
  Q_OBJECT

 public:
  // animatedPath: the file the picture is the first frame of, played in the window; empty for a
  // still picture.
  CPictureWnd(const Picture& picture, double zoom, const std::string& subject,
              const std::string& animatedPath = {});
  ~CPictureWnd() override;

  // null once the window was closed.
  const Picture* picture() const { return picture_.get(); }
  double zoom() const { return zoom_; }
  const AnimationPlayer* animation() const { return player_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<Picture> picture_;
  std::unique_ptr<AnimationPlayer> player_;
  double zoom_;
  PicturePainter painter_;
};

// Every picture window made in this run, in the order made, closed ones included, until the main
// window closes: then the open ones are closed and every object is deleted, each once. A child of
// the main frame; GUI thread only.
class PictureWindows : public QObject {
  Q_OBJECT

 public:
  explicit PictureWindows(CMainFrame& frame);
  ~PictureWindows() override;

  // A new window at (10, 10) of the work area, sized for the scaled picture (+ 8 by + 27, at most
  // the work area less 20), shown.
  CPictureWnd* Spawn(const Picture& picture, double zoom, const std::string& subject, const WorkArea& area,
                     const std::string& animatedPath = {});
  const std::vector<std::unique_ptr<CPictureWnd>>& windows() const { return windows_; }
  void CloseAll();

 private:
  std::vector<std::unique_ptr<CPictureWnd>> windows_;
};

}  // namespace pixmere
