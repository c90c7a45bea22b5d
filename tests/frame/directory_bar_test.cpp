/*
 * Drives a real CDirectoryBar over a settings store in a temporary hive and checks three things:
 * the entries of its drop-down, the directories it reports and the list it leaves in the settings.
 * The fixture makes a fresh directory, hive and store before each test function and data row, then
 * MakeBar writes the remembered directories, builds the bar and loads it. Picks made with the
 * mouse or by direct calls end up in chosen_, while Items() shows the resulting order. Because the
 * bar saves its list when it is destroyed, tests of the saved state reset bar_ first and then read
 * the store.
 */
#include "frame/directory_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "base/browse_for_folder.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

using Dirs = std::vector<std::string>;

// What the bar told the frame.
struct Chosen {
  // Kept as raw bytes rather than a QString, so a name that is not valid UTF-8 can be compared
  // exactly.
  std::string directory;
  // True for a pick from the list or the folder browser, false when SelectDirectory is called with
  // false.
  bool scanNow;
};

}  // namespace

class DirectoryBarTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void firstRunAddsOneDefault_data();
  void firstRunAddsOneDefault();
  void rememberedDirectoriesAreSeededAndShownInOrder();
  void choosingAnEntryMovesItToTheTop();
  void moreAsksTheFolderBrowser_data();
  void moreAsksTheFolderBrowser();
  void cancelledBrowserChangesNothing();
  void addKeepsTheSelectionOnItsItem();
  void oddNamesKeepTheirBytesAndMissingOnesStay();
  void destroyingSavesTheListAndLeavesLaterKeys();

 private:
  // Writes the remembered directories from index 0 upwards and clears no higher ones, so it counts
  // on the empty store that init provides.
  std::unique_ptr<CDirectoryBar> MakeBar(const Dirs& remembered);
  QStringList Items() const;
  void Pick(int index);
  // Reads the store and not the bar, so after bar_.reset() it shows what was really saved.
  std::string Mru(int i) const { return store_->GetSettingString(kGeneral, settings::DirMruName(i)); }

  // Declared in order of dependence: the hive file lies in the temporary directory, the store
  // points to the hive and the bar uses the store.
  std::unique_ptr<QTemporaryDir> temp_;
  std::unique_ptr<RegistryHive> hive_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<CDirectoryBar> bar_;
  std::vector<Chosen> chosen_;
};

// Qt Test calls this before each test function and each data row. If a check fails here, the test
// itself is not run.
void DirectoryBarTest::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
  // A home of this test's own, so the first-run choice sees only what the test makes.
  QDir(temp_->path()).mkpath("home");
  QDir(temp_->path()).mkpath("program");
  // Environment variables outlast a test, and some tests point these at directories that do not
  // exist. Setting them here each time undoes that.
  qputenv("HOME", QFile::encodeName(temp_->filePath("home")));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp_->filePath("home/.config")));
  qputenv("PIXMERE_HOME", QFile::encodeName(temp_->filePath("program")));
  std::string error;
  hive_ = RegistryHive::Open(temp_->filePath("user.hive").toStdString(), &error);
  QVERIFY2(hive_, error.c_str());
  store_ = std::make_unique<SettingsStore>(hive_.get());
  chosen_.clear();
}

// Goes from user to owner. The bar writes to the store as it is destroyed, so the store and its
// hive must still exist at that moment.
void DirectoryBarTest::cleanup() {
  bar_.reset();
  store_.reset();
  hive_.reset();
  temp_.reset();
}

std::unique_ptr<CDirectoryBar> DirectoryBarTest::MakeBar(const Dirs& remembered) {
  for (size_t i = 0; i < remembered.size(); ++i)
    store_->SetSettingString(kGeneral, settings::DirMruName(static_cast<int>(i)), remembered[i]);
  auto bar = std::make_unique<CDirectoryBar>(*store_);
  // Connected before LoadDirectories, so a report made during loading would be recorded too. The
  // tests that expect chosen_ to stay empty depend on this.
  QObject::connect(bar.get(), &CDirectoryBar::directoryChosen, [this](const std::string& d, bool scan) {
    chosen_.push_back({d, scan});
  });
  bar->LoadDirectories();
  bar->show();
  return bar;
}

// Includes the closing "More..." entry, so the expected lists end with it.
QStringList DirectoryBarTest::Items() const {
  QStringList items;
  for (int i = 0; i < bar_->comboBox()->count(); ++i) items << bar_->comboBox()->itemText(i);
  return items;
}

