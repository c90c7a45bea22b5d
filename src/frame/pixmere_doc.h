#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/seen_state.h"
#include "commands/command_target.h"

class QWidget;

// The program's one document: the catalogue of pictures, the current directory and the dirty
// flag, with the window-side duties around them (closing saves the catalogue when it changed,
// Escape ends image mode or puts the focus back on the list, the switch between the list and the
// image view). Owned by the main frame for the whole run; GUI thread only.

namespace pixmere {

class ImageModeView;

class CPixmereDoc : public QObject, public CommandTarget {
  Q_OBJECT

 public:
  explicit CPixmereDoc(QObject* parent = nullptr);
  // The link files in programDirectory (ends with '/'), for tests.
  CPixmereDoc(std::string programDirectory, QObject* parent);

  Catalogue& catalogue() { return catalogue_; }
  const Catalogue& catalogue() const { return catalogue_; }
  bool dirty() const { return catalogue_.dirty(); }

  // Which pictures were looked at ("seen.db" of the program directory), following the moves and
  // deletes of the catalogue.
  SeenState& seen() { return *seen_; }
  // The entry's picture has never been painted in the image view.
  bool IsNew(int entryIndex) const;
  // A picture has been painted in the image view.
  void MarkSeen(const std::string& path);
  // "Mark All as Seen": every live entry of the catalogue.
  void MarkAllSeen();

  // The list pane: where Escape puts the focus while no picture is shown.
  void SetListWidget(QWidget* list) { listWidget_ = list; }

  // The picture list's idle work (its next thumbnail): set by the list while it exists.
  void SetListIdleWork(std::function<bool(int count)> work) { listIdleWork_ = std::move(work); }
  // One idle step: the list's idle work and its answer, or false while there is no list.
  bool IdleWork(int count) { return listIdleWork_ ? listIdleWork_(count) : false; }

  // The picture list's status text, rebuilt when the prefetch worker starts or ends a picture.
  void SetListStatusUpdate(std::function<void()> update) { listStatusUpdate_ = std::move(update); }
  void UpdateListStatus() const;
  // The prefetch worker started or finished a picture (called on the GUI thread): the image
  // view's status line while it is open, else the list's.
  void PrefetchStateChanged();

  // The image view's way in and out, set by the frame once it can make an image view: opens it
  // at a list position in a mode (0 one picture, 1 slide show of all, 2 of the tagged ones).
  using ImageViewOpener = std::function<void(int position, int mode)>;
  void SetImageViewOpener(ImageViewOpener opener) { imageViewOpener_ = std::move(opener); }
  void SetImageViewCloser(std::function<void()> closer) { imageViewCloser_ = std::move(closer); }
  bool CanOpenImageView() const { return static_cast<bool>(imageViewOpener_); }
  // False, doing nothing, while there is no image view to open or one is open already.
  bool OpenImageView(int position, int mode);
  // Back to the list; nothing while no image view is open.
  void CloseImageView();
  // The image view while image mode is on, else null. Set by the frame as the view comes and goes.
  ImageModeView* imageView() const { return imageView_; }
  void SetImageView(ImageModeView* view) { imageView_ = view; }
  // The list is shown again after image mode: it scrolls its focused item into view.
  void SetListReturn(std::function<void()> onReturn) { listReturn_ = std::move(onReturn); }
  void ListShownAgain() const;

  // The directory bar chose a directory.
  void SetDirectory(const std::string& directory, bool scanNow);

  // A move, rename, properties edit or protect change was made to the catalogue: it is dirty,
  // and it is written soon (kSaveDelay after the first change not yet saved, so that a burst of
  // changes costs one save), so that a browser killed afterwards does not lose the change. A save
  // that would have to read images.txt again (see Catalogue::SaveCatalogue) renumbers the entries
  // under the list's items: that one is left to the next Refresh or the close.
  void CatalogueChanged();
  static constexpr std::chrono::milliseconds kSaveDelay{2000};
  // A save that failed (the file held by another program, a full disk) is tried again this much
  // later, at most kSaveRetries times before waiting for the next change.
  static constexpr std::chrono::milliseconds kSaveRetryDelay{10000};
  static constexpr int kSaveRetries = 5;

  // Writes the catalogue file when it changed: 0 when done or nothing to do, 1 when the write
  // failed (dirty then stays set). Called once, when the main window closes.
  int OnCloseDocument();

  bool Handles(int id) const override;
  void Execute(int id) override;

 signals:
  // Pictures stopped being new: the list draws their labels again.
  void seenChanged();

 private:
  void FollowCatalogue();
  void SaveChanges();

  Catalogue catalogue_;
  std::unique_ptr<SeenState> seen_;
  QWidget* listWidget_ = nullptr;
  std::function<bool(int)> listIdleWork_;
  std::function<void()> listStatusUpdate_;
  std::function<void()> listReturn_;
  ImageViewOpener imageViewOpener_;
  std::function<void()> imageViewCloser_;
  ImageModeView* imageView_ = nullptr;
  QTimer saveTimer_;
  int failedSaves_ = 0;
  bool closed_ = false;
};

}  // namespace pixmere
