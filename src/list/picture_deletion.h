#pragma once

#include <string>

class QWidget;

// The delete's question for good and its timing line, shared by the list and the image view; the
// delete itself is ListFileOperations::DeletePictures. GUI thread only.

namespace pixmere {

// "Delete 12 pictures permanently? This cannot be undone.", Yes or No (No the default); true for
// Yes.
bool ConfirmPermanentDelete(QWidget* owner, int count);

// A question of the program's own look, Yes or No, No the default: true for Yes.
bool AskYesNo(QWidget* owner, const std::string& text);

// The trashed timing line for a delete that has ended, once the views have laid out what is left.
void ReportTrashed(int files, bool trash);

}  // namespace pixmere
