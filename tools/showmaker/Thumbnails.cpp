/*
 * Decodes one picture into a thumbnail and runs those decodes on a pool of worker threads. All
 * shared state sits under one mutex: each worker takes the front path of the queue, decodes it
 * with the lock released, then stores the result in the cache and the done list and calls the
 * notify hook. The window collects results with TakeDone or Find. Clear raises a generation
 * counter so that decodes already under way are dropped when they finish.
 */
#include "tools/showmaker/Thumbnails.h"

#include <algorithm>

#include "platform/SysUtils.h"
#include "tools/showpack/ShowDecode.h"
#include "tools/showpack/ShowDescription.h"

namespace show::maker {

using pack::Bytes;
using pack::EShowPack;

namespace {

// Transparent parts of a PNG, GIF or WebP show over white, the colour of
// the strip's cells.
constexpr TColor kThumbBackground = clWhite;

}  // namespace

TThumbnail MakeThumbnail(const std::string& path, int32_t size) {
  TThumbnail t;
  t.Path = path;
  t.MadeBy = std::this_thread::get_id();
  const std::string name = ExtractFileName(path);
  try {
    const Bytes bytes = pack::ReadWholeFile(path, name);
    pack::TDecodedPicture decoded = pack::DecodePicture(bytes, {name, kThumbBackground, size, size});
    // A damaged file throws with the decoder's own reason; any other failed decode is taken as an
    // unsupported kind.
    if (decoded.Failure == pack::TDecodeFailure::Damaged) throw EShowPack(decoded.Reason);
    if (!decoded) throw EShowPack(name + ": not a picture a show can hold (" + pack::PictureKinds + ")");
    if (decoded.Picture.Width <= 0 || decoded.Picture.Height <= 0)
      throw EShowPack(name + ": the picture has no pixels");
    t.Picture = std::move(decoded.Picture);
  } catch (const std::exception& e) {
    // Every failure ends here as a broken thumbnail carrying the message, so no exception leaves a
    // worker thread.
    t = TThumbnail{path, {}, true, e.what(), t.MadeBy};
  } catch (...) {
    t = TThumbnail{path, {}, true, name + ": the picture cannot be read", t.MadeBy};
  }
  return t;
}

// ---- The workers ------------------------------------------------------------------

TThumbnailer::TThumbnailer(int32_t size, int workers) : size_(std::max<int32_t>(size, 1)) {
  // With 8 processors, 7 is clamped to 2; with 1 processor, 0 is raised to 1.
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
    // insert both checks and records the path, so a second request for a path that is waiting or
    // being decoded is skipped.
    if (cache_.count(path) || !asked_.insert(path).second) return;
    queue_.push_back(path);
  }
  wake_.notify_one();
}

void TThumbnailer::Prefer(const std::string& path) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = std::find(queue_.begin(), queue_.end(), path);
  // A path already at the front, or not in the queue because it is begun or was never asked, is
  // left alone.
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
    // The generation is read before unlocking, so a Clear made during the decode is seen
    // afterwards.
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
    // This runs even when the result is dropped, because Clear waits for busy_ to reach zero.
    idle_.notify_all();
    if (keep && notify_) {
      // notify_ is copied and called without the lock, so the callback may itself call TakeDone
      // without deadlocking.
      const std::function<void()> notify = notify_;
      hold.unlock();
      notify();
      hold.lock();
    }
  }
}

}  // namespace show::maker