// The user opens the drop-down list and clicks an entry.
void DirectoryBarTest::Pick(int index) {
  QComboBox* combo = bar_->comboBox();
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  QVERIFY(view->isVisible());
  // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
  // view itself.
  const QRect item = view->visualRect(view->model()->index(index, 0));
  QVERIFY(!item.isEmpty());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
}

// The rows walk down the order of choice: the program's download folder, the named pictures
// folder, ~/Pictures, the home directory, nothing. Where two candidates exist, as in the first two
// rows, the row shows which one wins.
void DirectoryBarTest::firstRunAddsOneDefault_data() {
  QTest::addColumn<QStringList>("make");  // directories made before the bar loads
  QTest::addColumn<QString>("userDirs");  // the XDG_PICTURES_DIR line of user-dirs.dirs, or none
  QTest::addColumn<QString>("expected");  // relative to the temporary directory; "" for none

  QTest::newRow("download beside the program") << QStringList{"program/download", "home/Pictures"} << ""
                                               << "program/download";
  QTest::newRow("the pictures folder the user named")
      << QStringList{"home/Bilder", "home/Pictures"} << "XDG_PICTURES_DIR=\"$HOME/Bilder\""
      << "home/Bilder";
  QTest::newRow("a named pictures folder that is gone gives ~/Pictures")
      << QStringList{"home/Pictures"} << "XDG_PICTURES_DIR=\"$HOME/Bilder\""
      << "home/Pictures";
  QTest::newRow("then ~/Pictures") << QStringList{"home/Pictures"} << ""
                                   << "home/Pictures";
  QTest::newRow("then the home directory, never the program's") << QStringList{} << ""
                                                                << "home";
  QTest::newRow("a file named download is no directory") << QStringList{} << ""
                                                         << "home";
  QTest::newRow("nothing exists") << QStringList{} << ""
                                  << "";
}

