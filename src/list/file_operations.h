#pragma once

#include <QString>
#include <string>
#include <vector>

#include "list/undo_history.h"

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

  enum class DeleteMode {
    AsSet,   // to the Trash, unless General/"Use Trash" is 0
    ForGood  // deleted permanently
  };
  // The one delete of the program, for every caller once its own question was answered: the
  // pictures of these entries go (protected and dead ones stay) with their thumbnails, their
  // entries are marked deleted and their items leave the list. A picture that cannot go to the
  // Trash is deleted for good only when the user says so. A delete to the Trash is one step Undo
  // takes back; a delete for good leaves nothing Undo could take back in order. How many
  // pictures left.
  int DeletePictures(const std::vector<int>& entryIndices, DeleteMode mode);
  // Delete: the question (unless switched off), then DeletePictures of the selection. With
  // permanently (Shift+Delete) a question of its own, always asked, and the selection deleted for
  // good. Protected ones stay.
  void DeleteSelected(bool permanently = false);
  // The same for the pictures of these entries, listed or not (the duplicate search's): how
  // many were deleted, 0 also when the question was declined.
  int DeleteEntries(const std::vector<int>& entries);

  // Takes back the last step of the history: see undo_history.h.
  void Undo();
  const UndoHistory& history() const { return history_; }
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

  // Undo of one kind of step; each fills report with what it could not do.
  void UndoDelete(UndoStep& step, UndoReport& report);
  void UndoMoves(UndoStep& step, UndoReport& report);

  CPixmereView& view_;
  UndoHistory history_;
  // The step the moves made now belong to, while a move, rename or properties change runs.
  UndoStep* recording_ = nullptr;
};

}  // namespace pixmere
