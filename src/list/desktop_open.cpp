/*
 * Opens a file through QDesktopServices, unless a ScopedDesktopOpener has put its own function in
 * place.
 */
#include "list/desktop_open.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace pixmere {
namespace {

// Empty until a replacement is set, which OpenWithDesktop takes as the sign to use the desktop.
DesktopOpener& Opener() {
  static DesktopOpener opener;
  return opener;
}

}  // namespace

void OpenWithDesktop(const std::string& path) {
  if (Opener()) {
    Opener()(path);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

ScopedDesktopOpener::ScopedDesktopOpener(DesktopOpener opener) : previous_(std::move(Opener())) {
  Opener() = std::move(opener);
}

// Nested replacements must end in reverse order, or an outdated opener comes back.
ScopedDesktopOpener::~ScopedDesktopOpener() {
  Opener() = std::move(previous_);
}

}  // namespace pixmere
