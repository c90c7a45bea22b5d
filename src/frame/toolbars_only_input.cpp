/*
 * Swallows user input meant for one window, except on its toolbars, through a filter on the whole
 * application that is in place from constructor to destructor and sorts each event by type, then
 * by window, then by the widget's parents.
 */
#include "frame/toolbars_only_input.h"

#include <QApplication>
#include <QEvent>
#include <QToolBar>
#include <QWidget>
#include <algorithm>

#include "frame/toolbar_manager.h"

namespace pixmere {
namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Qt sends this before it matches a key against shortcuts, so holding back KeyPress alone
    // would leave the shortcuts working.
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

ToolBarsOnlyInput::ToolBarsOnlyInput(QWidget* window, const CToolBarManager& toolBars, QObject* parent)
    : QObject(parent), window_(window), toolBars_(toolBars) {
  qApp->installEventFilter(this);
}

ToolBarsOnlyInput::~ToolBarsOnlyInput() {
  qApp->removeEventFilter(this);
}

bool ToolBarsOnlyInput::OnAToolBar(const QWidget* widget) const {
  const std::vector<QToolBar*>& bars = toolBars_.toolBars();
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (std::find(bars.begin(), bars.end(), w) != bars.end()) return true;
    if (w == window_) break;
  }
  return false;
}

bool ToolBarsOnlyInput::eventFilter(QObject* watched, QEvent* event) {
  // Events for the native window object pass here and are judged when Qt hands them on to a
  // widget.
  if (!IsUserInput(event->type()) || !watched->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(watched);
  // Dialogs and popup menus are windows of their own, so they keep their input.
  if (widget->window() != window_ || OnAToolBar(widget)) return false;
  // Taken here, a key never reaches the window's accelerators either.
  if (event->type() == QEvent::ShortcutOverride) event->accept();
  return true;
}

}  // namespace pixmere
