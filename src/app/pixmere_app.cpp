#include "app/pixmere_app.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/about_dialog.h"
#include "app/idle_driver.h"
#include "app/signals.h"
#include "base/bring_to_front.h"
#include "base/error_message.h"
#include "base/product_version.h"
#include "base/timing.h"
#include "commands/command_ids.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "frame/progress_status_bar.h"
#include "link/link_socket.h"
#include "link/link_socket_path.h"
#include "link/newsreader_link.h"
#include "link/socket_commands.h"
#include "list/list_commands.h"
#include "list/pixmere_view.h"
#include "pictures/decode_ahead.h"
#include "resources/string_table.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_migration.h"
#include "settings/settings_store.h"
#include "viewer/image_mode.h"

namespace pixmere {

CPixmereApp::CPixmereApp(SingleInstance* instance, bool showOpenedPicture)
    : instance_(instance), showOpenedPicture_(showOpenedPicture) {}

CPixmereApp::~CPixmereApp() {
  frame_.reset();
}

bool CPixmereApp::InitInstance() {
  // Component services and the dialog look of the original platform have no counterpart here.
  std::string hiveError;
  hive_ = RegistryHive::Open(RegistryHive::UserHivePath(), &hiveError);
  // A hive that cannot be opened (damaged, not a hive, unwritable) is left alone: the program
  // runs on defaults and writes nothing. Say so once, for whoever started it from a terminal.
  if (hive_) {
    MigrateSettings(*hive_);
  } else {
    std::fprintf(stderr, "pixmere: %s; running with default settings\n", hiveError.c_str());
  }
  settings_ = std::make_unique<SettingsStore>(hive_.get());
  previousBuild_ = settings_->Get(settings::kBuild);

  CMainFrame::Setup setup;
  setup.settings = settings_.get();
  setup.hive = hive_.get();
  setup.previousBuild = previousBuild_;
  frame_ = std::make_unique<CMainFrame>(setup);
  frame_->SetApplicationTarget(this);
  SetErrorMessageOwner(frame_.get());
  // The picture list fills the frame's pane; the frame owns it from here on.
  auto* list = new CPixmereView(*frame_, *settings_);
  frame_->SetListView(list, &list->commands());
  list->OnInitialUpdate();
  // The newsreader's commands reach the link through the frame's route.
  link_ = new CNewsreaderLink(*frame_, *list, *settings_, frame_.get());
  frame_->SetNewsreaderLink(link_);

  // Made here for the image view to hold on to; started last, once the window is up. It reports
  // on its own thread; the status line is rebuilt on this one. The application outlives the
  // worker, so the queued call always has a receiver.
  prefetch_ = std::make_unique<DecodeAhead>(DecodeAhead::LoadFunction(), [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (frame_) frame_->document().PrefetchStateChanged();
        },
        Qt::QueuedConnection);
  });
  ImageViewServices services;
  services.prefetch = prefetch_.get();
  InstallImageMode(*frame_, *list, *settings_, services);

  signals_ = new TerminationSignals(this);
  connect(signals_, &TerminationSignals::terminationRequested, this, &CPixmereApp::CloseMainWindow);
  StartListening();
  // While a delete or an Undo runs on its worker the window still answers "raise", but the
  // socket's commands wait for the list to be whole again.
  if (commands_)
    connect(list, &CPixmereView::fileWorkRunning, commands_, [this](bool running) {
      if (running)
        commands_->Hold();
      else
        commands_->Release();
    });

  if (settings_->Get(settings::kMax) != 0) {
    frame_->showMaximized();
  } else {
    frame_->show();
  }
  // Whoever started the program from the desktop has no terminal to read: without the socket the
  // newsreader cannot reach this window, and a later start opens a second one.
  if (!linkProblem_.empty())
    frame_->statusBarPane()->showMessage(
        QStringLiteral("Running without the newsreader link: %1").arg(QString::fromLocal8Bit(linkProblem_)),
        kLinkProblemShownMs);
  frame_->repaint();
  frame_->setWindowTitle(QString::fromUtf8(LoadString(kStrMainCaption)));
  frame_->PostCommand(cmd::kRefresh);
  // After the first Refresh, which is posted before it.
  if (showOpenedPicture_)
    QMetaObject::invokeMethod(
        link_, [this] { link_->ShowRequestedImage(true); }, Qt::QueuedConnection);

  reportReady_ = std::getenv("PIXMERE_REPORT_READY") != nullptr;
  if (reportReady_) QTimer::singleShot(0, this, &CPixmereApp::ReportReady);
  if (TimingEnabled()) QTimer::singleShot(0, this, [] { TimingLine("ready"); });

  idle_ = new IdleDriver([this](int count) { return OnIdle(count); }, this);

  prefetch_->Start();
  return true;
}

