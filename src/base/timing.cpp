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

double MillisecondsSinceStart() {
  timespec now{};
  if (const char* launch = std::getenv("PIXMERE_LAUNCH_NS"); launch && *launch) {
    ::clock_gettime(CLOCK_REALTIME, &now);
    const double nowNs = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    return (nowNs - std::strtod(launch, nullptr)) / 1e6;
  }
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Field 22 (starttime) is the 20th after the command name.
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  const double startTicks = std::strtod(field.c_str(), nullptr);
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  const double nowMs = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  return nowMs - startTicks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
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
