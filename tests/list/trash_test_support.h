#pragma once

// What the Trash and Undo window tests share: the home Trash of the private XDG_DATA_HOME, the
// answers for the program's Yes/No boxes, and a second file system mounted for a test when the
// tests run as root.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "list_test_support.h"

namespace pixmere::test {

inline std::string DataHome() {
  return std::getenv("XDG_DATA_HOME");
}

inline std::string HomeTrash() {
  return DataHome() + "/Trash";
}

// The names in a trash's files folder, sorted; none when it has none.
inline std::vector<std::string> TrashedNames(const std::string& trash) {
  if (!testing::Exists(trash + "/files")) return {};
  std::vector<std::string> names = testing::NamesIn(trash + "/files");
  std::sort(names.begin(), names.end());
  return names;
}

// A Yes/No box: its text kept, answered with the button.
inline ModalAnswers::Answer Answer(QString& text, QMessageBox::StandardButton button) {
  return [&text, button](QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (!box || !box->button(button)) {
      window->close();
      return;
    }
    text = box->text();
    box->button(button)->click();
  };
}

// A file system of its own at a folder, for the lifetime of the object, when the tests run as root
// (else mounted() is false, and the test skips). A ramfs: GLib keeps the Trash off the file
// systems it counts as the system's own, tmpfs among them.
class SecondFileSystem {
 public:
  explicit SecondFileSystem(const std::string& at, bool readOnly = false) : at_(at) {
    ::mkdir(at.c_str(), 0700);
    if (::geteuid() != 0) return;
    mounted_ = ::mount("ramfs", at.c_str(), "ramfs", readOnly ? MS_RDONLY : 0, "mode=0700") == 0;
  }
  ~SecondFileSystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SecondFileSystem(const SecondFileSystem&) = delete;
  SecondFileSystem& operator=(const SecondFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  // Takes it away at once, as a drive pulled out.
  void Unmount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

// The home trash cannot be written while this lives: a read-only file system over XDG_DATA_HOME
// as root (who may write anywhere else), the folders made read-only otherwise.
class ReadOnlyDataHome {
 public:
  ReadOnlyDataHome() {
    if (::geteuid() == 0) {
      mounted_ = ::mount("tmpfs", DataHome().c_str(), "tmpfs", MS_RDONLY, "size=1m") == 0;
      return;
    }
    for (const std::string& folder : Folders()) ::chmod(folder.c_str(), 0555);
  }
  ~ReadOnlyDataHome() {
    if (mounted_) {
      ::umount2(DataHome().c_str(), MNT_DETACH);
      return;
    }
    for (const std::string& folder : Folders()) ::chmod(folder.c_str(), 0700);
  }
  ReadOnlyDataHome(const ReadOnlyDataHome&) = delete;
  ReadOnlyDataHome& operator=(const ReadOnlyDataHome&) = delete;
  bool ready() const { return ::geteuid() != 0 || mounted_; }

 private:
  static std::vector<std::string> Folders() {
    return {DataHome(), HomeTrash(), HomeTrash() + "/files", HomeTrash() + "/info"};
  }
  bool mounted_ = false;
};

}  // namespace pixmere::test
