// The BMP decoder over public BMP suites: Jason Summers' BMP Suite (good, questionable and bad
// files), Go's BMP test set and the BMPs of wuffs' test data, each compared with its reference PNG.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "gifbmp_test_helpers.h"
#include "pictures/decoders.h"

namespace pixmere::test {
namespace {

namespace fs = std::filesystem;

#define SKIP_WITHOUT_CORPORA() \
  if (!CorporaPresent()) GTEST_SKIP() << "no picture corpora at " << Corpora()

struct SuiteEntry {
  std::string file;                     // e.g. "g/pal8.bmp"
  std::string set;                      // g, q, b or x
  std::vector<std::string> references;  // any of them may match
  int bitsPerPixel = 0;
};

std::vector<std::string> SplitReferences(const std::string& column) {
  std::vector<std::string> references;
  std::istringstream in(column);
  std::string part;
  while (std::getline(in, part, '|')) {
    const size_t begin = part.find_first_not_of(' ');
    const size_t end = part.find_last_not_of(' ');
    if (begin == std::string::npos) continue;
    part = part.substr(begin, end - begin + 1);
    if (part != "N/A") references.push_back(part);
  }
  return references;
}

std::vector<SuiteEntry> ReadManifest() {
  std::vector<SuiteEntry> entries;
  std::ifstream in(Corpora() / "bmpsuite" / "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> columns;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t')) columns.push_back(field);
    if (columns.size() < 7) continue;
    SuiteEntry entry;
    entry.file = columns[0];
    entry.set = columns[1];
    entry.references = SplitReferences(columns[2]);
    entry.bitsPerPixel = std::atoi(columns[6].c_str());
    entries.push_back(entry);
  }
  return entries;
}

// True when the decoded picture matches one of the entry's references.
bool MatchesAnyReference(const Picture& picture, const SuiteEntry& entry, CompareOptions options,
                         std::string& why) {
  for (const std::string& name : entry.references) {
    PngImage reference;
    std::string error;
    if (!ReadPng(Corpora() / "bmpsuite" / name, reference, &error)) {
      why += name + ": " + error + "; ";
      continue;
    }
    const Comparison comparison = Compare(picture, reference, options);
    if (comparison.matches()) return true;
    why += name + ": " + std::to_string(comparison.differing) + " pixels differ, first " + comparison.first +
           "; ";
  }
  return false;
}

bool Decode(const fs::path& path, Picture& picture) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return DecodeBmp(bytes.data(), bytes.size(), picture);
}

TEST(BmpSuite, EveryGoodFileMatchesItsReference) {
  SKIP_WITHOUT_CORPORA();
  int checked = 0;
  for (const SuiteEntry& entry : ReadManifest()) {
    if (entry.set != "g") continue;
    SCOPED_TRACE(entry.file);
    Picture picture;
    ASSERT_TRUE(Decode(Corpora() / "bmpsuite" / entry.file, picture));
    std::string why;
    EXPECT_TRUE(MatchesAnyReference(picture, entry, {}, why)) << why;
    const int expectedDepth = entry.bitsPerPixel > 8 ? 24 : entry.bitsPerPixel;
    EXPECT_EQ(picture.bitsPerPixel(), expectedDepth);
    ++checked;
  }
  EXPECT_EQ(checked, 27) << "the manifest lists 27 good files";
}

// What the decoder does with a questionable file that does not simply match its reference.
enum class Outcome {
  Refused,
  MatchesWithinOne,  // channels of more than 8 bits: the references round either way
  MatchesOpaque,     // alpha is ignored; the reference's transparent pixels carry no colour
  MatchesOpaqueWithinOne,
  DecodesDiffering,  // decoded, but the reference shows something this program does not do
};

// Questionable files either decode to one of their references or are refused; the table names
// every exception, so a change in what the decoder accepts shows up here.
TEST(BmpSuite, QuestionableFilesMatchOrAreRefused) {
  SKIP_WITHOUT_CORPORA();
  const std::map<std::string, Outcome> exceptions = {
      {"q/pal1huffmsb.bmp", Outcome::Refused},  // Huffman 1D
      {"q/rgb24rle24.bmp", Outcome::Refused},   // RLE24
      {"q/rgb24jpeg.bmp", Outcome::Refused},    // embedded JPEG
      {"q/rgb24png.bmp", Outcome::Refused},     // embedded PNG
      {"q/rgba64.bmp", Outcome::Refused},       // 64 bits per pixel
      {"q/rgb32-111110.bmp", Outcome::MatchesWithinOne},
      {"q/rgb32-7187.bmp", Outcome::MatchesWithinOne},
      {"q/rgba16-4444.bmp", Outcome::MatchesOpaque},
      {"q/rgba16-1924.bmp", Outcome::MatchesOpaque},
      {"q/rgba32-1.bmp", Outcome::MatchesOpaque},
      {"q/rgba32-2.bmp", Outcome::MatchesOpaque},
      {"q/rgba32abf.bmp", Outcome::MatchesOpaque},
      {"q/rgba32h56.bmp", Outcome::MatchesOpaque},
      {"q/rgba32-1010102.bmp", Outcome::MatchesOpaqueWithinOne},
      {"q/rgba32-81284.bmp", Outcome::MatchesOpaqueWithinOne},
      {"q/rgba32-61754.bmp", Outcome::MatchesOpaqueWithinOne},
      // The reference lays the transparent pixels over grey.
      {"q/rgba16-5551.bmp", Outcome::DecodesDiffering},
      // Red and green are swapped back only by its embedded colour profile, which is not applied.
      {"q/rgb24prof2.bmp", Outcome::DecodesDiffering},
  };
  int exact = 0;
  int close = 0;
  int refused = 0;
  int total = 0;
  for (const SuiteEntry& entry : ReadManifest()) {
    if (entry.set != "q") continue;
    SCOPED_TRACE(entry.file);
    ++total;
    Picture picture;
    const bool decoded = Decode(Corpora() / "bmpsuite" / entry.file, picture);
    const auto exception = exceptions.find(entry.file);
    if (exception == exceptions.end()) {
      ASSERT_TRUE(decoded);
      std::string why;
      EXPECT_TRUE(MatchesAnyReference(picture, entry, {}, why)) << why;
      ++exact;
      continue;
    }
    const Outcome outcome = exception->second;
    if (outcome == Outcome::Refused) {
      EXPECT_FALSE(decoded);
      ++refused;
      continue;
    }
    ASSERT_TRUE(decoded);
    if (outcome == Outcome::DecodesDiffering) continue;
    CompareOptions options;
    options.tolerance =
        (outcome == Outcome::MatchesWithinOne || outcome == Outcome::MatchesOpaqueWithinOne) ? 1 : 0;
    options.opaqueOnly = outcome == Outcome::MatchesOpaque || outcome == Outcome::MatchesOpaqueWithinOne;
    std::string why;
    EXPECT_TRUE(MatchesAnyReference(picture, entry, options, why)) << why;
    ++close;
  }
  std::cout << "[ questionable ] " << total << " files: " << exact << " match exactly, " << close
            << " match where the reference is opaque or within 1, " << refused << " refused, "
            << total - exact - close - refused << " decode with a known difference\n";
}

// The bad files fail, except those whose pixels are all there and whose only fault is a field
// that describes the file rather than lays out its pixels: they show the picture they hold (the
// suite's 1-bit or 8-bit picture), an index outside the colour table in black.
TEST(BmpSuite, BadFilesFailUnlessOnlyADescriptiveFieldIsWrong) {
  SKIP_WITHOUT_CORPORA();
  const std::map<std::string, std::string> readable = {
      {"badplanes.bmp", "html/pal1.png"},   {"baddens1.bmp", "html/pal1.png"},
      {"baddens2.bmp", "html/pal1.png"},    {"badfilesize.bmp", "html/pal1.png"},
      {"badbitssize.bmp", "html/pal1.png"}, {"pal8badindex.bmp", "html/pal8.png"},
  };
  int checked = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(Corpora() / "bmpsuite" / "b")) {
    const std::string name = file.path().filename().string();
    SCOPED_TRACE(name);
    ++checked;
    Picture picture;
    const auto read = readable.find(name);
    if (read == readable.end()) {
      EXPECT_FALSE(Decode(file.path(), picture));
      continue;
    }
    ASSERT_TRUE(Decode(file.path(), picture));
    PngImage reference;
    std::string error;
    ASSERT_TRUE(ReadPng(Corpora() / "bmpsuite" / read->second, reference, &error)) << error;
    ASSERT_EQ(picture.width(), reference.width);
    ASSERT_EQ(picture.height(), reference.height);
    size_t black = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const uint8_t* want = reference.rgba.data() + (static_cast<size_t>(y) * reference.width + x) * 4;
        const std::array<int, 3> got = RgbAt(picture, x, y);
        if (got == std::array<int, 3>{want[0], want[1], want[2]}) continue;
        ASSERT_EQ(got, (std::array<int, 3>{0, 0, 0})) << "(" << x << "," << y << ")";
        ++black;
      }
    }
    // Only the file with indices past its table has pixels the reference does not show.
    EXPECT_EQ(black > 0, name == "pal8badindex.bmp") << black << " black pixels";
  }
  EXPECT_EQ(checked, 20);
}

