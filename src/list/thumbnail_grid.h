#pragma once

#include <QObject>
#include <string>
#include <utility>

#include "list/list_item_views.h"
#include "list/list_thumbnails.h"

// The picture list's grid of thumbnails: its look, and which items' thumbnails are asked for. At
// a list build and whenever the grid scrolls or changes size, the items that can be in sight go
// to the thumbnail workers, first in sight first; each thumbnail that arrives is drawn in its
// place, and the thumbs-done timing line tells when the items in sight all have theirs. Owned by
// the picture list; GUI thread only.

namespace pixmere {

class Catalogue;
class PictureListModel;

class ThumbnailGrid : public QObject {
  Q_OBJECT

 public:
  ThumbnailGrid(ThumbnailView* view, PictureListModel* model, const Catalogue& catalogue, QObject* parent);

  // A list build in the grid, with the thumbnail box of the settings.
  void StartBuild(const ThumbnailOptions& options);
  // A list build in the details view: no thumbnails.
  void EndBuild();
  // The items in sight go to the workers now (the build has ended).
  void RequestVisible();
  // The grid scrolled or changed its size: the items in sight are looked at once the event loop
  // has taken every step of it.
  void ViewMoved();

  ListThumbnails& thumbnails() { return thumbnails_; }
  // The first and the last item that can be in sight.
  std::pair<int, int> VisibleRange() const;

 private:
  void Arrived(int entry);
  void ReportDone(int first, int last);

  ThumbnailView* view_;
  PictureListModel* model_;
  const Catalogue& catalogue_;
  ListThumbnails thumbnails_;
  bool requested_ = false;
  bool doneReported_ = false;
};

}  // namespace pixmere
