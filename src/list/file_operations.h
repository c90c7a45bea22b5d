#pragma once

#include <QString>
#include <string>
#include <vector>

#include "list/list_undo.h"

// The picture list's operations on files: delete, move (to a recent target or a chosen folder),
// rename in place, the properties dialog and the wallpaper. A position of -1 stands for every
// selected item; the image view passes the position of its picture. Each keeps the catalogue in
// step with the disk: a picture is moved, never copied and left, and a failure changes nothing.
// Owned by the picture list; GUI thread only.

namespace pixmere {

class CPixmereView;
struct GroupTarget;

class ListFileOperations {
 public:
  explicit ListFileOperations(CPixmereView& view);

  // Deletes the selected pictures and their thumbnails after the question, to the Trash when
  // "Use Trash" is on; permanently, for good after a question of its own that is always asked.
  // Protected ones stay.
  void DeleteSelected(bool permanently = false);
  // The same for the pictures of these entries, listed or not (the duplicate search's): how
  // many were deleted, 0 also when the question was declined.
  int DeleteEntries(const std::vector<int>& entries);
  // 1 when the user declined the question, else 0 (also when directory is the one shown, where
  // nothing happens).
  int MovePictures(const std::string& directory, int position);
  void MoveOnePicture(const std::string& directory, int position, bool& failed);
  // The recent targets as a popup under the toolbar's Move button (under the pointer when the
  // toolbar has none), "More..." last; first, when one is known, the folder of the pictures'
  // newsgroup (or of each one's). 1 when dismissed or declined, else 0.
  int ShowMoveMenu(int position);
  // The folder browser, then the move. 1 when cancelled or declined, else 0.
  int BrowseAndMove(int position);
  // The end of editing an item's label with text typed.
  void RenameFromLabel(int position, const QString& text);
  void EditProperties();
  // The selected picture becomes the desktop's wallpaper.
  void SetWallpaper();
  // What the Undo command takes back.
  ListUndo& undo() { return undo_; }

 private:
  // Moves the entry's picture to path and gives the entry its new path: false (nothing changed)
  // when the file could not be moved.
  bool MoveEntry(int entryIndex, const std::string& path);
  // The item's picture moved into directory, the item left in the list: false when it could
  // not be moved.
  bool MoveItemFile(const std::string& directory, int position);
  // After a path change: the item leaves the list when its picture left the directory shown.
  void DropIfElsewhere(int position);
  // The pictures to move: the one at position, or every selected one for -1.
  std::vector<int> PositionsToMove(int position) const;
  // Each picture to its group's folder, after the one question that lists them. 1 when declined.
  int MoveByNewsgroup(const std::vector<GroupTarget>& targets, int position);

  CPixmereView& view_;
  ListUndo undo_;
  // The moves of the step being made, for Undo (none outside one).
  std::vector<UndoStep::Picture>* recording_ = nullptr;
};

}  // namespace pixmere
