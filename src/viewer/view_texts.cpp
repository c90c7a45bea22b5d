#include "viewer/view_texts.h"

#include "list/list_rules.h"
#include "resources/string_table.h"

namespace pixmere {

std::string ImageTitle(std::string_view applicationTitle, const std::string& path, std::string_view subject) {
  std::string title(applicationTitle);
  title += " [";
  title += ItemLabel(path, false);
  title += " -- ";
  title += subject;
  title += ']';
  return title;
}

std::string ImageStatusLine(int ordinal, int total, ShowState state, const std::string& path,
                            std::string_view subject, int zoomPercent) {
  // Assembled piece by piece rather than through a format: a name or a subject may hold '%'.
  std::string line = std::to_string(ordinal) + "/" + std::to_string(total) + " ";
  if (state == ShowState::kLoading) line += std::string("(") + LoadString(kStrLoading) + "...) ";
  if (state == ShowState::kPrefetching) line += std::string("(") + LoadString(kStrPrefetching) + "...) ";
  line += ItemLabel(path, false);
  line += " -- ";
  line += subject;
  if (zoomPercent != 100) {
    // After an empty subject the line already ends in the separator's space.
    if (line.back() != ' ') line += ' ';
    line += "(" + std::to_string(zoomPercent) + "%)";
  }
  return line;
}

}  // namespace pixmere
