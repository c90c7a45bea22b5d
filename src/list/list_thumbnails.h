#pragma once

#include <QObject>
#include <QPixmap>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "list/mime_icons.h"
#include "list/thumbnail_queue.h"

// The thumbnails of one list build in the grid: the images kept in memory (slot 0 the
// placeholder of an item not made yet, slot 1 the same picture marking one that failed, the
// thumbnails from slot 2 on in the order they arrived), and the workers that make them. Each
// item is asked for at most once per build; an item whose file the newsreader still holds
// locked is asked for again later, without anything waiting for it. Owned by the thumbnail grid;
// GUI thread only, apart from the workers of its queue, which hand their images back as queued
// calls.

namespace pixmere {

class ListThumbnails : public QObject {
  Q_OBJECT

 public:
  static constexpr int kNotBuiltSlot = 0;
  static constexpr int kFailedSlot = 1;

  // generic.bmp, the placeholder, lives in programDirectory (ending with '/').
  explicit ListThumbnails(std::string programDirectory, QObject* parent = nullptr);
  ~ListThumbnails() override;

  // A new list build in the grid: what the old one had and asked for is dropped, and the
  // placeholder is made (written as generic.bmp first when it is missing).
  // ratio: the screen's device pixels per pixel of the window. The thumbnails are made for the
  // box in device pixels and drawn at the ratio, so that a screen of ratio 2 shows them sharp.
  void StartBuild(const ThumbnailOptions& options, double ratio = 1.0);
  // No thumbnails: the details view.
  void EndBuild();
  bool active() const { return active_; }

  // The items that can be visible, in list order (entry index, path): those not asked for yet
  // go to the workers first, in place of the work not started.
  void Request(const std::vector<std::pair<int, std::string>>& visible);

  // The image an item shows; null without a build.
  const QPixmap* PixmapOf(int entry) const;
  // The item has its thumbnail or its failure mark.
  bool IsSettled(int entry) const;
  // Thumbnails made for this build so far.
  int builtCount() const { return built_; }
  int slotCount() const { return static_cast<int>(slots_.size()); }
  int SlotOf(int entry) const;
  // Items handed to the workers whose thumbnails have not arrived yet.
  int askedCount() const { return static_cast<int>(asked_.size()); }
  // Items waiting for the newsreader to finish writing their files.
  bool anyLocked() const { return !locked_.empty(); }
  unsigned workerCount() const { return queue_.threadCount(); }

  // A thumbnail or a failure mark arrived (GUI thread).
  std::function<void(int entry)> arrived;
  // Locked files may be readable now: the list asks again for what is visible.
  std::function<void()> retryLocked;
  // How long a locked file is left before it is asked for again.
  std::chrono::milliseconds lockedRetryDelay{500};

 private:
  void Work(ThumbnailJob&& job, ThumbnailQueue& queue);
  void TakeResult(ThumbnailResult& result, QImage& image);
  QPixmap MakePlaceholder(const ThumbnailOptions& options) const;
  // Drawn at the screen's ratio: a pixmap of the box in device pixels covers the box.
  QPixmap AtRatio(QPixmap pixmap) const;

  std::string programDirectory_;
  ThumbnailOptions options_;  // the box in device pixels
  double ratio_ = 1.0;
  MimeIcons icons_;
  bool active_ = false;
  uint64_t generation_ = 0;
  std::vector<QPixmap> slots_;
  std::unordered_map<int, int> slotOf_;
  std::unordered_set<int> asked_;  // queued or running
  std::unordered_set<int> locked_;
  int built_ = 0;
  QTimer lockedTimer_;
  ThumbnailQueue queue_;  // last: stopped before the rest goes
};

}  // namespace pixmere