bool CPixmereApp::OnIdle(int count) {
  return frame_ && frame_->document().IdleWork(count);
}

void CPixmereApp::StartListening() {
  if (!instance_) return;
  // main() has said on stderr why the claim failed.
  if (instance_->listeningSocket() < 0) {
    linkProblem_ = instance_->problem();
    return;
  }
  listener_ = new LinkListener(this);
  if (!listener_->Listen(instance_->listeningSocket())) {
    linkProblem_ = instance_->socketPath() + " could not be taken over";
    std::fprintf(stderr, "pixmere: running without its socket: %s\n", linkProblem_.c_str());
    return;
  }
  instance_->ReleaseSocket();
  connect(listener_, &LinkListener::activationTokenOffered, this, &OfferActivationToken);
  connect(listener_, &LinkListener::raiseRequested, this, [this] {
    BringWindowToFront(frame_.get());
    if (reportReady_) {
      std::printf("raise\n");
      std::fflush(stdout);
    }
  });
  // The commands run from the queue, which keeps a burst of them from nesting dialogs, and holds
  // them while the newsreader link waits for a file, so that they keep their order.
  commands_ = new SocketCommandQueue(
      listener_, [this](int id) { RunSocketCommand(id); }, this);
  connect(link_, &CNewsreaderLink::busyChanged, commands_, [this](bool busy) {
    if (busy)
      commands_->Hold();
    else
      commands_->Release();
  });
}

void CPixmereApp::RunSocketCommand(int id) {
  if (!frame_ || !link_) return;
  if (id == LinkListener::kOpenRequest) {
    link_->ShowRequestedImage(true);
    return;
  }
  frame_->OnCommand(id);
}

void CPixmereApp::ReportReady() {
  // The first pass of the event loop after the window was shown: what the user sees as ready.
  std::printf("ready %.1f ms\n", MillisecondsSinceStart());
  std::fflush(stdout);
  if (std::string(std::getenv("PIXMERE_REPORT_READY")) == "quit") CloseMainWindow();
}

void CPixmereApp::CloseMainWindow() {
  // A modal dialog holds its own event loop: end it first, so the close below is the last word.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
  }
  if (frame_) frame_->close();
  QCoreApplication::quit();
}

int CPixmereApp::ExitInstance(int exitCode) {
  // The windows go first: the directory bar saves its list as it is destroyed.
  SetErrorMessageOwner(nullptr);
  delete idle_;
  idle_ = nullptr;
  if (frame_) frame_->SetNewsreaderLink(nullptr);
  link_ = nullptr;
  frame_.reset();
  if (listener_) listener_->Close();
  if (instance_) instance_->RemoveSocketFile();
  if (prefetch_) prefetch_->Stop();
  prefetch_.reset();
  if (settings_) settings_->Set(settings::kBuild, StoredBuildValue(ReadProductVersion()));
  settings_.reset();
  hive_.reset();
  return exitCode;
}

bool CPixmereApp::Handles(int id) const {
  return id == cmd::kAbout || id == cmd::kExit;
}

void CPixmereApp::Execute(int id) {
  if (id == cmd::kAbout) {
    CAboutDialog about(ReadProductVersion(), frame_.get());
    about.exec();
  } else if (id == cmd::kExit) {
    if (frame_) frame_->close();
  }
}

}  // namespace pixmere