void DirectoryBarTest::firstRunAddsOneDefault() {
  QFETCH(QStringList, make);
  QFETCH(QString, userDirs);
  QFETCH(QString, expected);
  for (const QString& dir : make) QVERIFY(QDir(temp_->path()).mkpath(dir));
  // The set-up depends on the row's tag here and again below, so a renamed row would lose its
  // preparation.
  if (QByteArray(QTest::currentDataTag()).contains("file named")) {
    QFile file(temp_->filePath("program/download"));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  if (!userDirs.isEmpty()) {
    QVERIFY(QDir(temp_->path()).mkpath("home/.config"));
    QFile file(temp_->filePath("home/.config/user-dirs.dirs"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(userDirs.toUtf8() + "\n");
  }
  if (QByteArray(QTest::currentDataTag()) == "nothing exists") {
    qputenv("PIXMERE_HOME", QFile::encodeName(temp_->filePath("gone")));
    qputenv("HOME", QFile::encodeName(temp_->filePath("gone too")));
  }

  // An empty remembered list is what makes the bar look for a default. The directories, files and
  // variables above must therefore be in place before this call.
  bar_ = MakeBar({});
  QStringList wanted;
  if (!expected.isEmpty()) wanted << temp_->filePath(expected);
  wanted << "More...";
  QCOMPARE(Items(), wanted);
  QVERIFY(!bar_->seeded());  // the first catalogue load still adds its records' directories
  QCOMPARE(bar_->comboBox()->currentIndex(), -1);
}

void DirectoryBarTest::rememberedDirectoriesAreSeededAndShownInOrder() {
  // This folder would be the first-run default. It must not appear below, because remembered
  // directories rule the default out.
  QDir(temp_->path()).mkpath("program/download");
  bar_ = MakeBar({"/news/a", "/news/b"});
  QCOMPARE(Items(), (QStringList{"/news/a", "/news/b", "More..."}));
  QVERIFY(bar_->seeded());
  QCOMPARE(bar_->windowTitle(), QString("Choose Directory"));
  QCOMPARE(bar_->objectName(), QString("DirectoryBar"));
  QCOMPARE(bar_->comboBox()->statusTip(), QString("Set the directory filter"));
  QCOMPARE(bar_->comboBox()->toolTip(), QString("Directory Filter"));
  // "More..." counts as an item, so two directories give 3. Its row, index 2, has no directory and
  // yields an empty string.
  QCOMPARE(bar_->ItemCount(), 3);
  QCOMPARE(bar_->FindDirectory("/NEWS/B"), 1);
  QCOMPARE(bar_->DirectoryAt(2), std::string());
  // The catalogue adds a record's directory only when it is new.
  bar_->AddDirectory("/News/A");
  // A new directory goes on top. "/News/A" differs from an entry only in letter case, so it
  // neither moves nor respells that entry.
  bar_->AddDirectory("/news/c");
  QCOMPARE(Items(), (QStringList{"/news/c", "/news/a", "/news/b", "More..."}));
  QVERIFY(chosen_.empty());
}

void DirectoryBarTest::choosingAnEntryMovesItToTheTop() {
  bar_ = MakeBar({"/news/a", "/news/b", "/news/c", "/news/d"});
  // Index 2 is /news/c. It moves to the front and the others keep their order: a, b, c, d becomes
  // c, a, b, d.
  Pick(2);
  QCOMPARE(Items(), (QStringList{"/news/c", "/news/a", "/news/b", "/news/d", "More..."}));
  QCOMPARE(bar_->comboBox()->currentIndex(), 0);
  QCOMPARE(chosen_.size(), size_t(1));
  QCOMPARE(chosen_[0].directory, std::string("/news/c"));
  QVERIFY(chosen_[0].scanNow);

  // Arrow keys on the closed list choose too, as they always have.
  bar_->comboBox()->setFocus();
  // The current entry is /news/c at index 0, so Down lands on /news/a at index 1, which then moves
  // to the top in its turn.
  QTest::keyClick(bar_->comboBox(), Qt::Key_Down);
  QCOMPARE(Items(), (QStringList{"/news/a", "/news/c", "/news/b", "/news/d", "More..."}));
  QCOMPARE(chosen_.back().directory, std::string("/news/a"));
}

void DirectoryBarTest::moreAsksTheFolderBrowser_data() {
  QTest::addColumn<int>("remembered");
  QTest::addColumn<QString>("browsedTo");
  QTest::addColumn<QStringList>("expected");  // the first items afterwards
  QTest::addColumn<int>("count");

  QTest::newRow("new folder") << 3 << "/pics/new" << QStringList{"/pics/new", "/pics/0", "/pics/1", "/pics/2"}
                              << 5;
  // The match ignores letter case, so /pics/2 is replaced by the new spelling at the top and the
  // count stays at 3 directories plus "More...".
  QTest::newRow("listed in other letter case")
      << 3 << "/PICS/2" << QStringList{"/PICS/2", "/pics/0", "/pics/1"} << 4;
  // Ten directories are the limit: /pics/new comes in, /pics/9 falls out, and with "More..." the
  // count is 11.
  QTest::newRow("eleventh folder drops the tenth")
      << 10 << "/pics/new" << QStringList{"/pics/new", "/pics/0", "/pics/1", "/pics/2", "/pics/3",
                                          "/pics/4",   "/pics/5", "/pics/6", "/pics/7", "/pics/8"}
      << 11;
  QTest::newRow("empty list") << 0 << "/pics/first" << QStringList{"/pics/first"} << 2;
}

void DirectoryBarTest::moreAsksTheFolderBrowser() {
  QFETCH(int, remembered);
  QFETCH(QString, browsedTo);
  QFETCH(QStringList, expected);
  QFETCH(int, count);
  // No first-run default: neither the program's download folder nor a home exists.
  qputenv("PIXMERE_HOME", QFile::encodeName(temp_->filePath("gone")));
  qputenv("HOME", QFile::encodeName(temp_->filePath("gone too")));
  Dirs dirs;
  for (int i = 0; i < remembered; ++i) dirs.push_back("/pics/" + std::to_string(i));
  bar_ = MakeBar(dirs);

  QString title;
  std::string start;
  ScopedFolderPicker picker([&](QWidget* owner, const QString& t, const std::string& s) {
    // The lambda returns a value, so the plain return inside QVERIFY would not compile here. A
    // wrong owner is logged instead.
    if (owner != bar_.get()) qWarning("the browser is not owned by the bar");
    title = t;
    start = s;
    return std::optional<std::string>(browsedTo.toStdString());
  });
  Pick(bar_->ItemCount() - 1);

  QCOMPARE(title, QString("Directory to open"));
  // Nothing has been picked yet, so the browser starts at the top entry, or at an empty path when
  // the list is empty.
  QCOMPARE(start, remembered ? std::string("/pics/0") : std::string());
  QCOMPARE(Items().mid(0, expected.size()), expected);
  QCOMPARE(bar_->ItemCount(), count);
  QCOMPARE(Items().last(), QString("More..."));
  QCOMPARE(bar_->comboBox()->currentIndex(), 0);
  QCOMPARE(chosen_.size(), size_t(1));
  QCOMPARE(chosen_[0].directory, browsedTo.toStdString());
  QVERIFY(chosen_[0].scanNow);
}

void DirectoryBarTest::cancelledBrowserChangesNothing() {
  bar_ = MakeBar({"/news/a", "/news/b"});
  // Leaves /news/b selected at index 0, which gives the cancelled browser a selection to preserve.
  Pick(1);
  chosen_.clear();
  int asked = 0;
  ScopedFolderPicker picker([&](QWidget*, const QString&, const std::string&) {
    ++asked;
    // An empty optional means that the user cancelled.
    return std::optional<std::string>();
  });
  bar_->ChooseDirectory();  // the Choose Directory command
  Pick(2);                  // and "More..." in the list
  QCOMPARE(asked, 2);
  QCOMPARE(Items(), (QStringList{"/news/b", "/news/a", "More..."}));
  QCOMPARE(bar_->comboBox()->currentText(), QString("/news/b"));
  QVERIFY(chosen_.empty());
}

void DirectoryBarTest::addKeepsTheSelectionOnItsItem() {
  Dirs ten;
  for (int i = 0; i < 10; ++i) ten.push_back("/pics/" + std::to_string(i));
  bar_ = MakeBar(ten);
  // The chosen entry moves to the top: 4, 0, 1, 2, 3, 5 to 9. Adding /pics/new then pushes it to
  // index 1 and drops /pics/9.
  bar_->SelectDirectory(4, false);  // the picture list's start-up choice, without a scan
  QCOMPARE(chosen_.back().directory, std::string("/pics/4"));
  QVERIFY(!chosen_.back().scanNow);
  bar_->AddDirectory("/pics/new");
  QCOMPARE(bar_->comboBox()->currentText(), QString("/pics/4"));
  QCOMPARE(bar_->comboBox()->currentIndex(), 1);
  QCOMPARE(bar_->ItemCount(), 11);
  // The one report came from SelectDirectory. Adding a directory moves the selected index but must
  // not count as a choice.
  QCOMPARE(chosen_.size(), size_t(1));
}

void DirectoryBarTest::oddNamesKeepTheirBytesAndMissingOnesStay() {
  const std::string latin1 = "/news/caf\xe9";
  const std::string newline = "/news/two\nlines";
  const std::string missing = temp_->filePath("unplugged/disk").toStdString();
  bar_ = MakeBar({latin1, newline, missing});
  const QStringList items = Items();
  QCOMPARE(items.size(), 4);
  QCOMPARE(items[0], QString::fromUtf8("/news/caf\xef\xbf\xbd"));       // shown with a replacement character
  QCOMPARE(items[1], QString::fromUtf8("/news/two\xef\xbf\xbdlines"));  // one line
  QCOMPARE(items[2], QString::fromStdString(missing));

  // The shown text has lost the original bytes, so the report must come from the stored name. The
  // list goes from latin1, newline, missing to newline, latin1, missing, and after the second pick
  // to missing, newline, latin1.
  Pick(1);
  QCOMPARE(chosen_.back().directory, newline);
  Pick(2);
  QCOMPARE(chosen_.back().directory, missing);
  QCOMPARE(bar_->FindDirectory(latin1), 2);
  bar_.reset();
  QCOMPARE(Mru(0), missing);
  QCOMPARE(Mru(1), newline);
  QCOMPARE(Mru(2), latin1);
}

void DirectoryBarTest::destroyingSavesTheListAndLeavesLaterKeys() {
  bar_ = MakeBar({"/news/a", "/news/b", "/news/c"});
  ScopedFolderPicker picker(
      [](QWidget*, const QString&, const std::string&) { return std::optional<std::string>("/news/d"); });
  bar_->ChooseDirectory();
  // Left from an older run with more directories, or written by hand meanwhile.
  for (int i = 4; i < 10; ++i) store_->SetSettingString(kGeneral, settings::DirMruName(i), "/old");
  // The bar holds d, a, b, c and so writes indexes 0 to 3. The values at 4 to 9 must survive.
  bar_.reset();
  QCOMPARE(Mru(0), std::string("/news/d"));
  QCOMPARE(Mru(1), std::string("/news/a"));
  QCOMPARE(Mru(3), std::string("/news/c"));
  for (int i = 4; i < 10; ++i) QCOMPARE(Mru(i), std::string("/old"));

  // A bar that never held a directory writes nothing.
  store_->SetSettingString(kGeneral, settings::DirMruName(0), "");
  qputenv("PIXMERE_HOME", QFile::encodeName(temp_->filePath("gone")));
  // LoadDirectories is not called, so the bar holds no directory when it is destroyed.
  auto empty = std::make_unique<CDirectoryBar>(*store_);
  empty.reset();
  QCOMPARE(Mru(1), std::string("/news/a"));
}

}  // namespace pixmere

// Supplies main with a QApplication. The moc include below is needed because a class with Q_OBJECT
// is defined in this source file.
QTEST_MAIN(pixmere::DirectoryBarTest)
#include "directory_bar_test.moc"
