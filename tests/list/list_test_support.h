#pragma once

// What the picture list's window tests share: a download directory with real pictures, a
// catalogue in the private program directory, the real main frame with the real list over them,
// and a script of answers for the dialogs and popups the list opens while a command runs.

#include <dirent.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../catalogue/temp_files.h"
#include "../frame/frame_test_support.h"
#include "catalogue/catalogue.h"
#include "frame/command_router.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "list/confirm_dialog.h"
#include "list/list_commands.h"
#include "list/list_model.h"
#include "list/pixmere_view.h"
#include "pictures/picture.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere::test {

// Answers modal dialogs and popup menus as they open, in order; a window that opens when no
// answer is left is closed and counted. The script ends with the test function.
class ModalAnswers {
 public:
  using Answer = std::function<void(QWidget* window)>;

  ModalAnswers() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  // A window still open (the test failed on its way) is closed, so that the next test can run.
  ~ModalAnswers() {
    timer_.stop();
    if (QWidget* window = QApplication::activePopupWidget()) window->close();
    if (QWidget* window = QApplication::activeModalWidget()) window->close();
  }

  ModalAnswers& Then(Answer answer) {
    answers_.push_back(std::move(answer));
    return *this;
  }
  int unexpected() const { return unexpected_; }
  bool done() const { return answers_.empty(); }
  // The windows answered, by title (or object name for a popup).
  const QStringList& seen() const { return seen_; }

 private:
  void Look() {
    QWidget* window = QApplication::activePopupWidget();
    if (!window) window = QApplication::activeModalWidget();
    if (!window || window == last_ || !window->isVisible()) return;
    last_ = window;
    seen_ << (window->windowTitle().isEmpty() ? window->objectName() : window->windowTitle());
    if (answers_.empty()) {
      ++unexpected_;
      window->close();
      return;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    answer(window);
  }

  QTimer timer_;
  std::deque<Answer> answers_;
  // Cleared when that window goes: the next dialog may be made at the same address.
  QPointer<QWidget> last_;
  int unexpected_ = 0;
  QStringList seen_;
};

// Answers: the confirmation with a button, the box ticked or not.
inline ModalAnswers::Answer Confirmation(int button, bool tick = false) {
  return [button, tick](QWidget* window) {
    auto* dialog = qobject_cast<CConfirmDlg*>(window);
    if (!dialog) {
      window->close();
      return;
    }
    dialog->checkBox()->setChecked(tick);
    QPushButton* pressed = button == CConfirmDlg::kYes  ? dialog->yesButton()
                           : button == CConfirmDlg::kNo ? dialog->noButton()
                                                        : dialog->cancelButton();
    QTest::mouseClick(pressed, Qt::LeftButton);
  };
}

// An error box: its text is kept, and it is closed with OK.
inline ModalAnswers::Answer Message(QString& text) {
  return [&text](QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (!box) {
      window->close();
      return;
    }
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  };
}

// The popup's items as they read ("-" for a separator), and which of them are enabled.
inline void ReadMenu(QWidget* popup, QStringList& items, QMap<QString, bool>& enabled) {
  auto* menu = qobject_cast<QMenu*>(popup);
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    const QString text = action->isSeparator() ? QStringLiteral("-") : action->text();
    items << text;
    enabled[text] = action->isEnabled();
  }
}

// Clicks the popup's item of that text (mnemonics and key hints aside).
inline void ChooseMenuItem(QWidget* popup, const QString& text) {
  auto* menu = qobject_cast<QMenu*>(popup);
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    if (action->text().remove(u'&').section(u'\t', 0, 0) == QString(text).remove(u'&')) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return;
    }
  }
  menu->close();
}

// A download directory and a run of the program over it.
class ListHome {
 public:
  ListHome() {
    programDirectory_ = std::getenv("PIXMERE_HOME");
    // The program directory is the test program's for all its functions: start each one clean.
    if (DIR* dir = ::opendir(programDirectory_.c_str())) {
      while (const dirent* entry = ::readdir(dir))
        if (entry->d_type == DT_REG) ::unlink((programDirectory_ + entry->d_name).c_str());
      ::closedir(dir);
    }
    home_.Reset();
  }
  ~ListHome() { End(); }

