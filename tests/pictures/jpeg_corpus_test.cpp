/*
 * Loads public JPEG files through LoadPicture and holds the results to djpeg's. The parameterised
 * test runs djpeg on the same file, turns the PNM it writes into RGB and wants identical pixels,
 * or a refusal from both sides. The truncated file is compared with a stored PNG and the
 * twelve-bit file must fail with a fixed message, so those two need the corpora but not djpeg.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "jpeg_test_support.h"
#include "pictures/picture.h"
#include "png_reader.h"

// The public JPEG test pictures of libjpeg-turbo and wuffs, judged against djpeg (run here, on the
// same file, when it is installed) or against the reference picture that comes with the file.

extern char** environ;

namespace pixmere {
namespace {

const std::string kCorpora = PIXMERE_CORPORA;
const char* const kDjpeg = "/usr/bin/djpeg";

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// djpeg's PPM (or PGM, for grey files) as RGB; false when djpeg refuses the file.
bool DjpegRgb(const std::string& jpeg, const std::string& out, std::vector<uint8_t>& rgb, int* width,
              int* height) {
  const char* argv[] = {kDjpeg, "-outfile", out.c_str(), jpeg.c_str(), nullptr};
  pid_t pid = 0;
  // No shell is involved, so paths with blanks or quotes reach djpeg unchanged.
  if (posix_spawn(&pid, kDjpeg, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  // A child killed by a signal or ending with a non-zero status counts as a refusal.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  const std::vector<uint8_t> pnm = test::ReadBytes(out);
  char magic[3] = {};
  int maxValue = 0, used = 0;
  // The result is 4 because %n stores the characters read so far without being counted as a
  // conversion.
  if (std::sscanf(reinterpret_cast<const char*>(pnm.data()), "%2s %d %d %d%n", magic, width, height,
                  &maxValue, &used) != 4 ||
      maxValue != 255)
    return false;
  const bool grey = std::string(magic) == "P5";
  const size_t pixels = static_cast<size_t>(*width) * *height;
  // For the header "P6", "2 1", "255" on three lines, used is 10 and the pixels start at byte 11.
  const size_t start = static_cast<size_t>(used) + 1;  // one blank after the maximum value
  // The exact size keeps the loop below inside the buffer and rejects short output.
  if (pnm.size() != start + pixels * (grey ? 1 : 3)) return false;
  rgb.clear();
  for (size_t i = 0; i < pixels; ++i) {
    if (grey) {
      // Grey is tripled so that both kinds of output compare with the picture's RGB.
      rgb.insert(rgb.end(), 3, pnm[start + i]);
    } else {
      rgb.insert(rgb.end(), pnm.begin() + static_cast<long>(start + 3 * i),
                 pnm.begin() + static_cast<long>(start + 3 * i + 3));
    }
  }
  return true;
}

// A skip in SetUp keeps the test body from running. The TEST_F cases share this fixture but have
// no parameter, so they must not call GetParam.
class JpegCorpus : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!Exists(kCorpora)) GTEST_SKIP() << "no picture corpora at " << kCorpora;
  }
};

// Every file djpeg decodes gives djpeg's pixels exactly; a file djpeg refuses is refused too.
// This covers baseline, progressive, arithmetic-coded, greyscale and damaged-header files.
TEST_P(JpegCorpus, MatchesDjpeg) {
  // This has to come before DjpegRgb, where a djpeg that cannot start would look like a refused
  // file.
  if (!Exists(kDjpeg)) GTEST_SKIP() << "djpeg is not installed (package libjpeg-turbo-progs)";
  const std::string path = kCorpora + "/" + GetParam();
  // Without this check a missing file would pass, refused by both decoders.
  ASSERT_TRUE(Exists(path)) << path;
  std::vector<uint8_t> expected;
  int width = 0, height = 0;
  const bool djpegDecodes = DjpegRgb(path, test::MakeTempDirectory() + "out.pnm", expected, &width, &height);
  std::string error;
  const std::unique_ptr<Picture> picture = LoadPicture(path, &error);
  if (!djpegDecodes) {
    EXPECT_FALSE(picture);
    return;
  }
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->width(), width);
  EXPECT_EQ(picture->height(), height);
  // Comparing with == keeps the pixel values out of the failure message.
  EXPECT_TRUE(test::PictureRgb(*picture) == expected) << "pixels differ from djpeg's";
}

INSTANTIATE_TEST_SUITE_P(Files, JpegCorpus,
                         testing::Values("libjpeg-turbo/testorig.jpg", "libjpeg-turbo/testimgint.jpg",
                                         "libjpeg-turbo/testimgari.jpg", "wuffs/bricks-color.jpeg",
                                         "wuffs/bricks-gray.jpeg", "wuffs/peacock.default.jpeg",
                                         "wuffs/peacock.grayscale.jpeg", "wuffs/pjw-thumbnail.jpeg",
                                         "wuffs/artificial-jpeg/hippopotamus-bad-comment-length.jpeg",
                                         "wuffs/artificial-jpeg/hippopotamus-sof-dht-swap.jpeg"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "wuffs/bricks-color.jpeg" becomes "bricks_color_jpeg". The folder is
                           // dropped, so file names must differ across folders.
                           name = name.substr(name.rfind('/') + 1);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(JpegCorpus, TruncatedPeacockGivesItsReferenceExactly) {
  const std::string dir = kCorpora + "/wuffs/";
  test::PngImage reference;
  std::string error;
  ASSERT_TRUE(test::ReadPng(dir + "peacock.default.truncated.decoded-by-djpeg.png", reference, &error))
      << error;
  const std::unique_ptr<Picture> picture = LoadPicture(dir + "peacock.default.truncated.jpeg", &error);
  ASSERT_TRUE(picture) << error;
  ASSERT_EQ(picture->width(), reference.width);
  ASSERT_EQ(picture->height(), reference.height);
  // Picture rows hold blue, green, red, so channel c of the reference is byte 3 * x + 2 - c: red,
  // c = 0, is the third byte.
  int differing = 0;
  for (int y = 0; y < reference.height; ++y)
    for (int x = 0; x < reference.width; ++x)
      for (int c = 0; c < 3; ++c)
        if (picture->row(y)[3 * x + 2 - c] != reference.pixel(x, y)[c]) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(JpegCorpus, TwelveBitFileIsRefused) {
  const std::string path = kCorpora + "/libjpeg-turbo/monkey12.jpg";
  std::string error;
  EXPECT_FALSE(LoadPicture(path, &error));
  EXPECT_EQ(error, "Error loading the file " + path);
}

}  // namespace
}  // namespace pixmere
