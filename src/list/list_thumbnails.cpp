#include "list/list_thumbnails.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "base/file_helpers.h"
#include "list/picture_image.h"
#include "resources/resources_init.h"

namespace pixmere {
namespace {

constexpr const char* kPlaceholderName = "generic.bmp";

QImage PlaceholderArtwork() {
  InitResources();
  return QImage(QStringLiteral(":/pixmere/placeholder.png")).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

ListThumbnails::ListThumbnails(std::string programDirectory, QObject* parent)
    : QObject(parent),
      programDirectory_(std::move(programDirectory)),
      queue_([this](ThumbnailJob&& job, ThumbnailQueue& queue) { Work(std::move(job), queue); }) {
  lockedTimer_.setSingleShot(true);
  connect(&lockedTimer_, &QTimer::timeout, this, [this] {
    locked_.clear();
    if (retryLocked) retryLocked();
  });
}

ListThumbnails::~ListThumbnails() {
  // The workers call back into this object: they end before anything of it goes.
  queue_.Stop();
}

void ListThumbnails::StartBuild(const ThumbnailOptions& options, double ratio) {
  EndBuild();
  active_ = true;
  ratio_ = ratio > 0 ? ratio : 1.0;
  options_ = options;
  options_.boxWidth = static_cast<int>(std::lround(options.boxWidth * ratio_));
  options_.boxHeight = static_cast<int>(std::lround(options.boxHeight * ratio_));
  const QPixmap placeholder = MakePlaceholder(options_);
  slots_ = {placeholder, placeholder};
}

void ListThumbnails::EndBuild() {
  ++generation_;
  queue_.Replace({});
  active_ = false;
  slots_.clear();
  slotOf_.clear();
  asked_.clear();
  locked_.clear();
  lockedTimer_.stop();
  built_ = 0;
}

QPixmap ListThumbnails::MakePlaceholder(const ThumbnailOptions& options) const {
  const std::string path = programDirectory_ + kPlaceholderName;
  const QImage artwork = PlaceholderArtwork();
  if (!FileExists(path)) PictureOfImage(artwork, Picture::Format::Bmp).SaveToFile(path);
  // The placeholder is a thumbnail like any other, with its ".thu" file beside it.
  const ThumbnailCache cache;
  if (const auto thumbnail = cache.GetThumbnailBitmap(path, options)) {
    const QImage image = ImageOfPicture(*thumbnail);
    if (!image.isNull()) return AtRatio(QPixmap::fromImage(image));
  }
  // Where the program directory cannot be written, the artwork itself stands in (no larger
  // than the largest box the options allow: a damaged setting must not cost a huge image).
  constexpr int kLargestBox = 256;
  QImage box(std::clamp(options.boxWidth, 1, kLargestBox), std::clamp(options.boxHeight, 1, kLargestBox),
             QImage::Format_RGB32);
  box.fill(Qt::white);
  QPainter painter(&box);
  const QImage scaled = artwork.scaled(box.size(), Qt::KeepAspectRatio, Qt::FastTransformation);
  painter.drawImage((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled);
  painter.end();
  return AtRatio(QPixmap::fromImage(box));
}

QPixmap ListThumbnails::AtRatio(QPixmap pixmap) const {
  pixmap.setDevicePixelRatio(ratio_);
  return pixmap;
}

void ListThumbnails::Request(const std::vector<std::pair<int, std::string>>& visible) {
  if (!active_) return;
  // The work not started goes back; what is still in sight is asked for again below, first.
  for (const ThumbnailJob& job : queue_.Replace({})) asked_.erase(job.entryIndex);
  std::vector<ThumbnailJob> jobs;
  const int iconSize = std::max(16, std::min(options_.boxWidth, options_.boxHeight));
  for (const auto& [entry, path] : visible) {
    if (slotOf_.count(entry) || asked_.count(entry) || locked_.count(entry)) continue;
    // A file named as a picture that cannot be decoded gets the built-in icon: asking the icon
    // theme about every picture would hold up the first thumbnails.
    std::shared_ptr<const Picture> icon;
    if (PictureTypeOf(path) == PictureType::None) icon = icons_.IconFor(path, iconSize);
    jobs.push_back({generation_, entry, path, std::move(icon), options_});
    asked_.insert(entry);
  }
  if (!jobs.empty()) queue_.Replace(std::move(jobs));
}

void ListThumbnails::Work(ThumbnailJob&& job, ThumbnailQueue& queue) {
  // On a worker thread: only the job and the queue are touched here. A job of an older build
  // is dropped when its result arrives.
  auto result = std::make_shared<ThumbnailResult>(
      RenderListThumbnail(job, [&queue](std::chrono::milliseconds pause) { queue.Pause(pause); }));
  auto image = std::make_shared<QImage>();
  if (result->picture) *image = ImageOfPicture(*result->picture);
  result->picture.reset();
  QMetaObject::invokeMethod(
      this, [this, result, image] { TakeResult(*result, *image); }, Qt::QueuedConnection);
}

void ListThumbnails::TakeResult(ThumbnailResult& result, QImage& image) {
  if (result.generation != generation_) return;
  const int entry = result.entryIndex;
  asked_.erase(entry);
  switch (result.status) {
    case ThumbnailResult::Status::Built:
      if (!image.isNull()) {
        slots_.push_back(AtRatio(QPixmap::fromImage(image)));
        slotOf_[entry] = static_cast<int>(slots_.size()) - 1;
        ++built_;
        break;
      }
      [[fallthrough]];
    case ThumbnailResult::Status::Failed:
      slotOf_[entry] = kFailedSlot;
      break;
    case ThumbnailResult::Status::Locked:
      locked_.insert(entry);
      if (!lockedTimer_.isActive()) lockedTimer_.start(lockedRetryDelay);
      return;
  }
  if (arrived) arrived(entry);
}

const QPixmap* ListThumbnails::PixmapOf(int entry) const {
  if (!active_ || slots_.empty()) return nullptr;
  return &slots_[static_cast<size_t>(SlotOf(entry))];
}

int ListThumbnails::SlotOf(int entry) const {
  const auto it = slotOf_.find(entry);
  return it == slotOf_.end() ? kNotBuiltSlot : it->second;
}

bool ListThumbnails::IsSettled(int entry) const {
  return slotOf_.count(entry) != 0;
}

}  // namespace pixmere
