// The duplicate search's window driven for real: opened from the Pixmere menu's command it
// searches the directory shown, groups copies and resized reposts with what the catalogue knows
// of them, ticks the smaller copies and deletes them as the list does (protected ones stay);
// the whole catalogue on request; the cache that spares a second search its hashing and is
// rebuilt when damaged; pictures that vanish before they are hashed.

#include "list/duplicates_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "commands/command_ids.h"
#include "list_test_support.h"
#include "pictures/hash_cache.h"

using namespace pixmere;
using pixmere::test::Confirmation;
using pixmere::test::ListHome;
using pixmere::test::ModalAnswers;

namespace {

// A picture with a pattern of its own (kind), drawn at any size the same way.
void WritePattern(const std::string& path, int kind, int width, int height) {
  Picture picture(Picture::Format::Jpeg, width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      double value = 0;
      switch (kind) {
        // Soft blobs over a slope, placed by the kind: a picture's spread of frequencies, which
        // plain waves or gradients lack.
        case 0:
        case 1: {
          value = 0.3 * (kind ? v : u);
          for (int b = 0; b < 6; ++b) {
            const double bx = std::fmod(0.37 * (b + 1) * (kind + 1.3), 1.0);
            const double by = std::fmod(0.61 * (b + 2) * (kind + 0.7), 1.0);
            const double r = 0.08 + 0.04 * ((b + kind) % 4);
            const double d = ((u - bx) * (u - bx) + (v - by) * (v - by)) / (r * r);
            value += (b % 2 ? 0.5 : -0.3) * std::exp(-d);
          }
          value = std::clamp(value + 0.3, 0.0, 1.0);
          break;
        }
        case 2:
          value = (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) < 0.08 ? 1 : 0;
          break;
        default:
          value = (static_cast<int>(u * 4) + static_cast<int>(v * 3)) % 2;
          break;
      }
      uint8_t* p = picture.row(y) + x * 3;
      p[0] = p[1] = p[2] = static_cast<uint8_t>(value * 255);
    }
  QVERIFY(picture.SaveToFile(path) == 0);
}

std::string Line(const std::string& path, const std::string& subject, const std::string& group,
                 int protect = 0) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return path + "," + subject + "," + group + "," + std::to_string(st.st_size) + ",915148800," +
         std::to_string(protect);
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The groups as names, in their order.
QList<QStringList> Names(CDuplicatesWindow* window) {
  QList<QStringList> groups;
  for (const auto& group : window->Groups()) {
    QStringList names;
    for (const std::string& path : group) names << QString::fromStdString(NameOf(path));
    groups << names;
  }
  return groups;
}

class TimingLines {
 public:
  TimingLines() {
    QLoggingCategory::setFilterRules(QStringLiteral("pixmere.timing.debug=true"));
    lines_().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
      if (QString::fromLatin1(context.category) == QStringLiteral("pixmere.timing")) lines_() << text;
    });
  }
  ~TimingLines() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  QStringList Of(const QString& event) const {
    QStringList found;
    for (const QString& line : lines_())
      if (line.startsWith(event + " ")) found << line.section(u' ', 3);
    return found;
  }

 private:
  static QStringList& lines_() {
    static QStringList lines;
    return lines;
  }
  QtMessageHandler previous_;
};

void Press(CDuplicatesWindow* window, const char* text) {
  for (QPushButton* button : window->findChildren<QPushButton*>())
    if (button->text() == QLatin1String(text)) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  QFAIL(text);
}

// The window the command opened, once its search has ended.
CDuplicatesWindow* OpenSearch(ListHome& home) {
  home.Run(cmd::kFindDuplicates);
  auto* window = home.list().findChild<CDuplicatesWindow*>();
  if (!window) return nullptr;
  if (!QTest::qWaitFor([window] { return !window->searching(); }, 30000)) return nullptr;
  return window;
}

}  // namespace

class DuplicatesWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  void theDirectoryIsSearchedAndTheSmallerCopiesDeleted() {
    ListHome home;
    std::filesystem::remove_all(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash");
    WritePattern(home / "big.jpg", 2, 320, 240);
    WritePattern(home / "small.jpg", 2, 160, 120);
    ::link((home / "big.jpg").c_str(), (home / "copy.jpg").c_str());
    WritePattern(home / "other.jpg", 3, 320, 240);
    home.WriteCatalogue({Line(home / "big.jpg", "Moon (1/1)", "alt.binaries.pictures.space"),
                         Line(home / "small.jpg", "Moon again", "alt.binaries.pictures.astro"),
                         Line(home / "copy.jpg", "Moon repost", "alt.binaries.pictures.space", 1),
                         Line(home / "other.jpg", "Tiles", "alt.binaries.pictures.art")});
    home.settings().Set(settings::kSortColumn, 0);
    home.Start();
    // The Pixmere menu offers it, and Mark All as Seen, below the Refresh.
    QStringList pixmere;
    for (QAction* item : home.frame().menuBar()->actions().at(0)->menu()->actions()) pixmere << item->text();
    QCOMPARE(pixmere.mid(0, 3),
             (QStringList{"&Refresh Image List\tF5", "Find &Duplicates...", "&Mark All as Seen"}));
    QVERIFY(home.Enabled(cmd::kFindDuplicates));
    TimingLines timing;
    CDuplicatesWindow* window = OpenSearch(home);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->strictness()->value(), 6);
    // The same pixels first (the copy ties with the original), the half-size repost last.
    const QList<QStringList> groups = Names(window);
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups[0].size(), 3);
    QCOMPARE(groups[0].last(), QStringLiteral("small.jpg"));
    QCOMPARE(timing.Of("duplicates-done"), QStringList{"hashed=4 groups=1 pictures=3"});

    // The strictest setting still groups the exact copy; back at the default all three again.
    window->strictness()->setValue(10);
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 30000);
    QVERIFY(Names(window).size() == 1 && Names(window)[0].contains("copy.jpg") &&
            Names(window)[0].contains("big.jpg"));
    window->strictness()->setValue(7);
    window->strictness()->setValue(6);  // changed again while the groups are made
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 30000);
    QCOMPARE(Names(window), groups);

    // Each picture with its sizes and what the newsreader said of it.
    const QTreeWidgetItem* small = window->tree()->topLevelItem(0)->child(2);
    QCOMPARE(small->text(1), QStringLiteral("160 x 120"));
    struct stat st {};
    ::stat((home / "small.jpg").c_str(), &st);
    QCOMPARE(small->text(2), QString::number(st.st_size));
    QCOMPARE(small->text(3), QStringLiteral("alt.binaries.pictures.astro"));
    QCOMPARE(small->text(4), QStringLiteral("Moon again"));
    QCOMPARE(small->text(5), QStringLiteral("1/1/1999"));

    // All but the largest ticked; the protected copy survives the delete.
    Press(window, "Select Smaller Copies");
    const QTreeWidgetItem* top = window->tree()->topLevelItem(0);
    QCOMPARE(top->child(0)->checkState(0), Qt::Unchecked);
    QCOMPARE(top->child(1)->checkState(0), Qt::Checked);
    QCOMPARE(top->child(2)->checkState(0), Qt::Checked);
    {
      ModalAnswers answers;
      answers.Then(Confirmation(CConfirmDlg::kYes));
      Press(window, "Delete Selected");
      QVERIFY(answers.done());
    }
    QVERIFY(!Exists(home / "small.jpg"));
    // To the Trash, as the list deletes with "Use Trash" on.
    QVERIFY(Exists(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/small.jpg"));
    QVERIFY(Exists(home / "big.jpg") && Exists(home / "copy.jpg"));
    QCOMPARE(home.Labels(), (QStringList{"big.jpg", "copy.jpg", "other.jpg"}));
    QCOMPARE(Names(window).size(), 1);
    QCOMPARE(Names(window)[0].size(), 2);
    // Taken back as any delete to the Trash.
    QVERIFY(home.Run(cmd::kUndo));
    QVERIFY(Exists(home / "small.jpg"));
    QCOMPARE(home.Labels(), (QStringList{"big.jpg", "copy.jpg", "other.jpg", "small.jpg"}));

    // The fingerprints are the program directory's, never the catalogue's.
    QVERIFY(Exists(home.programDirectory() + HashCache::kFileName));
    home.Run(cmd::kRefresh);
    QVERIFY(home.CatalogueText().find("hashes") == std::string::npos);
    QVERIFY(home.RowOf("hashes.txt") < 0);
  }

  void theWholeCatalogueOnRequestAndTheCacheTheSecondTime() {
    ListHome home;
    WritePattern(home / "a.jpg", 0, 200, 150);
    WritePattern(home / "b.jpg", 1, 200, 150);
    const std::string elsewhere = home / "elsewhere";
    ::mkdir(elsewhere.c_str(), 0700);
    WritePattern(elsewhere + "/a-again.jpg", 0, 100, 75);
    home.WriteCatalogue({Line(home / "a.jpg", "A", "alt.a"), Line(home / "b.jpg", "B", "alt.b"),
                         Line(elsewhere + "/a-again.jpg", "A", "alt.a")});
    home.Start();
    TimingLines timing;
    CDuplicatesWindow* window = OpenSearch(home);
    QVERIFY(window);
    QVERIFY(Names(window).isEmpty());
    QVERIFY(window->note()->text().startsWith("0 group(s)"));

    QTest::mouseClick(window->wholeCatalogueButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->searching(), 30000);
    QCOMPARE(Names(window), (QList<QStringList>{{"a.jpg", "a-again.jpg"}}));
    // Only the picture the first search had not seen was hashed.
    QCOMPARE(timing.Of("duplicates-done"),
             (QStringList{"hashed=2 groups=0 pictures=0", "hashed=1 groups=1 pictures=2"}));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A second search hashes nothing; a damaged cache is rebuilt.
    window = OpenSearch(home);
    QVERIFY(window);
    QCOMPARE(timing.Of("duplicates-done").last(), QStringLiteral("hashed=0 groups=0 pictures=0"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testing::WriteFile(home.programDirectory() + HashCache::kFileName, "\x01\x02 broken\n garbage 12 13\n");
    window = OpenSearch(home);
    QVERIFY(window);
    QCOMPARE(timing.Of("duplicates-done").last(), QStringLiteral("hashed=2 groups=0 pictures=0"));
    HashCache cache;
    QVERIFY(cache.Load(home.programDirectory() + HashCache::kFileName));
    // What only the whole catalogue's search had hashed went with the damaged file.
    QCOMPARE(cache.size(), size_t{2});
  }

  void picturesThatVanishBeforeTheyAreHashedAreSkippedAndSaid() {
    ListHome home;
    WritePattern(home / "a.jpg", 0, 120, 90);
    WritePattern(home / "a2.jpg", 0, 60, 45);
    WritePattern(home / "gone.jpg", 1, 120, 90);
    home.Start();
    QCOMPARE(home.Labels().size(), 3);
    ::unlink((home / "gone.jpg").c_str());
    CDuplicatesWindow* window = OpenSearch(home);
    QVERIFY(window);
    QCOMPARE(Names(window).size(), 1);
    QVERIFY2(window->note()->text().contains("1 picture(s) vanished during the search and were skipped"),
             qPrintable(window->note()->text()));
    // A second command brings the same window forward.
    home.Run(cmd::kFindDuplicates);
    QCOMPARE(home.list().findChildren<CDuplicatesWindow*>().size(), 1);
  }
};

QTEST_MAIN(DuplicatesWindowTest)
#include "duplicates_window_test.moc"
