// A directory whose listing fails part way (EIO on a failing mount): readdir(3) is replaced in
// this program by one that can be told to fail after a number of entries, as such a mount does.

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/file_helpers.h"
#include "catalogue/catalogue.h"
#include "pictures/thumbnail_batch.h"

namespace {

int entriesBeforeFailure = -1;  // -1: readdir works

}  // namespace

extern "C" struct dirent* readdir(DIR* dir) {
  using Readdir = struct dirent* (*)(DIR*);
  static const auto real = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
  if (entriesBeforeFailure == 0) {
    entriesBeforeFailure = -1;
    errno = EIO;
    return nullptr;
  }
  if (entriesBeforeFailure > 0) --entriesBeforeFailure;
  return real(dir);
}

namespace pixmere {
namespace {

TEST(ReaddirError, AListingCutShortIsNoListingAndMarksNothingDead) {
  const std::string dir = std::string(std::getenv("TMPDIR")) + "/failing";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  for (int i = 0; i < 20; ++i) std::ofstream(dir + "/" + std::to_string(i) + ".jpg") << "x";
  ASSERT_EQ(DirectoryNameSet(dir)->size(), 20u);

  entriesBeforeFailure = 5;
  EXPECT_FALSE(DirectoryNameSet(dir).has_value());

  Catalogue catalogue(dir + "/");
  std::vector<int> candidates;
  for (int i = 0; i < 20; ++i)
    candidates.push_back(catalogue.AddRecordLine(dir + "/" + std::to_string(i) + ".jpg"));
  entriesBeforeFailure = 5;
  EXPECT_TRUE(catalogue.MarkMissingEntries(dir, candidates).empty());
  EXPECT_FALSE(catalogue.dirty());
  EXPECT_EQ(catalogue.MarkMissingEntries(dir, candidates).size(), 0u);  // read whole: all there
}

TEST(ReaddirError, AThumbnailRunOverAListingCutShortFailsInsteadOfDoingPart) {
  const std::string dir = std::string(std::getenv("TMPDIR")) + "/failing-thumbs";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  for (int i = 0; i < 20; ++i) std::ofstream(dir + "/" + std::to_string(i) + ".jpg") << "x";
  std::string error;
  ASSERT_EQ(ListThumbnailFiles(dir, &error)->size(), 20u);

  entriesBeforeFailure = 5;
  EXPECT_FALSE(ListThumbnailFiles(dir, &error).has_value());
  EXPECT_EQ(error, std::strerror(EIO));
}

}  // namespace
}  // namespace pixmere
