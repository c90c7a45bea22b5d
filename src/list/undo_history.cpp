#include "list/undo_history.h"

#include "base/file_helpers.h"

namespace pixmere {
namespace {

std::string Pictures(size_t count) {
  return count == 1 ? std::string("1 Picture") : std::to_string(count) + " Pictures";
}

}  // namespace

void UndoHistory::Push(UndoStep step) {
  if (step.pictures.empty()) return;
  steps_.push_back(std::move(step));
  while (steps_.size() > kDepth) steps_.pop_front();
}

UndoStep UndoHistory::Pop() {
  UndoStep step = std::move(steps_.back());
  steps_.pop_back();
  return step;
}

std::string UndoText(const UndoStep& step) {
  const std::string one =
      step.pictures.empty() ? std::string() : FileNameOf(step.pictures.front().before.path);
  switch (step.kind) {
    case UndoStep::Kind::Delete:
      return "Undo Delete of " + Pictures(step.pictures.size());
    case UndoStep::Kind::Move:
      return "Undo Move of " + Pictures(step.pictures.size()) + " to " + step.directory;
    case UndoStep::Kind::Rename:
      return "Undo Rename of " + one;
    case UndoStep::Kind::Properties:
      return "Undo Properties of " + one;
  }
  return "Undo";
}

std::string FreeName(const std::string& path, const std::function<bool(const std::string&)>& taken) {
  const std::string directory = DirectoryOf(path, true);
  const std::string name = FileNameOf(path);
  // The number goes before the type: "a (2).jpg", and "a (2)" for a name without one.
  const size_t dot = name.rfind('.');
  const bool typed = dot != std::string::npos && dot > 0;
  const std::string stem = typed ? name.substr(0, dot) : name;
  const std::string type = typed ? name.substr(dot) : std::string();
  for (int n = 2;; ++n) {
    std::string candidate = directory + stem + " (" + std::to_string(n) + ")" + type;
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace pixmere
