#include "link/newsreader_link.h"

#include "base/ascii_case.h"
#include "base/bring_to_front.h"
#include "base/error_message.h"
#include "base/file_helpers.h"
#include "base/timing.h"
#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"
#include "catalogue/line_format.h"
#include "commands/command_ids.h"
#include "frame/command_router.h"
#include "frame/directory_bar.h"
#include "frame/image_mode_view.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "frame/progress_status_bar.h"
#include "link/link_files.h"
#include "link/newsreader_probe.h"
#include "list/list_navigation.h"
#include "list/pixmere_view.h"
#include "resources/string_table.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {

CNewsreaderLink::CNewsreaderLink(CMainFrame& frame, CPixmereView& list, SettingsStore& settings,
                                 QObject* parent)
    : QObject(parent),
      frame_(frame),
      list_(list),
      settings_(settings),
      probe_(new NewsreaderProbe({}, this)) {
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &CNewsreaderLink::RunJobs);
  // The menu item follows the answer even while its menu is open.
  connect(probe_, &NewsreaderProbe::answered, this,
          [this] { frame_.router().UpdateAction(cmd::kShowFabrivex); });
}

CNewsreaderLink::~CNewsreaderLink() = default;

// ---- The command route ----

bool CNewsreaderLink::Handles(int id) const {
  return (id >= cmd::kNewImages && id <= cmd::kProgress) || id == cmd::kShowFabrivex;
}

void CNewsreaderLink::UpdateState(int id, CommandState& state) const {
  if (id != cmd::kShowFabrivex) return;
  // The answer given is the last one; the next is asked for now, and the item follows it.
  probe_->Ask();
  state.enabled = probe_->running();
}

void CNewsreaderLink::Execute(int id) {
  switch (id) {
    case cmd::kNewImages:
      ReadAddFile();
      break;
    case cmd::kShowImage:
      ShowRequestedImage(false);
      break;
    case cmd::kCounts:
      Enqueue(Job(Stage::kCounts));
      break;
    case cmd::kProgress:
      Enqueue(Job(Stage::kProgress));
      break;
    case cmd::kShowFabrivex:
      ShowFabrivex();
      break;
    default:
      break;
  }
}

void CNewsreaderLink::ReadAddFile() {
  Enqueue(Job(Stage::kAddFile));
}

void CNewsreaderLink::ShowRequestedImage(bool explicitOpen) {
  Job job(Stage::kViewFile);
  job.explicitOpen = explicitOpen;
  Enqueue(std::move(job));
}

bool CNewsreaderLink::IsNewsreaderRunning() const {
  return probe_->running();
}

void CNewsreaderLink::ShowFabrivex() {
  probe_->SendFabrivex();
}

// ---- Commands one after another, waiting on the timer ----

void CNewsreaderLink::SetBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged(busy);
}

void CNewsreaderLink::Enqueue(Job job) {
  jobs_.push_back(std::move(job));
  // Under way already (waiting for the timer, or in an error box): it comes in its turn.
  if (!running_) RunJobs();
}

void CNewsreaderLink::RunJobs() {
  running_ = true;
  while (!jobs_.empty()) {
    // A reference into the deque stays valid while jobs are added behind it (in an error box).
    if (!Advance(jobs_.front())) {
      SetBusy(true);
      retry_.start(retryInterval_);
      return;
    }
    jobs_.pop_front();
  }
  running_ = false;
  SetBusy(false);
}

bool CNewsreaderLink::Advance(Job& job) {
  for (;;) {
    switch (job.stage) {
      case Stage::kViewFile:
        if (!AttemptViewFile(job)) return false;
        if (job.stage == Stage::kViewFile) return true;  // nothing asked for, or given up
        break;
      case Stage::kAddFile:
        if (!AttemptAddFile(job)) return false;
        if (!job.showAfterAdd) return true;
        job.stage = Stage::kShow;
        break;
      case Stage::kShow:
        ShowEntry(job.requested, job.explicitOpen);
        return true;
      case Stage::kCounts:
        UpdateQueueCounts();
        return true;
      case Stage::kProgress:
        UpdateQueueProgress();
        return true;
    }
  }
}

std::string CNewsreaderLink::LinkFilePath(const char* name) const {
  return DirectoryOf(list_.catalogue().cataloguePath(), true) + name;
}

// ---- add.txt ----

