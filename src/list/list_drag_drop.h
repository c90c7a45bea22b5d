#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <vector>

class QMimeData;

// Pictures dragged out of the list to a file manager (moved, never copied), and files dropped
// into it from one, both as a text/uri-list of local files. A second after a drag out, the
// pictures whose files left are taken out of the list and the catalogue; the event loop runs on
// meanwhile. Owned by the picture list; GUI thread only.

namespace pixmere {

class CPixmereView;

class ListDragDrop : public QObject {
  Q_OBJECT

 public:
  explicit ListDragDrop(CPixmereView& view);

  // The selected files as drag data, in list order.
  QMimeData* MakeDragData(const std::vector<int>& entries) const;
  void StartDragOut();
  // The entries dragged out whose files are gone leave the list and the catalogue, unless the
  // list was built anew since the drag began.
  void CheckDraggedOut(const std::vector<int>& entries, uint64_t build);

  bool CanTakeDrop(const QMimeData* data) const;
  // Moves each dropped file into the directory shown, never over a file there, and lists it.
  bool TakeDrop(const QMimeData* data);

  // How long after a drag out its files are looked at: the target may still be moving them.
  std::chrono::milliseconds checkDelay{1000};

 private:
  CPixmereView& view_;
};

}  // namespace pixmere
