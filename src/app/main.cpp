// Image Pixmere, the picture browser beside the newsreader Tidewell.

#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "app/pixmere_app.h"
#include "link/link_socket_path.h"
#include "resources/resources_init.h"

int main(int argc, char** argv) {
  // Before anything else, and without the window system: a second start only asks the running
  // copy to come to the front and ends, touching neither the settings nor the catalogue.
  pixmere::SingleInstance instance;
  const auto outcome = instance.Claim("raise");
  if (outcome == pixmere::SingleInstance::Outcome::kForwarded) return 0;
  if (outcome == pixmere::SingleInstance::Outcome::kBusy) {
    std::fprintf(stderr, "Image Pixmere is already running but does not answer.\n");
    return 1;
  }
  if (!instance.notice().empty()) std::fprintf(stderr, "pixmere: %s\n", instance.notice().c_str());
  // Without its socket the browser still works, but neither the newsreader nor a later start can
  // reach it, and a later start would run a second copy: whoever started it must hear why.
  if (outcome == pixmere::SingleInstance::Outcome::kFailed)
    std::fprintf(stderr, "pixmere: running without its socket: %s\n", instance.problem().c_str());

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Image Pixmere"));
  QApplication::setOrganizationName(QStringLiteral("Zembrant"));
  QApplication::setDesktopFileName(QStringLiteral("pixmere"));
  pixmere::InitResources();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pixmere/pixmere.png")));

  pixmere::CPixmereApp app(outcome == pixmere::SingleInstance::Outcome::kListening ? &instance : nullptr);
  if (!app.InitInstance()) return app.ExitInstance(1);
  const int code = QApplication::exec();
  return app.ExitInstance(code);
}