  // The directory the list shows.
  std::string dir() const { return downloads_.path(); }
  std::string operator/(const std::string& name) const { return downloads_ / name; }
  const std::string& programDirectory() const { return programDirectory_; }

  // A JPEG of one colour.
  static void WritePicture(const std::string& path, int width = 40, int height = 30, uint8_t red = 200) {
    pixmere::Picture picture(pixmere::Picture::Format::Jpeg, width, height, 24);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.row(y)[x * 3 + 2] = red;
    QVERIFY(picture.SaveToFile(path) == 0);
  }
  std::string Picture(const std::string& name, int width = 40, int height = 30) {
    WritePicture(downloads_ / name, width, height);
    return downloads_ / name;
  }
  // images.txt of the program directory, lines ended by CR LF as the newsreader writes them.
  void WriteCatalogue(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    testing::WriteFile(programDirectory_ + "images.txt", text);
  }
  std::string CatalogueText() const { return testing::ReadFile(programDirectory_ + "images.txt"); }

  SettingsStore& settings() { return home_.settings(); }
  FrameHome& home() { return home_; }

  // A start of the program: the directory remembered, the frame with the list made as the
  // application makes them, shown, and the first Refresh run.
  void Start(bool refresh = true) {
    if (settings().Get(settings::kLastDirectory).empty()) {
      settings().Set(settings::kLastDirectory, dir());
      settings().SetSettingString(kGeneral, settings::DirMruName(0), dir());
    }
    frame_ = home_.MakeFrame();
    list_ = new CPixmereView(*frame_, settings());
    frame_->SetListView(list_, &list_->commands());
    list_->OnInitialUpdate();
    frame_->resize(800, 600);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    if (refresh) Run(cmd::kRefresh);
  }
  // The end of the run: the window closes and is destroyed, saving as the program does.
  void End() {
    if (!frame_) return;
    list_ = nullptr;
    FrameHome::EndRun(frame_);
  }

  CMainFrame& frame() { return *frame_; }
  CPixmereView& list() { return *list_; }
  Catalogue& catalogue() { return frame_->document().catalogue(); }
  QAbstractItemView* view() { return list_->currentView(); }

  // Runs a command as a menu item or a key would.
  bool Run(int id) {
    frame_->router().UpdateAll();
    return frame_->router().Execute(id);
  }
  bool Checked(int id) {
    frame_->router().UpdateAll();
    return frame_->router().Action(id)->isChecked();
  }
  bool Enabled(int id) {
    frame_->router().UpdateAll();
    return frame_->router().Action(id)->isEnabled();
  }

  // The labels of the items in list order.
  QStringList Labels() const {
    QStringList labels;
    for (int row = 0; row < list_->model()->count(); ++row) labels << list_->model()->LabelOf(row);
    return labels;
  }
  int RowOf(const QString& label) const { return Labels().indexOf(label); }

  // A click on an item, as the user makes it (Ctrl adds to the selection).
  void Click(int row, Qt::KeyboardModifiers modifiers = {}) {
    QAbstractItemView* v = view();
    const QModelIndex index = list_->model()->index(row, 0);
    v->scrollTo(index);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, modifiers, v->visualRect(index).center());
  }
  void SelectRows(std::initializer_list<int> rows) {
    bool first = true;
    for (int row : rows) {
      Click(row, first ? Qt::KeyboardModifiers() : Qt::ControlModifier);
      first = false;
    }
  }
  // A key pressed in the list; the window's keys work only while it is the active window, as it
  // is again once a dialog closed.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    if (!frame_->isActiveWindow()) {
      frame_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
    }
    QTest::keyClick(view(), key, modifiers);
  }

 private:
  FrameHome home_;
  std::string programDirectory_;
  testing::TempDir downloads_;
  std::unique_ptr<CMainFrame> frame_;
  CPixmereView* list_ = nullptr;
};

}  // namespace pixmere::test
