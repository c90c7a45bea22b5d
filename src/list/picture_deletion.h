#pragma once

#include <string>
#include <vector>

class QWidget;

// Deleting pictures: to the user's Trash (the freedesktop.org Trash, through Qt: the home trash
// for a file on the home's file system, the volume's .Trash-UID otherwise, each with its
// .trashinfo record), or for good. A picture that cannot go to the Trash is deleted for good only
// when the user says so. Used by the list and the image view; GUI thread only.

namespace pixmere {

class Catalogue;

// "Delete 12 pictures permanently? This cannot be undone.", Yes or No; true for Yes.
bool ConfirmPermanentDelete(QWidget* owner, int count);

// Deletes the pictures of the entries, to the Trash when toTrash (asking the owner about those
// that cannot go there), else for good. Each entry whose picture went is marked deleted (its
// thumbnail goes too) and returned, in the order given; the others are untouched. trashed, when
// given, gets for each one returned where it lies in the Trash ("" when deleted for good).
std::vector<int> DeletePictureFiles(QWidget* owner, Catalogue& catalogue, const std::vector<int>& entries,
                                    bool toTrash, std::vector<std::string>* trashed = nullptr);

// The trashed timing line for a delete that has ended, once the views have laid out what is left.
void ReportTrashed(int files, bool trash);

}  // namespace pixmere
