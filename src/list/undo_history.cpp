/*
 * Holds undoable steps as a bounded stack and words the texts shown about them. Push adds at the
 * back and TakeLast moves the newest step out to the caller, so a pointer from Last() dangles once
 * that step is taken. The text functions change nothing and build their strings from the step or
 * report passed in.
 */
#include "list/undo_history.h"

#include "base/file_helpers.h"

namespace pixmere {
namespace {

// A long list of names is cut short: the message box must still fit on the screen.
constexpr size_t kNamesShown = 10;

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// The name comes from the path before the operation, so an undone rename is announced under the
// old name.
std::string Pictures(const UndoStep& step) {
  if (step.items.size() == 1) return FileNameOf(step.items.front().before.path);
  return std::to_string(step.items.size()) + " Pictures";
}

// Each name starts with its own line break, so the list follows a heading directly. Twelve names
// give ten lines and "and 2 more"; exactly ten give no tail.
std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += "\n  " + names[i];
  if (names.size() > kNamesShown) text += "\n  and " + std::to_string(names.size() - kNamesShown) + " more";
  return text;
}

}  // namespace

void UndoHistory::Push(UndoStep step) {
  if (step.items.empty()) return;
  steps_.push_back(std::move(step));
  while (steps_.size() > kDepth) steps_.pop_front();
}

// The history must not be empty, since back() and pop_back() are undefined then; check empty()
// first.
UndoStep UndoHistory::TakeLast() {
  UndoStep step = std::move(steps_.back());
  steps_.pop_back();
  return step;
}

std::string UndoMenuText(const UndoStep* step) {
  if (!step) return "&Undo";
  switch (step->kind) {
    case UndoStep::Kind::Delete:
      return "&Undo Delete of " + Escaped(Pictures(*step));
    case UndoStep::Kind::Move:
      // A move by newsgroup goes to several folders: none is named.
      if (step->target.empty()) return "&Undo Move of " + Escaped(Pictures(*step));
      return "&Undo Move of " + Escaped(Pictures(*step)) + " to " + Escaped(step->target);
    case UndoStep::Kind::Rename:
      return "&Undo Rename of " + Escaped(Pictures(*step));
    case UndoStep::Kind::Properties:
      return "&Undo Properties of " + Escaped(Pictures(*step));
  }
  return "&Undo";
}

std::string UndoReportText(const UndoReport& report) {
  std::string text;
  // The blank line goes before every paragraph but the first, so an empty report stays "".
  auto paragraph = [&text](const std::string& part) {
    if (!text.empty()) text += "\n\n";
    text += part;
  };
  if (!report.lost.empty())
    paragraph(
        "These pictures could not be brought back from the Trash, which is not there now (a drive "
        "not mounted?):" +
        NameList(report.lost));
  if (!report.changed.empty())
    paragraph("These pictures were changed or removed since, and were left as they are:" +
              NameList(report.changed));
  if (!report.renamed.empty()) {
    std::vector<std::string> lines;
    for (const auto& [was, now] : report.renamed) lines.push_back(was + " came back as " + now);
    paragraph("A file of the same name is there now:" + NameList(lines));
  }
  return text;
}

}  // namespace pixmere
