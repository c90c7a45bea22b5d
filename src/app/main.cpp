// Image Pixmere, the picture browser beside the newsreader Tidewell.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/command_line.h"
#include "app/pixmere_app.h"
#include "base/file_helpers.h"
#include "link/activation_token.h"
#include "link/link_socket_path.h"
#include "link/open_request.h"
#include "resources/resources_init.h"

int main(int argc, char** argv) {
  const pixmere::BrowserArguments arguments = pixmere::ParseBrowserArguments(argc, argv);
  if (!arguments.error.empty()) {
    std::fprintf(stderr, "pixmere: %s\nTry 'pixmere --help'.\n", arguments.error.c_str());
    return 2;
  }
  // Answered here, with no window system, socket, settings or catalogue touched.
  if (arguments.ask == pixmere::BrowserArguments::Ask::kHelp) {
    std::fputs(pixmere::BrowserUsage(), stdout);
    return 0;
  }
  if (arguments.ask == pixmere::BrowserArguments::Ask::kVersion) {
    std::fputs(pixmere::BrowserVersionLine().c_str(), stdout);
    return 0;
  }
  // A picture opened from the desktop takes the road of a newsreader's request: announced in
  // add.txt and named in view.txt, for whichever copy ends up running to show. Nothing is
  // written for a file that is no picture.
  const bool opening = !arguments.file.empty();
  if (opening) {
    const pixmere::OpenRequest request = pixmere::PrepareOpenRequest(
        arguments.file, pixmere::ProgramDirectory(), static_cast<int64_t>(std::time(nullptr)));
    if (!request.ok) {
      std::fprintf(stderr, "pixmere: %s: %s\n", arguments.file.c_str(), request.message.c_str());
      return 1;
    }
  }

  // Before anything else, and without the window system: a second start only asks the running
  // copy to come to the front (or to show the picture) and ends, touching neither the settings
  // nor the catalogue.
  pixmere::SingleInstance instance;
  // The desktop's activation token is of no use to a start that ends: the running copy takes it.
  const auto outcome = instance.Claim(
      pixmere::WithActivationToken(opening ? "open" : "raise", std::getenv("XDG_ACTIVATION_TOKEN")));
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

  pixmere::CPixmereApp app(&instance, opening);
  if (!app.InitInstance()) return app.ExitInstance(1);
  const int code = QApplication::exec();
  const int exitCode = app.ExitInstance(code);
  // Everything is saved by now. Qt's Wayland client (6.4) can hang for good while it tears its
  // connection down, its event thread waiting in wl_display_read_events for a reader that never
  // reads and the application waiting for that thread: on Wayland the process ends here,
  // without that teardown, so that a close or an ending signal always ends it.
  if (QGuiApplication::platformName() == QLatin1String("wayland")) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }
  return exitCode;
}
