/*
 * Builds the catalogue text and the matching directory from one seeded generator and one running
 * serial number. Each record is drawn by Maker, appended to a buffer and written out in large
 * pieces; the uncatalogued files follow once the catalogue is closed. All draws share one random
 * state, so adding, removing or reordering a draw changes everything generated after it.
 */
#include "catalogue_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <vector>

#include "catalogue/image_entry.h"
#include "catalogue/line_format.h"

namespace pixmere::bench {
namespace {

const char* const kWords[] = {"Re:",    "Fwd:",    "landscape", "mountains", "sunset",  "beach",    "Kodak",
                              "scan",   "part",    "of",        "the",       "new",     "series",   "old",
                              "castle", "harbour", "train",     "station",   "at",      "night",    "winter",
                              "autumn", "forest",  "lake",      "city",      "skyline", "portrait", "studio",
                              "macro",  "flowers", "garden",    "bridge"};
const char* const kGroups[] = {"alt.binaries.pictures",
                               "alt.binaries.pictures.nature",
                               "alt.binaries.pictures.landscapes",
                               "alt.binaries.pictures.vehicles",
                               "alt.binaries.pictures.rail",
                               "alt.binaries.pictures.aviation",
                               "alt.binaries.pictures.astro",
                               "alt.binaries.pictures.architecture",
                               "alt.binaries.pictures.animals",
                               "alt.binaries.pictures.art.scans"};
// Repeats weight the draw: ".jpg" comes up about three times in seven, the others once each.
const char* const kExtensions[] = {".jpg", ".jpg", ".jpg", ".JPG", ".gif", ".jpeg", ".bmp"};

class Maker {
 public:
  explicit Maker(uint32_t seed) : random_(seed) {}

  // Gives 0 to count - 1; count must be above zero, as it is the divisor.
  int Pick(int count) { return static_cast<int>(random_() % static_cast<uint32_t>(count)); }

  // The serial keeps names distinct whatever is drawn; serial 42 gives a name such as
  // IMG_0000042_1a2f.jpg.
  std::string FileName(int serial) {
    char name[64];
    std::snprintf(name, sizeof name, "IMG_%07d_%04x%s", serial, Pick(65536),
                  kExtensions[Pick(std::size(kExtensions))]);
    return name;
  }

  std::string Subject(const std::string& fileName) {
    const size_t target = 40 + static_cast<size_t>(Pick(41));
    std::string subject;
    // The longest word with its separator takes 11 characters, so the loop ends 2 to 12 short of
    // the target. The quoted name start adds 10, and the resize then pads or cuts: for a target of
    // 40, 28 to 38 characters become 38 to 48, then exactly 40. A cut can take the closing quote.
    while (subject.size() + 12 < target) {
      subject += kWords[Pick(std::size(kWords))];
      subject += Pick(12) == 0 ? ", " : " ";  // some commas, escaped in the file
    }
    subject += "\"" + fileName.substr(0, 8) + "\"";
    subject.resize(target, ' ');
    return subject;
  }

  ImageEntry Entry(const std::string& directory, const std::string& group, int serial) {
    ImageEntry e;
    e.path = directory + "/" + FileName(serial);
    // Cuts the directory and its slash off again, so the subject quotes the very name drawn for
    // the path.
    e.subject = Subject(e.path.substr(directory.size() + 1));
    e.newsgroup = group;
    e.size = 20000 + Pick(2000000);
    e.decodeTime = 1100000000 + Pick(600000000);
    e.isProtected = Pick(50) == 0;
    return e;
  }

 private:
  std::mt19937 random_;
};

// A write may take only part of the data, so the loop goes on from where it stopped. Empty data
// succeeds without a write.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// programDirectory must exist and end in a slash, because the file name is appended directly;
// directory is given without one.
bool MakeCatalogueData(const CatalogueDataSize& wanted, const std::string& programDirectory,
                       const std::string& directory) {
  Maker maker(wanted.seed);
  ::mkdir(directory.c_str(), 0755);
  const std::string catalogue = programDirectory + "images.txt";
  const int fd = ::open(catalogue.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;

  std::string buffer;
  bool ok = true;
  // Writes once the buffer passes 4 MiB, or at once when forced. After a failed write nothing more
  // is written, but the buffer is still emptied, so it cannot grow with the number of lines.
  auto flush = [&](bool force) {
    if (force || buffer.size() > (size_t{1} << 22)) {
      ok = ok && WriteAll(fd, buffer);
      buffer.clear();
    }
  };
  // The scanned directory's catalogued files (known) and gone files come first, as a newsreader
  // that has been filling it for a while would have them, interleaved with other directories.
  int serial = 0;
  const int inDirectory = wanted.knownFiles + wanted.missingFiles;
  for (int line = 0; line < wanted.lines; ++line) {
    ImageEntry e;
    if (line % 10 == 0 && line / 10 < inDirectory) {
      e = maker.Entry(directory, "alt.binaries.pictures.nature", serial++);
      if (line / 10 < wanted.knownFiles) {
        const int file = ::open(e.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0) return ::close(fd), false;
        ::close(file);
      }
    } else {
      const char* group = kGroups[maker.Pick(std::size(kGroups))];
      const std::string dir =
          std::string("/home/reader/News/") + group + "/" + std::to_string(2000 + maker.Pick(25));
      e = maker.Entry(dir, group, serial++);
    }
    AppendRecordLine(buffer, e);
    flush(false);
  }
  flush(true);
  // The close stands first so that it runs even after a failed write, and its own failure counts
  // too.
  ok = ::close(fd) == 0 && ok;

  // The files of the directory that the catalogue does not know.
  for (int i = wanted.knownFiles; i < wanted.directoryFiles && ok; ++i) {
    const std::string path = directory + "/" + maker.FileName(serial++);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok = file >= 0 && WriteAll(file, "x");
    if (file >= 0) ::close(file);
  }
  return ok;
}

}  // namespace pixmere::bench
