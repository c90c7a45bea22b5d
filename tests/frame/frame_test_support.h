#pragma once

// What the window tests share: a fresh settings hive in the test's private home for every test
// function, the main frame built over it, and a stand-in view that records the commands it gets.

#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/command_target.h"
#include "frame/main_frame.h"
#include "settings/registry_hive.h"
#include "settings/settings_store.h"

namespace pixmere::test {

class RecordingView : public CommandTarget {
 public:
  std::set<int> handled;
  std::set<int> disabled;
  std::vector<int> executed;

  bool Handles(int id) const override { return handled.count(id) != 0; }
  void UpdateState(int id, CommandState& state) const override { state.enabled = disabled.count(id) == 0; }
  void Execute(int id) override { executed.push_back(id); }
};

// One run of the program's settings: the hive file stays between runs of the same test function.
class FrameHome {
 public:
  FrameHome() { Reset(); }

  // A first start: no settings at all.
  void Reset() {
    settings_.reset();
    hive_.reset();
    const std::string path = RegistryHive::UserHivePath();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
    Open();
  }
  void Open() {
    hive_ = RegistryHive::Open(RegistryHive::UserHivePath(), nullptr);
    settings_ = std::make_unique<SettingsStore>(hive_.get());
  }

  RegistryHive& hive() { return *hive_; }
  SettingsStore& settings() { return *settings_; }
  std::string Key(const std::string& section) const { return settings_->rootPath() + "\\" + section; }

  std::unique_ptr<CMainFrame> MakeFrame(int32_t previousBuild = 0x010A012C) {
    CMainFrame::Setup setup;
    setup.settings = settings_.get();
    setup.hive = hive_.get();
    setup.previousBuild = previousBuild;
    setup.programDirectory = std::getenv("PIXMERE_HOME");
    auto frame = std::make_unique<CMainFrame>(setup);
    return frame;
  }

  // Closes and destroys the frame as the end of a run does, posted work included.
  static void EndRun(std::unique_ptr<CMainFrame>& frame) {
    frame->close();
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private:
  std::unique_ptr<RegistryHive> hive_;
  std::unique_ptr<SettingsStore> settings_;
};

// Runs what the frame posted to itself (the first-run docking, Refresh, toolbar edits).
inline void RunPosted() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace pixmere::test
