#include "frame/progress_status_bar.h"

#include <QPainter>
#include <algorithm>

#include "resources/string_table.h"

namespace pixmere {

ProgressPane::ProgressPane(QWidget* parent) : QWidget(parent) {
  setFixedWidth(50);
  setContentsMargins(1, 2, 1, 2);
}

void ProgressPane::SetProgressPercent(int percent) {
  progressPercent_ = percent;
  repaint();
}

int ProgressPane::FilledWidth() const {
  const long long width = static_cast<long long>(contentsRect().width()) * progressPercent_ / 100;
  return static_cast<int>(std::clamp<long long>(width, 0, contentsRect().width()));
}

void ProgressPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inside = contentsRect();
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

}  // namespace

CProgressStatusBar::CProgressStatusBar(QWidget* parent)
    : QStatusBar(parent),
      textPane_(new QLabel(this)),
      progressPane_(new ProgressPane(this)),
      waitingPane_(MakeCountPane(this)),
      donePane_(MakeCountPane(this)) {
  setObjectName(QStringLiteral("StatusBar"));
  // A normal (not permanent) widget: QStatusBar hides it while a prompt is shown and shows it
  // again when the prompt clears, so the status text comes back by itself.
  addWidget(textPane_, 1);
  addPermanentWidget(progressPane_);
  addPermanentWidget(waitingPane_);
  addPermanentWidget(donePane_);
  SetWaitingCount(0);
  SetDoneCount(0);
}

void CProgressStatusBar::SetStatusText(const QString& text) {
  textPane_->setText(text);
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
