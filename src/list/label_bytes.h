#pragma once

#include <QString>
#include <optional>
#include <string>

// File names are bytes, labels are text: a name that is not valid UTF-8 shows a replacement
// character for each byte that cannot be shown, and that character must never find its way back
// into a name. GUI thread only (Qt's text codecs).

namespace pixmere {

// The bytes of a name as the list shows them.
QString FileText(const std::string& bytes);

// The bytes of a label the user edited: what was left as it was keeps the bytes it came from
// (a byte shown as a replacement character included), what was typed is encoded. Nothing when
// the typed part itself holds a replacement character, which stands for no byte in particular.
std::optional<std::string> EditedLabelBytes(const std::string& labelBytes, const QString& typed);

}  // namespace pixmere
