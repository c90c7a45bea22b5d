#pragma once

#include <QToolBar>
#include <string>
#include <string_view>

#include "frame/directory_list.h"

class QComboBox;
class QLineEdit;

// The "Choose Directory" bar: a dockable toolbar holding one drop-down list (control 1006) of up
// to ten remembered directories, most recently chosen first, and a last item "More..." that opens
// the folder browser. Owned by the main frame, which docks it, shows it, calls LoadDirectories()
// once after showing it, and connects directoryChosen(). Saves its list to "DirMRU0".."DirMRU9"
// when destroyed, so the SettingsStore must outlive it. GUI thread only.
//
// At its right the bar holds the list's filter field: what is typed there is handed on as
// filterChanged(); Escape in it clears it.
//
// Directories are kept as the bytes they came from (the settings, the catalogue, the folder
// browser) and only shown decoded, so a name that is not UTF-8 or holds a newline survives.

namespace pixmere {

class SettingsStore;

class CDirectoryBar : public QToolBar, public DirectoryChoices {
  Q_OBJECT

 public:
  static constexpr int kComboId = 1006;
  // Object name for QMainWindow::saveState.
  static constexpr const char* kObjectName = "DirectoryBar";

  CDirectoryBar(SettingsStore& settings, QWidget* parent = nullptr);
  ~CDirectoryBar() override;

  // Fills the list from the settings; on a first run (nothing remembered) adds the first existing
  // of the program directory's "download" folder, the user's Pictures directory and the program
  // directory. Does not select anything.
  void LoadDirectories();

  // Makes item index the current directory: it moves to the top, is selected, and
  // directoryChosen() is emitted. The "More..." item (index ItemCount() - 1) first asks the
  // folder browser, opened at the first directory; a cancel changes nothing.
  void SelectDirectory(int index, bool scanNow);

  int ItemCount() const override;
  int FindDirectory(std::string_view path) const override;
  std::string DirectoryAt(int index) const override;
  void AddDirectory(const std::string& path) override;
  bool seeded() const override { return seeded_; }
  void setSeeded(bool seeded) override { seeded_ = seeded; }

  QComboBox* comboBox() const { return combo_; }
  QLineEdit* filterField() const { return filter_; }
  // The field's text, for the list to filter by.
  QString filterText() const;
  // Empties the field without telling anyone: a change of directory starts unfiltered.
  void ClearFilter();
  // The field takes the keyboard, its text selected for typing over.
  void FocusFilter();

 public slots:
  // The "Choose Directory..." command (Ctrl+O): the folder browser through "More...", then a scan.
  void ChooseDirectory();

 signals:
  // directory is DirectoryAt(0). The frame sets it as the document's directory (scanning it
  // when scanNow), has the picture list change to it, and gives the active view the focus.
  void directoryChosen(const std::string& directory, bool scanNow);
  // The filter field's text changed (typed, pasted, cleared by Escape or its button).
  void filterChanged(const QString& text);
  // The filter field took the keyboard: typing may follow.
  void filterFocused();

 private:
  void Rebuild(int selectedIndex);
  int SelectedDirectoryIndex() const;

  SettingsStore& settings_;
  DirectoryList directories_;
  QComboBox* combo_ = nullptr;
  QLineEdit* filter_ = nullptr;
  bool seeded_ = false;
};

}  // namespace pixmere
