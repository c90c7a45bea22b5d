/*
 * Drives BrowseForFolder through the real file dialog and checks the title, the directory it opens
 * at and what becomes of the caller's path. The call does not return until the dialog is closed,
 * so each test first queues an answer on a zero timer. That answer runs inside the dialog's loop,
 * records what it sees in the members, and then cancels or accepts. The test reads the members
 * once the call is back.
 */
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <string>

#include "base/browse_for_folder.h"
#include "resources/string_table.h"

// The folder browser itself, answered through the real dialog.
namespace pixmere {

class FolderBrowserTest : public QObject {
  Q_OBJECT

 private slots:
  void opensAtTheDirectoryOrItsNearestParent_data();
  void opensAtTheDirectoryOrItsNearestParent();
  void choosingReplacesThePath();

 private:
  // Answers the next folder browser: records how it opened, then picks target or cancels ("").
  void Answer(const QString& target);

  QString title_;
  QString openedAt_;
  bool directoriesOnly_ = false;
};

void FolderBrowserTest::Answer(const QString& target) {
  // Cleared first, so that if no file dialog appears the comparisons fail instead of matching what
  // an earlier call recorded.
  title_.clear();
  openedAt_.clear();
  QTimer::singleShot(0, this, [this, target] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    title_ = dialog->windowTitle();
    openedAt_ = dialog->directory().absolutePath();
    directoriesOnly_ =
        dialog->fileMode() == QFileDialog::Directory && dialog->testOption(QFileDialog::ShowDirsOnly);
    if (target.isEmpty()) {
      dialog->reject();
    } else {
      dialog->setDirectory(target);
      // accept is protected in QFileDialog but public in QDialog; being virtual, it still runs the
      // file dialog's own version.
      static_cast<QDialog*>(dialog)->accept();  // as the Choose button does
    }
  });
}

void FolderBrowserTest::opensAtTheDirectoryOrItsNearestParent_data() {
  QTest::addColumn<QString>("start");  // relative to the temporary directory
  QTest::addColumn<QString>("opensAt");
  QTest::newRow("existing") << "news/pics"
                            << "news/pics";
  // Only news/pics is created, so two levels are missing here and the browser has to climb from
  // deeper past gone to news.
  QTest::newRow("unplugged disk") << "news/gone/deeper"
                                  << "news";
}

void FolderBrowserTest::opensAtTheDirectoryOrItsNearestParent() {
  QFETCH(QString, start);
  QFETCH(QString, opensAt);
  QTemporaryDir temp;
  QVERIFY(QDir(temp.path()).mkpath("news/pics"));
  std::string path = QFile::encodeName(temp.filePath(start)).toStdString();
  const std::string before = path;
  Answer("");
  QVERIFY(!BrowseForFolder(nullptr, path, kStrDirectoryToOpen));
  QCOMPARE(title_, QString("Directory to open"));
  QVERIFY(directoriesOnly_);
  QCOMPARE(openedAt_, temp.filePath(opensAt));
  QCOMPARE(path, before);  // a cancel leaves the path alone
}

void FolderBrowserTest::choosingReplacesThePath() {
  QTemporaryDir temp;
  // The space and the non-ASCII letter check that the name survives the conversion between bytes
  // and QString.
  const QString target = temp.filePath(QString::fromUtf8("Bilder \xc3\xa4"));
  QVERIFY(QDir().mkpath(target));
  std::string path = QFile::encodeName(temp.path()).toStdString();
  Answer(target);
  QVERIFY(BrowseForFolder(nullptr, path, kStrDirectoryToMoveTo));
  QCOMPARE(title_, QString("Directory to move images to"));
  QCOMPARE(path, QFile::encodeName(target).toStdString());
}

}  // namespace pixmere

QTEST_MAIN(pixmere::FolderBrowserTest)
#include "directory_bar_browser_test.moc"