TEST(BmpSuite, BitmapArrayContainerIsRefused) {
  SKIP_WITHOUT_CORPORA();
  Picture picture;
  EXPECT_FALSE(Decode(Corpora() / "bmpsuite" / "x" / "ba-bm.bmp", picture));
}

// Each BMP beside a PNG of the same name matches it exactly.
void ExpectFolderMatchesPngs(const fs::path& folder, int expectedCount) {
  int checked = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
    if (file.path().extension() != ".bmp") continue;
    fs::path png = file.path();
    png.replace_extension(".png");
    if (!fs::exists(png)) continue;
    SCOPED_TRACE(file.path().filename().string());
    Picture picture;
    ASSERT_TRUE(Decode(file.path(), picture));
    PngImage reference;
    std::string error;
    ASSERT_TRUE(ReadPng(png, reference, &error)) << error;
    const Comparison comparison = Compare(picture, reference);
    EXPECT_TRUE(comparison.matches()) << comparison.differing << " pixels differ, first " << comparison.first;
    ++checked;
  }
  EXPECT_EQ(checked, expectedCount);
}

TEST(GoBmpSet, EveryFileMatchesItsPng) {
  SKIP_WITHOUT_CORPORA();
  ExpectFolderMatchesPngs(Corpora() / "golang-bmp", 9);
}

TEST(WuffsBmps, BricksAndPjwMatchTheirPngs) {
  SKIP_WITHOUT_CORPORA();
  ExpectFolderMatchesPngs(Corpora() / "wuffs", 5);
}

TEST(WuffsBmps, EmbeddedPngIsRefused) {
  SKIP_WITHOUT_CORPORA();
  Picture picture;
  EXPECT_FALSE(Decode(Corpora() / "wuffs" / "rgb24png.bmp", picture));
}

}  // namespace
}  // namespace pixmere::test
