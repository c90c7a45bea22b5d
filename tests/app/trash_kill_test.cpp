// The browser killed (SIGKILL) at moments of a delete to the Trash and of its Undo: every picture
// is afterwards in exactly one place, its folder or the Trash, whole; never in neither, never
// twice, never half copied. The built programs run in a home of their own.

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <map>

#include "program_home.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

using namespace pixmere;
using test::ProgramHome;
using test::WaitForLine;

namespace {

constexpr int kPictures = 1500;

QByteArray Content(int i) {
  // Each picture's bytes are its own, so that a copy of one is never taken for another.
  return QByteArray("picture ") + QByteArray::number(i) + QByteArray(4096, char('a' + i % 26));
}

// How many whole files of each content lie in the folder (not below it); a file that is no
// picture's whole content counts under the empty key.
void CountContents(const QString& folder, std::map<QByteArray, int>& seen) {
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    ++seen[bytes.startsWith("picture ") ? bytes : QByteArray()];
  }
}

void Send(const ProgramHome& home, const char* line) {
  auto link = home.Start({QString::fromLatin1(line)}, QStringLiteral("pixmere-link"));
  link->waitForFinished(test::kProcessTimeoutMs);
}

}  // namespace

class TrashKillTest : public QObject {
  Q_OBJECT

 private slots:
  void aKilledDeleteOrUndoLeavesEveryPictureInExactlyOnePlace_data() {
    QTest::addColumn<bool>("undo");
    QTest::addColumn<int>("delayMs");
    for (const int delay : {0, 20, 60, 150})
      QTest::newRow(qPrintable(QStringLiteral("delete, killed after %1 ms").arg(delay))) << false << delay;
    for (const int delay : {0, 20, 60})
      QTest::newRow(qPrintable(QStringLiteral("undo, killed after %1 ms").arg(delay))) << true << delay;
  }
  void aKilledDeleteOrUndoLeavesEveryPictureInExactlyOnePlace() {
    QFETCH(bool, undo);
    QFETCH(int, delayMs);
    ProgramHome home;
    const QString downloads = home.Path("home") + QStringLiteral("/downloads");
    QDir().mkpath(downloads);
    for (int i = 0; i < kPictures; ++i) {
      QFile file(downloads + QStringLiteral("/p%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(Content(i));
    }
    {
      QDir().mkpath(home.Path("config") + QStringLiteral("/Zembrant"));
      auto hive = RegistryHive::Open(home.HivePath().toStdString(), nullptr);
      QVERIFY(hive);
      SettingsStore settings(hive.get());
      settings.Set(settings::kLastDirectory, downloads.toStdString());
      settings.SetSettingString(kGeneral, settings::DirMruName(0), downloads.toStdString());
      settings.Set(settings::kAskBeforeDelete, 0);
    }
    QProcessEnvironment env = home.Environment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("pixmere.timing.debug=true"));
    auto browser = home.Start({}, QStringLiteral("pixmere"), &env);
    const QByteArray filled = " files=" + QByteArray::number(kPictures);
    QByteArray line;
    while (WaitForLine(*browser, "list-filled", QProcess::StandardError, &line) && !line.endsWith(filled)) {
    }
    QVERIFY2(line.endsWith(filled), line.constData());
    Send(home, "32804");
    Send(home, "32781");
    if (undo) {
      QVERIFY(WaitForLine(*browser, "trashed", QProcess::StandardError));
      Send(home, "32850");
    }
    QThread::msleep(static_cast<unsigned long>(delayMs));
    browser->kill();
    QVERIFY(browser->waitForFinished(test::kProcessTimeoutMs));

    std::map<QByteArray, int> seen;
    CountContents(downloads, seen);
    const int inFolder = int(seen.size());
    CountContents(home.Path("data") + QStringLiteral("/Trash/files"), seen);
    // Where the kill fell, for whoever reads the log.
    qInfo("%d pictures in their folder, %d in the Trash", inFolder, int(seen.size()) - inFolder);
    QCOMPARE(seen.count(QByteArray()), size_t(0));                   // nothing half copied or foreign
    QCOMPARE(int(seen.size()), kPictures);                           // none in neither place
    for (const auto& [content, copies] : seen) QCOMPARE(copies, 1);  // none in both
  }
};

QTEST_GUILESS_MAIN(TrashKillTest)
#include "trash_kill_test.moc"
