#pragma once

#include <string>

class QWidget;

// The program's error box: the string-table text as it stands, caption "Image Pixmere", one OK
// button, no icon, owned by the main window (none while there is none). GUI thread only.

namespace pixmere {

void ShowErrorMessage(int stringId);
// The same box for a text made at run time (UTF-8).
void ShowMessageText(const std::string& text);

// The main window error boxes are owned by; set by the application while the frame exists.
void SetErrorMessageOwner(QWidget* owner);

}  // namespace pixmere