bool CNewsreaderLink::AttemptAddFile(Job& job) {
  if (job.failedAttempts >= kAddFileAttempts) {
    // Left as it is, for the next command 1001 or Refresh.
    SetBusy(true);
    ShowErrorMessage(kStrAddLinkError);
    return true;
  }
  const AddFileResult result = ReadAddFileOnce(list_.catalogue());
  ListNewEntries(result.newEntries);
  if (!result.filledEntries.empty()) list_.EntriesChanged(result.filledEntries);
  if (result.status != kAddFileFailed) return true;
  if (result.notRegularFile) {  // a FIFO or a link where add.txt should be: no retry helps
    SetBusy(true);
    ShowErrorMessage(kStrAddLinkError);
    return true;
  }
  ++job.failedAttempts;
  return false;
}

void CNewsreaderLink::ListNewEntries(EntryRange entries) {
  Catalogue& catalogue = list_.catalogue();
  for (const int index : entries) {
    // The directory and "This Session Only" rules apply.
    if (list_.AddEntry(index, false) < 0) continue;
    if (TimingEnabled()) TimingLine("link-added", "path=" + catalogue.entry(index).path);
  }
  // The image view's status line counts the list's pictures.
  if (ImageModeView* view = frame_.document().imageView(); view && !entries.empty())
    view->RefreshStatusText();
}

// ---- view.txt ----

bool CNewsreaderLink::AttemptViewFile(Job& job) {
  if (job.failedAttempts >= kViewFileAttempts) {
    SetBusy(true);
    ShowErrorMessage(kStrViewLinkError);  // the request stays in view.txt
    return true;
  }
  const ViewRequest request = TakeViewRequest(LinkFilePath("view.txt"));
  switch (request.status) {
    case ViewRequest::kMissing:
      return true;
    case ViewRequest::kRefused:
      SetBusy(true);
      ShowErrorMessage(kStrViewLinkError);
      return true;
    case ViewRequest::kBusy:
      ++job.failedAttempts;
      return false;
    case ViewRequest::kTaken:
      // add.txt first, so that a picture announced with the request is in the catalogue.
      job.requested = request.path;
      job.stage = Stage::kAddFile;
      job.showAfterAdd = true;
      job.failedAttempts = 0;
      return true;
  }
  return true;
}

bool CNewsreaderLink::BrowseFolderOf(const std::string& path) {
  const std::string directory = DirectoryOf(path, false);
  if (directory.empty() || EqualsNoCase(directory, list_.currentDirectory())) return false;
  // The list is rebuilt under a new directory: the image view of the old one goes first.
  if (frame_.document().imageView()) frame_.document().CloseImageView();
  if (frame_.document().imageView()) return false;  // it could not close now (a dialog of it is open)
  CDirectoryBar* bar = frame_.directoryBar();
  bar->AddDirectory(directory);
  // Scanned, so that the pictures beside it are listed even when the catalogue knows none.
  bar->SelectDirectory(bar->FindDirectory(directory), true);
  return true;
}

void CNewsreaderLink::ShowEntry(const std::string& requested, bool explicitOpen) {
  int index = list_.catalogue().FindByPath(requested);
  if (index < 0) return;  // not catalogued, even now: dropped without a word
  // The request is used up all the same.
  if (!explicitOpen && settings_.Get(settings::kNoAutoDisplay) != 0) return;
  // A picture opened from the desktop is seen among its neighbours: its folder becomes the
  // list's. The newsreader's requests join the list as they are.
  if (explicitOpen && BrowseFolderOf(list_.catalogue().entry(index).path)) {
    index = list_.catalogue().FindByPath(requested);
    if (index < 0) return;
  }
  int position = PositionOfEntry(list_, index);
  // Listed even when it lies in another directory or outside "This Session Only".
  if (position < 0) position = list_.AddEntry(index, true);
  if (position < 0) return;
  list_.DeselectAll();
  list_.SelectItem(position);
  list_.SetFocused(position);
  list_.EnsureFocusedVisible();
  if (ImageModeView* view = frame_.document().imageView()) {
    view->ShowAt(position);
  } else {
    // Opened as the list opens its selection: in the image view, or by the desktop's program.
    frame_.PostCommand(cmd::kToggleImageMode);
  }
  BringWindowToFront(&frame_);
}

// ---- counts.txt and progress.txt ----

void CNewsreaderLink::UpdateQueueCounts() {
  const QueueCounts counts = QueueCountsOf(ReadFirstLine(LinkFilePath("counts.txt")));
  CProgressStatusBar* bar = frame_.statusBarPane();
  bar->SetWaitingCount(counts.waiting);
  bar->SetDoneCount(counts.done);
  bar->waitingPane()->repaint();
  bar->donePane()->repaint();
}

void CNewsreaderLink::UpdateQueueProgress() {
  // Stored as given; the pane keeps its drawing inside itself and repaints at once.
  frame_.statusBarPane()->SetProgressPercent(ParseLenientInt(ReadFirstLine(LinkFilePath("progress.txt"))));
}

}  // namespace pixmere
