// A picture opened from the desktop put on the newsreader's road: what counts as a picture, and
// what is written for the browser (add.txt when not catalogued, view.txt) or, for no picture,
// that nothing is.

#include "link/open_request.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../catalogue/temp_files.h"
#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"
#include "link/link_files.h"
#include "pictures/picture.h"

namespace pixmere {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Encodes a real 8 by 8, 24-bit JPEG, so the file passes a check of its contents. The ASSERT
// inside ends only this helper; a failed save is recorded, but the calling test goes on.
void WriteJpeg(const std::string& path) {
  Picture picture(Picture::Format::Jpeg, 8, 8, 24);
  ASSERT_EQ(picture.SaveToFile(path), 0);
}

// The name and the first bytes are set against each other: fake.jpg has the right ending but plain
// text inside, and empty.jpg has no bytes to recognise.
TEST(OpenRequest, OnlyAFileStartingAsItsKindIsAPicture) {
  TempDir dir;
  WriteJpeg(dir / "photo.JPG");
  // Only the opening signature is genuine here and in old.bmp, so the check must accept a file
  // without decoding it.
  WriteFile(dir / "anim.gif", "GIF89a and the rest");
  WriteFile(dir / "old.bmp", "BM and the rest");
  WriteFile(dir / "notes.txt", "text");
  WriteFile(dir / "fake.jpg", "text named as a picture");
  WriteFile(dir / "empty.jpg", "");
  ASSERT_EQ(::mkdir((dir / "folder.jpg").c_str(), 0700), 0);
  // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);  // must not hang the start
  struct Case {
    const char* name;
    bool picture;
  } cases[] = {
      {"photo.JPG", true},   {"anim.gif", true},  {"old.bmp", true},
      {"notes.txt", false},  {"fake.jpg", false}, {"empty.jpg", false},
      {"folder.jpg", false}, {"pipe.jpg", false}, {"missing.jpg", false},
  };
  // An empty problem text means the file is a picture; otherwise the text is the reason.
  for (const Case& c : cases) EXPECT_EQ(PictureFileProblem(dir / c.name).empty(), c.picture) << c.name;
  EXPECT_EQ(PictureFileProblem(dir / "missing.jpg"), "No such file or directory");
}

// The link files and the pictures live in separate temporary directories, made afresh for each
// test.
class OpenRequestTest : public ::testing::Test {
 protected:
  TempDir program, pictures;
};

// Not catalogued: announced, then named; the browser's reading takes it as a record.
TEST_F(OpenRequestTest, APictureNotCataloguedIsAnnouncedThenNamed) {
  const std::string path = pictures / "Holiday.jpg";
  WriteJpeg(path);
  // The time is passed in, so the record's decodeTime can be compared exactly below.
  const OpenRequest request = PrepareOpenRequest(path, program.dir(), 1700000000);
  ASSERT_TRUE(request.ok) << request.message;
  EXPECT_TRUE(request.announced);
  EXPECT_EQ(ReadFile(program / "view.txt"), path + "\r\n");

  // Reading add.txt back through the catalogue's own reader checks the written record by its
  // meaning, not its exact text.
  Catalogue catalogue(program.dir());
  const AddFileResult taken = ReadAddFile(catalogue);
  ASSERT_EQ(taken.newEntries.size(), 1u);
  const ImageEntry& entry = catalogue.entry(taken.newEntries[0]);
  EXPECT_EQ(entry.path, path);
  EXPECT_EQ(entry.newsgroup, "from file");
  EXPECT_EQ(entry.decodeTime, 1700000000);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(entry.size, info.st_size);
}

// Catalogued already, in images.txt or in add.txt and in any letter case: only named.
TEST_F(OpenRequestTest, APictureCataloguedIsOnlyNamed) {
  const std::string path = pictures / "Holiday.jpg";
  WriteJpeg(path);
  for (const char* file : {"images.txt", "add.txt"}) {
    SCOPED_TRACE(file);
    ::unlink((program / "images.txt").c_str());
    ::unlink((program / "add.txt").c_str());
    std::string upper = path;
    // The directories are upper-cased too, so Holiday.jpg becomes HOLIDAY.JPG and the whole path
    // differs. The cast is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string line = upper + ",Holiday,alt.binaries.pictures,1,2,0\r\n";
    WriteFile(program / file, line);
    const OpenRequest request = PrepareOpenRequest(path, program.dir(), 1);
    ASSERT_TRUE(request.ok) << request.message;
    EXPECT_FALSE(request.announced);
    EXPECT_EQ(ReadFile(program / file), line);
    // The name keeps the caller's spelling, not the catalogue's. view.txt survives from the first
    // pass, so appending would leave two lines in the second.
    EXPECT_EQ(ReadFile(program / "view.txt"), path + "\r\n");
  }
}

TEST_F(OpenRequestTest, NoPictureWritesNothingAndARelativePathIsMadeWhole) {
  WriteJpeg(pictures / "a.jpg");
  WriteFile(pictures / "notes.txt", "text");
  char* here = ::getcwd(nullptr, 0);
  // The working directory belongs to the whole process, so the results are collected first and
  // checked only after it is restored.
  ASSERT_EQ(::chdir(pictures.path().c_str()), 0);
  const OpenRequest notPicture = PrepareOpenRequest("notes.txt", program.dir(), 1);
  const OpenRequest missing = PrepareOpenRequest("gone.jpg", program.dir(), 1);
  // Sampled before the next request, which does write view.txt.
  const bool nothingWritten = !Exists(program / "view.txt") && !Exists(program / "add.txt");
  // No sub directory exists, so the path has to be shortened as text; looking up each part on disk
  // would fail.
  const OpenRequest relative = PrepareOpenRequest("./sub/../a.jpg", program.dir(), 1);
  ASSERT_EQ(::chdir(here), 0);
  std::free(here);

  EXPECT_FALSE(notPicture.ok);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.message, "No such file or directory");
  EXPECT_TRUE(nothingWritten);
  ASSERT_TRUE(relative.ok) << relative.message;
  EXPECT_EQ(relative.path, pictures / "a.jpg");
  EXPECT_EQ(ReadFirstLine(program / "view.txt"), pictures / "a.jpg");
}

}  // namespace
}  // namespace pixmere
