#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "catalogue/add_file.h"
#include "commands/command_target.h"

// The newsreader's side of the window: the commands it sends (1001 new pictures in add.txt, 1002
// show the picture named in view.txt, 1003 and 1004 its decode queue in counts.txt and
// progress.txt), the View menu's Fabrivex command (32823), and a picture the user opened from the
// desktop, which takes the road of a newsreader's request.
//
// The newsreader holds a link file while it writes it. A file found held is tried again up to ten
// times, a second apart, on a timer: the window goes on painting and answering meanwhile, and
// commands that come in the meantime wait behind the one retrying and then run in their order
// (busyChanged tells the socket's queue to hold back its own commands too). Made by the
// application beside the picture list, which it needs for its whole life; GUI thread only.

namespace pixmere {

class CMainFrame;
class CPixmereView;
class NewsreaderProbe;
class SettingsStore;

class CNewsreaderLink : public QObject, public CommandTarget {
  Q_OBJECT

 public:
  CNewsreaderLink(CMainFrame& frame, CPixmereView& list, SettingsStore& settings, QObject* parent = nullptr);
  ~CNewsreaderLink() override;

  // The pause between two attempts at a file the newsreader holds; tests make it short.
  void SetRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }
  static constexpr std::chrono::milliseconds kRetryInterval{1000};

  // Command 1001: the new records of add.txt into the catalogue and the list.
  void ReadAddFile();
  // Command 1002: the picture view.txt names, selected and shown. explicitOpen (the user opened
  // it from the desktop) shows it even with "No Auto Display" on, and among the pictures of its
  // own directory, which the list then shows.
  void ShowRequestedImage(bool explicitOpen = false);
  // Commands 1003 and 1004: the status bar's counts and progress bar.
  void UpdateQueueCounts();
  void UpdateQueueProgress();
  // The last answer of the newsreader's socket (asked again in the background).
  bool IsNewsreaderRunning() const;
  // Command 32823: asks the newsreader for its Fabrivex window.
  void ShowFabrivex();

  // A command is under way (waiting for a file, or its error box open), with others behind it.
  bool busy() const { return busy_; }
  NewsreaderProbe& probe() const { return *probe_; }

  bool Handles(int id) const override;
  void UpdateState(int id, CommandState& state) const override;
  void Execute(int id) override;

 signals:
  void busyChanged(bool busy);

 private:
  enum class Stage { kAddFile, kViewFile, kShow, kCounts, kProgress };
  struct Job {
    explicit Job(Stage first) : stage(first) {}
    Stage stage;
    bool showAfterAdd = false;  // the add.txt reading of a request to show a picture
    bool explicitOpen = false;
    int failedAttempts = 0;
    std::string requested;  // the path view.txt named
  };

  void Enqueue(Job job);
  void RunJobs();
  // Takes the job as far as it goes now: false when it waits for the retry timer.
  bool Advance(Job& job);
  bool AttemptAddFile(Job& job);
  bool AttemptViewFile(Job& job);
  void ShowEntry(const std::string& requested, bool explicitOpen);
  // Makes the picture's directory the list's (scanned, image mode left first); false when it
  // is the list's already, or the image view cannot be left now.
  bool BrowseFolderOf(const std::string& path);
  void ListNewEntries(EntryRange entries);
  std::string LinkFilePath(const char* name) const;
  void SetBusy(bool busy);

  CMainFrame& frame_;
  CPixmereView& list_;
  SettingsStore& settings_;
  NewsreaderProbe* probe_;
  QTimer retry_;
  std::chrono::milliseconds retryInterval_ = kRetryInterval;
  std::deque<Job> jobs_;
  bool running_ = false;
  bool busy_ = false;
};

}  // namespace pixmere
