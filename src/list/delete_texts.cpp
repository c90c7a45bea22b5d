/*
 * Words the questions and reports of a delete, choosing singular or plural by the count.
 */
#include "list/delete_texts.h"

namespace pixmere {
namespace {

// Only 1 takes the singular; 0 gives "0 pictures".
std::string Pictures(int count) {
  return count == 1 ? "1 picture" : std::to_string(count) + " pictures";
}

}  // namespace

std::string ForGoodQuestion(int count) {
  return "Delete " + Pictures(count) + " permanently? This cannot be undone.";
}

// For 3 pictures and the reason "Disk full" the text starts "3 pictures cannot be moved to the
// Trash:", with the reason on the next line. Without a reason a full stop ends the sentence.
std::string CannotTrashQuestion(int count, const std::string& reason) {
  std::string text =
      (count == 1 ? "1 picture cannot" : Pictures(count) + " cannot") + " be moved to the Trash";
  text += reason.empty() ? "." : ":\n" + reason;
  return text + "\n\nDelete " + (count == 1 ? "it" : "them") + " permanently? This cannot be undone.";
}

std::string NotDeletedText(int count) {
  return (count == 1 ? "1 picture" : Pictures(count)) + " could not be deleted.";
}

std::string FileWorkProgress(const char* what, size_t done, size_t total) {
  return std::string(what) + "... " + std::to_string(done) + " of " + std::to_string(total);
}

}  // namespace pixmere
