/*
 * A zero-interval timer drives Pass, which hands step_ a rising count until it returns false; a
 * filter on the application object calls Wake on key, mouse and wheel events.
 */
#include "app/idle_driver.h"

#include <QCoreApplication>
#include <QEvent>

namespace pixmere {

IdleDriver::IdleDriver(Step step, QObject* parent) : QObject(parent), step_(std::move(step)) {
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &IdleDriver::Pass);
  QCoreApplication::instance()->installEventFilter(this);
  Wake();
}

void IdleDriver::Wake() {
  count_ = 0;
  if (!timer_.isActive()) timer_.start();
}

void IdleDriver::Pass() {
  if (!step_(count_++)) timer_.stop();
}

bool IdleDriver::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      Wake();
      break;
    default:
      break;
  }
  // The base filter returns false, so input is only observed and still reaches its receiver.
  return QObject::eventFilter(watched, event);
}

}  // namespace pixmere
