#include "base/timing.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

Q_LOGGING_CATEGORY(lcTiming, "pixmere.timing", QtWarningMsg)

namespace pixmere {

namespace {

// When the process started, in milliseconds of CLOCK_BOOTTIME: field 22 (starttime) of
// /proc/self/stat, the 20th after the command name. Read once; -1 when it cannot be had.
double StartOnBootClockMs() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  const double startTicks = std::strtod(field.c_str(), nullptr);
  return startTicks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

double MillisecondsSinceStart() {
  timespec now{};
  // The launcher's own wall clock at the start, when it gave one (nanoseconds since the epoch).
  static const double launchNs = [] {
    const char* launch = std::getenv("PIXMERE_LAUNCH_NS");
    return launch && *launch ? std::strtod(launch, nullptr) : -1.0;
  }();
  if (launchNs >= 0) {
    ::clock_gettime(CLOCK_REALTIME, &now);
    const double nowNs = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    return (nowNs - launchNs) / 1e6;
  }
  static const double startMs = StartOnBootClockMs();
  if (startMs < 0) return -1;
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  const double nowMs = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  return nowMs - startMs;
}

void TimingLine(std::string_view event, std::string_view fields) {
  if (!TimingEnabled()) return;
  timespec wall{};
  ::clock_gettime(CLOCK_REALTIME, &wall);
  const long long at = static_cast<long long>(wall.tv_sec) * 1000 + wall.tv_nsec / 1000000;
  char head[96];
  std::snprintf(head, sizeof head, " at=%lld ms=%.1f", at, MillisecondsSinceStart());
  std::string line(event);
  line += head;
  if (!fields.empty()) {
    line += ' ';
    line += fields;
  }
  qCDebug(lcTiming).noquote() << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace pixmere
