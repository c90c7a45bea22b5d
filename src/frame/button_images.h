#pragma once

#include <QIcon>

// The toolbar button images: one strip of 17 pictures of 24 x 24 pixels, side by side in the
// order of ButtonCommands(). GUI thread only (it makes pixmaps).

namespace pixmere {

inline constexpr int kButtonImageSize = 24;

// The button image of a command, or a null icon for a command without a button.
QIcon ButtonIcon(int id);

}  // namespace pixmere
