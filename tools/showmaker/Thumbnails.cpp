#include "tools/showmaker/Thumbnails.h"

#include <algorithm>

#include "platform/Jpeg.h"
#include "platform/JpegLib.h"
#include "platform/SysUtils.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowExif.h"
#include "tools/showpack/ShowFormats.h"
#include "tools/showpack/ShowImages.h"
#include "tools/showpack/ShowPhotos.h"

namespace show::maker {

using pack::Bytes;
using pack::EShowPack;
using pack::TImageKind;
using pack::TRgbImage;

namespace {

// Transparent parts of a PNG, GIF or WebP show over white, the colour of
// the strip's cells.
constexpr TColor kThumbBackground = clWhite;

// The size of a thumbnail of a width x height picture.
void ThumbSize(int32_t width, int32_t height, int32_t size, int32_t& w, int32_t& h) {
  pack::TPhotoOptions fit;
  fit.MaxWidth = fit.MaxHeight = size;
  pack::FitSize(width, height, fit, w, h);
}

// A JPEG at the smallest reduced scale that still covers the thumbnail,
// shrunk as it is stored and then turned as its EXIF orientation says
// (the turn is cheap on a thumbnail). Damaged scan data is drawn as the
// saver draws it, padded with grey: the thumbnail shows what the show
// would. A header the library cannot read raises.
TRgbImage JpegThumb(const Bytes& bytes, int32_t size, const std::string& name) {
  const int orientation = pack::ReadExif(bytes).Orientation;
  const bool swap = pack::SwapsSides(orientation);
  TJPEGImage image;
  try {
    image.LoadFromMemory(bytes.data(), bytes.size());
    int32_t w = 0, h = 0;
    ThumbSize(swap ? image.Height() : image.Width(), swap ? image.Width() : image.Height(), size, w, h);
    const int32_t storedW = swap ? h : w, storedH = swap ? w : h;
    const TPixelView v = image.PixelsFor(storedW, storedH);
    if (!v.Bits || v.Width <= 0 || v.Height <= 0) throw EShowPack(name + ": the picture has no pixels");
    return pack::Orient(pack::Shrink(v, storedW, storedH), orientation);
  } catch (const EJpegLibrary& e) {
    throw EShowPack(name + ": not a readable JPEG image: " + e.Text());
  } catch (const EJPEG& e) {
    throw EShowPack(name + ": not a readable JPEG image: " + e.what());
  }
}

// Any other kind: decoded whole by showpack's decoders, then shrunk.
TRgbImage OtherThumb(TImageKind kind, const Bytes& bytes, int32_t size, const std::string& name) {
  TRgbImage image;
  if (kind == TImageKind::Bmp) {
    TBitmap bitmap;
    pack::DecodeBmp(bytes, bitmap, name);
    int32_t w = 0, h = 0;
    ThumbSize(bitmap.Width(), bitmap.Height(), size, w, h);
    // The saver's BMP reader keeps its alpha byte: only the colour counts.
    TRgbImage out = pack::Shrink(bitmap.View(), w, h);
    for (uint32_t& p : out.Pixels) p &= 0xFFFFFF;
    return out;
  }
  if (kind == TImageKind::Png)
    image = pack::FlattenPng(bytes, kThumbBackground, name);
  else if (pack::IsConvertedKind(kind))
    image = pack::DecodeConverted(kind, bytes, kThumbBackground, name);
  else
    throw EShowPack(name + ": not a picture a show can hold (" + pack::PictureKinds + ")");
  if (image.Width <= 0 || image.Height <= 0) throw EShowPack(name + ": the picture has no pixels");
  int32_t w = 0, h = 0;
  ThumbSize(image.Width, image.Height, size, w, h);
  return pack::Shrink(image, w, h);
}

}  // namespace

TThumbnail MakeThumbnail(const std::string& path, int32_t size) {
  TThumbnail t;
  t.Path = path;
  t.MadeBy = std::this_thread::get_id();
  const std::string name = ExtractFileName(path);
  try {
    const Bytes bytes = pack::ReadWholeFile(path, name);
    const TImageKind kind = pack::DetectImageKind(bytes);
    const TRgbImage image =
        kind == TImageKind::Jpeg ? JpegThumb(bytes, size, name) : OtherThumb(kind, bytes, size, name);
    t.Width = image.Width;
    t.Height = image.Height;
    t.Rgb.resize(image.Pixels.size() * 3);
    uint8_t* out = t.Rgb.data();
    for (const uint32_t p : image.Pixels) {
      *out++ = static_cast<uint8_t>(p >> 16);
      *out++ = static_cast<uint8_t>(p >> 8);
      *out++ = static_cast<uint8_t>(p);
    }
  } catch (const std::exception& e) {
    t = TThumbnail{path, 0, 0, {}, true, e.what(), t.MadeBy};
  } catch (...) {
    t = TThumbnail{path, 0, 0, {}, true, name + ": the picture cannot be read", t.MadeBy};
  }
  return t;
}

// ---- The workers ------------------------------------------------------------------

TThumbnailer::TThumbnailer(int32_t size, int workers) : size_(std::max<int32_t>(size, 1)) {
  if (workers <= 0) workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 2);
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

TThumbnailer::~TThumbnailer() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void TThumbnailer::SetNotify(std::function<void()> notify) {
  std::lock_guard<std::mutex> hold(lock_);
  notify_ = std::move(notify);
}

void TThumbnailer::Request(const std::string& path) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (cache_.count(path) || !asked_.insert(path).second) return;
    queue_.push_back(path);
  }
  wake_.notify_one();
}

void TThumbnailer::Prefer(const std::string& path) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = std::find(queue_.begin(), queue_.end(), path);
  if (it == queue_.begin() || it == queue_.end()) return;
  std::string moved = std::move(*it);
  queue_.erase(it);
  queue_.push_front(std::move(moved));
}

TThumbnailPtr TThumbnailer::Find(const std::string& path) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = cache_.find(path);
  return it == cache_.end() ? nullptr : it->second;
}

std::vector<TThumbnailPtr> TThumbnailer::TakeDone() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<TThumbnailPtr> out;
  out.swap(done_);
  return out;
}

size_t TThumbnailer::Pending() const {
  std::lock_guard<std::mutex> hold(lock_);
  return asked_.size();
}

void TThumbnailer::Clear() {
  std::unique_lock<std::mutex> hold(lock_);
  queue_.clear();
  asked_.clear();
  cache_.clear();
  done_.clear();
  ++generation_;
  idle_.wait(hold, [this] { return busy_ == 0; });
}

void TThumbnailer::Work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const std::string path = std::move(queue_.front());
    queue_.pop_front();
    const unsigned generation = generation_;
    ++busy_;
    hold.unlock();
    // One decode at a time on each worker: its memory is the file and one
    // reduced decode, freed before the next.
    auto thumb = std::make_shared<const TThumbnail>(MakeThumbnail(path, size_));
    ++decoded_;
    hold.lock();
    --busy_;
    const bool keep = generation == generation_ && !stop_;
    if (keep) {
      asked_.erase(path);
      cache_[path] = thumb;
      done_.push_back(std::move(thumb));
    }
    idle_.notify_all();
    if (keep && notify_) {
      const std::function<void()> notify = notify_;
      hold.unlock();
      notify();
      hold.lock();
    }
  }
}

}  // namespace show::maker
