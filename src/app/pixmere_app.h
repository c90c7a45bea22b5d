#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "commands/command_target.h"

namespace pixmere {

class CMainFrame;
class CNewsreaderLink;
class IdleDriver;
class LinkListener;
class DecodeAhead;
class RegistryHive;
class SettingsStore;
class SingleInstance;
class SocketCommandQueue;
class TerminationSignals;

// The application: brings up the settings and the main window in their order, listens on the
// browser's socket for the newsreader and for later starts, starts the prefetch worker last and
// stops it first, records the build that ran, and answers About and Exit. Made by main() after the
// single-instance check, for the whole run; GUI thread only.
class CPixmereApp : public QObject, public CommandTarget {
  Q_OBJECT

 public:
  // instance: this process's claim on the browser's socket, or null to run without. A claim that
  // failed is told in the status bar.
  // showOpenedPicture: the program was started to show a picture opened from the desktop, which
  // waits in view.txt; it is shown after the first Refresh even with "No Auto Display" on.
  explicit CPixmereApp(SingleInstance* instance, bool showOpenedPicture = false);
  ~CPixmereApp() override;

  // Start-up; false ends the process.
  bool InitInstance();
  // Shutdown after the event loop: destroys the main window, stops the worker, stores "Build",
  // destroys the settings. Returns exitCode.
  int ExitInstance(int exitCode);

  SettingsStore* settings() const { return settings_.get(); }
  int32_t previousBuild() const { return previousBuild_; }
  CMainFrame* mainFrame() const { return frame_.get(); }
  DecodeAhead* prefetchWorker() const { return prefetch_.get(); }
  CNewsreaderLink* newsreaderLink() const { return link_; }

  // One idle pass: the active document's idle work; true when it wants another pass.
  bool OnIdle(int count);

  bool Handles(int id) const override;
  void Execute(int id) override;

  // Closes any open dialog and then the main window, saving as a user's close does.
  void CloseMainWindow();

 private:
  void ReportReady();
  void StartListening();

  // A socket command: the link's "open", or a window command for the frame.
  void RunSocketCommand(int id);

  // How long the status bar says that the link could not be opened, unless a prompt covers it.
  static constexpr int kLinkProblemShownMs = 30000;

  SingleInstance* instance_;
  bool showOpenedPicture_;
  std::string linkProblem_;  // why the browser runs without its socket; empty when it listens
  std::unique_ptr<RegistryHive> hive_;
  std::unique_ptr<SettingsStore> settings_;
  int32_t previousBuild_ = 0;
  std::unique_ptr<CMainFrame> frame_;
  CNewsreaderLink* link_ = nullptr;  // a child of the frame
  LinkListener* listener_ = nullptr;
  SocketCommandQueue* commands_ = nullptr;
  TerminationSignals* signals_ = nullptr;
  IdleDriver* idle_ = nullptr;
  std::unique_ptr<DecodeAhead> prefetch_;
  bool reportReady_ = false;
};

}  // namespace pixmere
