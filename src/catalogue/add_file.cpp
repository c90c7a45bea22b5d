#include "catalogue/add_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "base/file_helpers.h"
#include "catalogue/catalogue.h"
#include "catalogue/locked_file.h"

namespace pixmere {

namespace {

constexpr int kAttempts = 10;

enum class Attempt { kDone, kMissing, kFailed };

Attempt ReadAddFileOnce(Catalogue& catalogue, AddFileResult& result) {
  const std::string& path = catalogue.addFilePath();
  LockedFile file = LockedFile::Open(path, O_RDWR);
  bool writable = true;
  if (!file.isOpen() && file.error() == LockedFile::Error::kOther &&
      (file.errorNumber() == EACCES || file.errorNumber() == EROFS)) {
    // A file we may read but not write still brings its pictures; it just cannot be emptied.
    file = LockedFile::Open(path, O_RDONLY);
    writable = false;
  }
  if (!file.isOpen())
    return file.error() == LockedFile::Error::kMissing ? Attempt::kMissing : Attempt::kFailed;

  LineReader reader(file.fd());
  std::string_view line;
  while (reader.Next(line)) {
    const int index = catalogue.AddRecordLine(line);
    if (index != -1) {
      catalogue.SetDirty();
      result.newEntries.push_back(index);
    }
  }
  if (reader.failed()) return Attempt::kFailed;
  if (writable) ::ftruncate(file.fd(), 0);
  return Attempt::kDone;
}

}  // namespace

AddFileResult ReadAddFile(Catalogue& catalogue) {
  AddFileResult result;
  if (!FileExists(catalogue.addFilePath())) return result;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    result.attempts = attempt;
    const Attempt outcome = ReadAddFileOnce(catalogue, result);
    if (outcome == Attempt::kDone) {
      result.status = kAddFileTaken;
      return result;
    }
    if (outcome == Attempt::kMissing) {  // the newsreader removed it meanwhile: nothing to take
      result.status = kAddFileMissing;
      return result;
    }
    // Each failure is followed by its wait, the last one included, as the newsreader expects.
    if (catalogue.waitBeforeRetry)
      catalogue.waitBeforeRetry();
    else
      std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  result.status = kAddFileFailed;
  return result;
}

}  // namespace pixmere
