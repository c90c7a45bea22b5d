#pragma once

// The built programs run as a user runs them, in a home of their own made for each test: the
// browser, its command lines and the sample newsreader, their output read with bounded waits.

#include <signal.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace pixmere::test {

inline constexpr int kProcessTimeoutMs = 20000;

class ProgramHome {
 public:
  ProgramHome() : root_(QDir::tempPath() + QStringLiteral("/pixmere-run-XXXXXX")) {
    for (const char* dir : {"home", "program", "config", "data", "state", "runtime", "tmp"})
      QDir(root_.path()).mkpath(dir);
    ::chmod(Path("runtime").toLocal8Bit().constData(), 0700);
  }

  QString Path(const char* part) const { return root_.path() + QLatin1Char('/') + QLatin1String(part); }
  std::string ProgramFile(const char* name) const {
    return (Path("program") + QLatin1Char('/') + name).toStdString();
  }
  QString HivePath() const { return Path("config") + QStringLiteral("/Zembrant/user.hive"); }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), Path("home"));
    env.insert(QStringLiteral("PIXMERE_HOME"), Path("program") + QLatin1Char('/'));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), Path("state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
    env.insert(QStringLiteral("TMPDIR"), Path("tmp"));
    // Offscreen unless a run under a real window system asks for its own (tests/app/under_weston.sh).
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               qEnvironmentVariable("PIXMERE_TEST_PLATFORM", QStringLiteral("offscreen")));
    env.insert(QStringLiteral("PIXMERE_REPORT_READY"), QStringLiteral("1"));
    return env;
  }

  // One of the built programs (the browser unless named), started in this home.
  std::unique_ptr<QProcess> Start(const QStringList& arguments = {},
                                  const QString& program = QStringLiteral("pixmere"),
                                  const QProcessEnvironment* env = nullptr) const {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env ? *env : Environment());
    process->setWorkingDirectory(Path("home"));
    process->setProgram(QStringLiteral(PIXMERE_BINARY_DIR "/") + program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start();
    process->waitForStarted(kProcessTimeoutMs);
    return process;
  }

  // Every file of the home (sockets aside) with its size, time and contents.
  std::map<QString, QByteArray> Snapshot() const {
    std::map<QString, QByteArray> files;
    QDirIterator it(root_.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QFileInfo info = it.fileInfo();
      QFile file(path);
      QByteArray digest =
          QByteArray::number(info.size()) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
      if (file.open(QIODevice::ReadOnly))
        digest += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
      files[path] = digest;
    }
    return files;
  }

 private:
  QTemporaryDir root_;
};

// Reads the channel until a line holding text comes (true; the line in *found), or the process
// ends or the time runs out (false). Lines read on the way are gone.
inline bool WaitForLine(QProcess& process, const QByteArray& text, QProcess::ProcessChannel channel,
                        QByteArray* found = nullptr, int timeoutMs = kProcessTimeoutMs) {
  process.setReadChannel(channel);
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    while (process.canReadLine()) {
      const QByteArray line = process.readLine();
      if (line.contains(text)) {
        if (found) *found = line.trimmed();
        return true;
      }
    }
    if (process.state() != QProcess::Running) return false;
    process.waitForReadyRead(int(deadline.remainingTime()));
  }
  return false;
}

// The browser's output: "ready", "raise" (PIXMERE_REPORT_READY).
inline bool WaitForLine(QProcess& process, const QByteArray& prefix) {
  return WaitForLine(process, prefix, QProcess::StandardOutput);
}

inline bool EndWith(QProcess& process, int signalNumber) {
  ::kill(pid_t(process.processId()), signalNumber);
  return process.waitForFinished(kProcessTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

}  // namespace pixmere::test
