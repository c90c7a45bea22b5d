#pragma once

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "list/duplicate_search.h"
#include "pictures/hash_cache.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// "Find Duplicates...": a window of its own that searches the pictures of the directory shown at
// once (and the whole catalogue when asked), with progress and Cancel while the search runs on
// its worker threads, then shows the groups of pictures that are the same, each picture with its
// thumbnail, size in pixels and bytes, newsgroup, subject and decode date and a box to tick.
// "Select Smaller Copies" ticks all but the largest of each group, "Delete Selected" deletes the
// ticked ones as the list does. The fingerprints are kept in the program directory's hash cache.
// Made by the list's command, deleted when closed; it names pictures by path, so a catalogue
// load meanwhile never makes it delete another picture. GUI thread only.

namespace pixmere {

class CPixmereView;

class CDuplicatesWindow : public QDialog {
  Q_OBJECT

 public:
  explicit CDuplicatesWindow(CPixmereView& list);
  ~CDuplicatesWindow() override;

  // Searches the directory shown (wholeCatalogue false) or every live picture of the catalogue.
  void Search(bool wholeCatalogue);
  bool searching() const { return search_ != nullptr; }
  // A search runs, or the groups are being made again for a new strictness.
  bool busy() const { return search_ != nullptr || regrouping_ != nullptr; }
  // The groups shown: each as the paths of its pictures, largest first.
  std::vector<std::vector<std::string>> Groups() const;
  void SelectSmallerCopies();
  void DeleteSelected();

  QTreeWidget* tree() const { return tree_; }
  QSpinBox* strictness() const { return strictness_; }
  QLabel* note() const { return note_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* wholeCatalogueButton() const { return whole_; }

 private:
  void Poll();
  // The groups made again at the strictness shown, on a thread of their own.
  void Regroup();
  // Waits for the groups being made and drops them.
  void DropRegrouping();
  void Finished();
  // The groups of found_ at the strictness shown (made here, or given by the search).
  void ShowGroups(const std::vector<std::vector<int>>* made = nullptr);
  void MakeNextIcons();

  CPixmereView& list_;
  QLabel* scope_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* whole_ = nullptr;
  QSpinBox* strictness_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* selectSmaller_ = nullptr;
  QPushButton* deleteSelected_ = nullptr;
  QTimer* poll_ = nullptr;
  QTimer* icons_ = nullptr;

  std::string cachePath_;
  HashCache cache_;
  bool cacheDamaged_ = false;
  std::vector<DuplicateSearch::Input> inputs_;
  std::unique_ptr<DuplicateSearch> search_;
  // What the last search found, by index into inputs_ (HashedPicture::entry).
  std::vector<HashedPicture> found_;
  std::vector<QTreeWidgetItem*> iconsWanted_;
  // The groups being made for a new strictness: only the thread writes them until done.
  struct Regrouping {
    std::thread thread;
    std::atomic<bool> done{false};
    std::vector<std::vector<int>> groups;
  };
  std::unique_ptr<Regrouping> regrouping_;
  bool regroupAgain_ = false;
};

}  // namespace pixmere
