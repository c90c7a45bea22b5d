#pragma once

#include <string>

// The questions and reports of a delete beyond the confirmation of the list and the image view.

namespace pixmere {

// Shift+Delete's question, always asked: "Delete 12 pictures permanently? This cannot be undone."
std::string ForGoodQuestion(int count);

// Some pictures could not go to the Trash (reason in GLib's words): they may be deleted for good.
std::string CannotTrashQuestion(int count, const std::string& reason);

// Pictures a delete for good could not remove: they stay listed.
std::string NotDeletedText(int count);

// The status text while a delete or an Undo runs on its worker: "Moving to the Trash... 50 of 200".
std::string FileWorkProgress(const char* what, size_t done, size_t total);

}  // namespace pixmere
