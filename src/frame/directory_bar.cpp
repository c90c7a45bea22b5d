#include "frame/directory_bar.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "base/browse_for_folder.h"
#include "base/file_helpers.h"
#include "resources/string_table.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

constexpr const char* kBarTitle = "Choose Directory";
constexpr const char* kMoreItem = "More...";
// The bar stretches the list when it has room; on a full row the list gives way before the main
// toolbar beside it folds its buttons away.
constexpr int kComboMinimumWidth = 160;
constexpr int kFilterMinimumWidth = 180;

// A directory as the user sees it. Bytes that are not UTF-8 and control characters (a newline in
// a name) both show as the replacement character, so that one item stays one line; the item keeps
// the original bytes.
QString DisplayName(const std::string& directory) {
  QString text = QFile::decodeName(QByteArray::fromStdString(directory));
  for (QChar& c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QChar::ReplacementCharacter;
  return text;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first-run choice: the newsreader's "download" folder in the program directory, else the
// user's pictures folder (the PICTURES entry of user-dirs.dirs, as xdg-user-dir reads it), else
// ~/Pictures, else the home directory itself. The program directory is never offered: it holds
// the program's own files, not pictures.
std::vector<std::string> FirstRunCandidates() {
  std::vector<std::string> candidates{ProgramDirectory() + "download"};
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty()) candidates.push_back(QFile::encodeName(pictures).toStdString());
  if (const char* home = std::getenv("HOME"); home && *home) {
    std::string homeDirectory = home;
    while (homeDirectory.size() > 1 && homeDirectory.back() == '/') homeDirectory.pop_back();
    candidates.push_back(homeDirectory + "/Pictures");
    candidates.push_back(homeDirectory);
  }
  return candidates;
}

// A closed list ignores the mouse wheel: rolling it over the bar would change the directory and
// start a scan at every notch.
class WheelGuard : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Escape belongs to the field while it has the keyboard and holds text (the window's Escape
// command would otherwise take it): it clears what was typed. In an empty field it is the
// window's again, which puts the keyboard back on the list.
class EscapeClears : public QObject {
 public:
  using QObject::QObject;
  std::function<void()> focused;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && focused) focused();
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
      return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* field = static_cast<QLineEdit*>(watched);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || field->text().isEmpty())
      return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return false;
    }
    field->clear();
    return true;
  }
};

}  // namespace

CDirectoryBar::CDirectoryBar(SettingsStore& settings, QWidget* parent)
    : QToolBar(QString::fromUtf8(kBarTitle), parent), settings_(settings) {
  setObjectName(QString::fromUtf8(kObjectName));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("directoryCombo"));
  combo_->setProperty("controlId", kComboId);
  combo_->setEditable(false);
  combo_->setMaxVisibleItems(DirectoryList::kMaxDirectories + 1);
  combo_->setMinimumWidth(kComboMinimumWidth);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The string holds the status prompt, then the tooltip after a newline.
  const QStringList prompt = QString::fromUtf8(LoadString(kStrDirectoryFilter)).split(u'\n');
  combo_->setStatusTip(prompt.value(0));
  combo_->setToolTip(prompt.value(1));
  combo_->installEventFilter(new WheelGuard(combo_));
  addWidget(combo_);

  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("filterField"));
  filter_->setPlaceholderText(QString::fromUtf8(LoadString(kStrFilterPlaceholder)));
  filter_->setClearButtonEnabled(true);
  // Wide enough for the whole hint, with room for the frame and the clear button.
  const QFontMetrics metrics = filter_->fontMetrics();
  const int hintWidth = metrics.horizontalAdvance(filter_->placeholderText()) + 2 * metrics.height() + 12;
  filter_->setMinimumWidth(std::max(kFilterMinimumWidth, hintWidth));
  filter_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* keys = new EscapeClears(filter_);
  keys->focused = [this] { emit filterFocused(); };
  filter_->installEventFilter(keys);
  addWidget(filter_);
  connect(filter_, &QLineEdit::textChanged, this, &CDirectoryBar::filterChanged);
  Rebuild(-1);
  connect(combo_, &QComboBox::activated, this, [this](int index) { SelectDirectory(index, true); });
}

CDirectoryBar::~CDirectoryBar() {
  directories_.Save(settings_);
}

void CDirectoryBar::LoadDirectories() {
  directories_.Load(settings_);
  if (!directories_.empty()) {
    seeded_ = true;
  } else if (const std::string first = FirstExistingDirectory(FirstRunCandidates(), IsDirectory);
             !first.empty()) {
    // Not seeded: the first catalogue load still adds the directories of its records.
    directories_.Add(first);
  }
  Rebuild(-1);
}

int CDirectoryBar::ItemCount() const {
  return directories_.size() + 1;
}

int CDirectoryBar::FindDirectory(std::string_view path) const {
  return directories_.Find(path);
}

std::string CDirectoryBar::DirectoryAt(int index) const {
  return directories_.At(index);
}

int CDirectoryBar::SelectedDirectoryIndex() const {
  return combo_->currentIndex();
}

void CDirectoryBar::AddDirectory(const std::string& path) {
  int selected = SelectedDirectoryIndex();
  const bool wasFull = directories_.size() >= DirectoryList::kMaxDirectories;
  if (!directories_.Add(path)) return;
  // The selection stays on its item: one place down, or gone when it was the dropped tenth.
  if (selected >= 0) {
    if (wasFull && selected == DirectoryList::kMaxDirectories - 1)
      selected = -1;
    else if (wasFull && selected == DirectoryList::kMaxDirectories)
      selected = directories_.size();  // "More..."
    else
      ++selected;
  }
  Rebuild(selected);
}

void CDirectoryBar::SelectDirectory(int index, bool scanNow) {
  if (index == ItemCount() - 1) {
    combo_->setCurrentIndex(0);
    std::string path = directories_.At(0);
    if (!BrowseForFolder(this, path, kStrDirectoryToOpen)) return;
    index = directories_.Find(path);
    if (index < 0) {
      directories_.Add(path);
      index = 0;
    } else if (directories_.At(index) != path) {
      // Letter case matters on disk: open the directory the user chose, not its namesake.
      directories_.Respell(index, path);
    }
  }
  if (index < 0 || index >= directories_.size()) return;
  directories_.MoveToTop(index);
  Rebuild(0);
  emit directoryChosen(directories_.At(0), scanNow);
}

QString CDirectoryBar::filterText() const {
  return filter_->text();
}

void CDirectoryBar::ClearFilter() {
  const QSignalBlocker block(filter_);
  filter_->clear();
}

void CDirectoryBar::FocusFilter() {
  filter_->setFocus(Qt::ShortcutFocusReason);
  filter_->selectAll();
}

void CDirectoryBar::ChooseDirectory() {
  SelectDirectory(ItemCount() - 1, true);
}

void CDirectoryBar::Rebuild(int selectedIndex) {
  const QSignalBlocker block(combo_);
  combo_->clear();
  for (const std::string& directory : directories_.entries()) {
    const QString shown = DisplayName(directory);
    combo_->addItem(shown, QByteArray::fromStdString(directory));
    combo_->setItemData(combo_->count() - 1, shown, Qt::ToolTipRole);
  }
  combo_->addItem(QString::fromUtf8(kMoreItem));
  combo_->setCurrentIndex(selectedIndex < combo_->count() ? selectedIndex : -1);
}

}  // namespace pixmere
