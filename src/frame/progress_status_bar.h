#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QWidget>
#include <functional>

// The main window's status bar: pane 0 the status text (action prompts cover it while they show),
// pane 1 a progress bar of progressPercent, panes 2 and 3 the newsreader's waiting and done
// counts. Owned by the main frame; GUI thread only.

namespace pixmere {

// Pane 1: a sunken panel like the count panes, its inside filled with the button colour and its
// left part with the highlight colour. The panel is drawn whatever the value, so that at 0 % the
// pane still shows (the button colour is often the status bar's own).
class ProgressPane : public QFrame {
  Q_OBJECT

 public:
  explicit ProgressPane(QWidget* parent);
  int progressPercent() const { return progressPercent_; }
  // Stored as given (the newsreader's value is not clamped); drawing stays inside the pane.
  void SetProgressPercent(int percent);
  // Width of the highlighted part for the current value, in pixels of the pane's inside.
  int FilledWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int progressPercent_ = 0;
};

class CProgressStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit CProgressStatusBar(QWidget* parent);

  // The text pane 0 shows whenever no prompt covers it. It is painted at once, for it mostly
  // reports work that holds the GUI thread (reading the catalogue, scanning a directory), where
  // no paint would come until the work ends; within a burst of reports, at most one paint every
  // kImmediatePaintMs, the rest from the event loop.
  void SetStatusText(const QString& text);
  QString StatusText() const { return textPane_->text(); }
  QLabel* textPane() const { return textPane_; }
  static constexpr qint64 kImmediatePaintMs = 50;
  // Milliseconds of a steady clock; replaced by tests.
  void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
  // What pane 0 shows right now: the prompt of an action when one is shown, else the status text.
  QString ShownText() const;

  ProgressPane* progressPane() const { return progressPane_; }
  int progressPercent() const { return progressPane_->progressPercent(); }
  void SetProgressPercent(int percent) { progressPane_->SetProgressPercent(percent); }
  void SetWaitingCount(int count);
  void SetDoneCount(int count);
  QLabel* waitingPane() const { return waitingPane_; }
  QLabel* donePane() const { return donePane_; }

 private:
  QLabel* textPane_;
  std::function<qint64()> clock_;
  qint64 lastPaintAt_ = 0;
  bool paintedOnce_ = false;
  ProgressPane* progressPane_;
  QLabel* waitingPane_;
  QLabel* donePane_;
};

}  // namespace pixmere
