#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

// The folder browser of the program: a modal directory picker owned by a window, titled with a
// string-table text and opened at a given directory. GUI thread only.

namespace pixmere {

// When the user picks a directory, path becomes it (as file-name bytes) and the result is true;
// a cancel leaves path as it was and gives false. A start directory that no longer exists opens
// at its nearest existing parent.
bool BrowseForFolder(QWidget* owner, std::string& path, int titleId);

// The dialog call itself: the chosen directory, or nothing for a cancel.
using FolderPicker =
    std::function<std::optional<std::string>(QWidget* owner, const QString& title, const std::string& start)>;

// Replaces the dialog for as long as it lives (tests answer the browser through it).
class ScopedFolderPicker {
 public:
  explicit ScopedFolderPicker(FolderPicker picker);
  ~ScopedFolderPicker();
  ScopedFolderPicker(const ScopedFolderPicker&) = delete;
  ScopedFolderPicker& operator=(const ScopedFolderPicker&) = delete;

 private:
  FolderPicker previous_;
};

}  // namespace pixmere
