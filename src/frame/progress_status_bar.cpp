#include "frame/progress_status_bar.h"

#include <QPainter>
#include <algorithm>
#include <chrono>

#include "resources/string_table.h"

namespace pixmere {

ProgressPane::ProgressPane(QWidget* parent) : QFrame(parent) {
  setFixedWidth(50);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
}

void ProgressPane::SetProgressPercent(int percent) {
  progressPercent_ = percent;
  repaint();
}

int ProgressPane::FilledWidth() const {
  const long long width = static_cast<long long>(contentsRect().width()) * progressPercent_ / 100;
  return static_cast<int>(std::clamp<long long>(width, 0, contentsRect().width()));
}

void ProgressPane::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  // Inside the panel's line (the contents rectangle), one more pixel clear above and below.
  const QRect inside = contentsRect().adjusted(0, 1, 0, -1);
  painter.fillRect(inside, palette().color(QPalette::Button));
  const int filled = FilledWidth();
  if (filled > 0)
    painter.fillRect(QRect(inside.left(), inside.top(), filled, inside.height()),
                     palette().color(QPalette::Highlight));
}

namespace {

QLabel* MakeCountPane(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedWidth(70);
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  return label;
}

QString CountText(int stringId, int count) {
  return QString::asprintf(LoadString(stringId), count);
}

qint64 SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CProgressStatusBar::CProgressStatusBar(QWidget* parent)
    : QStatusBar(parent),
      textPane_(new QLabel(this)),
      clock_(SteadyMilliseconds),
      progressPane_(new ProgressPane(this)),
      waitingPane_(MakeCountPane(this)),
      donePane_(MakeCountPane(this)) {
  setObjectName(QStringLiteral("StatusBar"));
  // A normal (not permanent) widget: QStatusBar hides it while a prompt is shown and shows it
  // again when the prompt clears, so the status text comes back by itself.
  addWidget(textPane_, 1);
  // A long text is cut at the pane's edge; it never holds the window wider than it was made.
  textPane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  addPermanentWidget(progressPane_);
  addPermanentWidget(waitingPane_);
  addPermanentWidget(donePane_);
  SetWaitingCount(0);
  SetDoneCount(0);
}

void CProgressStatusBar::SetStatusText(const QString& text) {
  textPane_->setText(text);
  if (textPane_->isHidden()) return;  // a prompt covers it
  const qint64 now = clock_();
  if (paintedOnce_ && now - lastPaintAt_ < kImmediatePaintMs) return;  // the event loop paints it
  paintedOnce_ = true;
  lastPaintAt_ = now;
  textPane_->repaint();
}

QString CProgressStatusBar::ShownText() const {
  const QString prompt = currentMessage();
  return prompt.isEmpty() ? textPane_->text() : prompt;
}

void CProgressStatusBar::SetWaitingCount(int count) {
  waitingPane_->setText(CountText(kStrWaiting, count));
}

void CProgressStatusBar::SetDoneCount(int count) {
  donePane_->setText(CountText(kStrDone, count));
}

}  // namespace pixmere
