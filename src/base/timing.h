#pragma once

#include <QLoggingCategory>
#include <string>
#include <string_view>

// The browser's timing lines, for benchmarks and outside checks: with the logging category
// "pixmere.timing" on (QT_LOGGING_RULES="pixmere.timing.debug=true") one line on stderr per
// moment, "<event> at=<Unix ms> ms=<ms since the process started> <fields>". Nothing is written
// and nothing measured while it is off. GUI thread.

Q_DECLARE_LOGGING_CATEGORY(lcTiming)

namespace pixmere {

inline bool TimingEnabled() {
  return lcTiming().isDebugEnabled();
}

// fields: further "key=value" pairs separated by spaces, a path last.
void TimingLine(std::string_view event, std::string_view fields = {});

// Milliseconds since this process began: from PIXMERE_LAUNCH_NS (the launcher's wall clock in
// nanoseconds) when given, else from the kernel's start time of the process.
double MillisecondsSinceStart();

}  // namespace pixmere
