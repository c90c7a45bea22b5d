#include "viewer/picture_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>

#include "frame/frame_placement.h"
#include "frame/main_frame.h"
#include "pictures/picture.h"
#include "viewer/animation_player.h"

namespace pixmere {

CPictureWnd::CPictureWnd(const Picture& picture, double zoom, const std::string& subject,
                         const std::string& animatedPath)
    : QWidget(nullptr), picture_(std::make_unique<Picture>()), zoom_(zoom) {
  setObjectName(QStringLiteral("PictureWindow"));
  setWindowTitle(QString::fromUtf8(subject));
  setWindowIcon(QIcon(QStringLiteral(":/pixmere/pixmere.png")));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The main window's end closes it; it never keeps the program running by itself.
  setAttribute(Qt::WA_QuitOnClose, false);
  picture_->CopyFrom(picture);
  picture_->setHalftone(picture.halftone());
  painter_.SetPicture(picture_.get());
  if (!animatedPath.empty()) {
    // On the window's white, as the rest of it.
    player_ = AnimationPlayer::Start(animatedPath, ColourEntry{255, 255, 255, 0}, [this] {
      painter_.SetPicture(&player_->canvas());
      update();
    });
    if (player_) painter_.SetPicture(&player_->canvas());
  }
}

CPictureWnd::~CPictureWnd() {
  painter_.SetPicture(nullptr);
}

void CPictureWnd::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  QRect covered;
  if (picture_) {
    // The zoom counts device pixels, the window's sizes logical ones.
    if (const auto scaled = ScaledSize(picture_->width(), picture_->height(), zoom_ / devicePixelRatioF()))
      covered = painter_.Draw(painter, QPoint(0, 0), *scaled, picture_->halftone(), exposed);
  }
  // White around the picture, however large the window is made.
  for (const QRect& part : QRegion(exposed).subtracted(QRegion(covered))) painter.fillRect(part, Qt::white);
}

void CPictureWnd::closeEvent(QCloseEvent* event) {
  painter_.SetPicture(nullptr);
  player_.reset();
  picture_.reset();
  event->accept();
}

PictureWindows::PictureWindows(CMainFrame& frame) : QObject(&frame) {
  setObjectName(QStringLiteral("PictureWindows"));
  connect(&frame, &CMainFrame::closing, this, &PictureWindows::CloseAll);
}

PictureWindows::~PictureWindows() {
  CloseAll();
}

CPictureWnd* PictureWindows::Spawn(const Picture& picture, double zoom, const std::string& subject,
                                   const WorkArea& area, const std::string& animatedPath) {
  const QWidget* frame = qobject_cast<const QWidget*>(parent());
  const qreal ratio = frame ? frame->devicePixelRatioF() : qApp->devicePixelRatio();
  const auto scaled = ScaledSize(picture.width(), picture.height(), zoom / ratio);
  if (!scaled) return nullptr;
  const PixelSize size = PictureWindowSize(*scaled, area);
  auto window = std::make_unique<CPictureWnd>(picture, zoom, subject, animatedPath);
  window->move(area.left + 10, area.top + 10);
  // The size is the outer one, frame and title bar included, as the placement of the main window.
  OuterSize::Of(*window).Set(QSize(size.width, size.height));
  window->show();
  windows_.push_back(std::move(window));
  return windows_.back().get();
}

void PictureWindows::CloseAll() {
  // The open ones are closed as the user closes them; then every object goes, once.
  for (const auto& window : windows_)
    if (window->picture()) window->close();
  windows_.clear();
}

}  // namespace pixmere
