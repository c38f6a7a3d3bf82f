// Thumbnails of a show's pictures, made on worker threads so that the
// window goes on answering while hundreds of camera photos are added. Every
// kind goes through showpack's decoding entry (ShowDecode.h), fitted to the
// thumbnail: a JPEG decoded at the smallest of libjpeg's reduced scales
// that still covers it and turned upright by its EXIF orientation, as
// showpack stores it.
// A picture that cannot be read gives a thumbnail marked broken with the
// reason, never an exception out of a thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/showpack/ShowImages.h"

namespace show::maker {

struct TThumbnail {
  std::string Path;
  // Upright; the largest side is the thumbnailer's size, or less for a
  // smaller picture. 0 x 0 when broken.
  pack::TRgbImage Picture;
  bool Broken = false;
  std::string Error;  // why, one sentence naming the file
  std::thread::id MadeBy;
};

using TThumbnailPtr = std::shared_ptr<const TThumbnail>;

// The thumbnail of one picture, made on the calling thread: the largest
// side `size` (a smaller picture keeps its size). Never raises.
TThumbnail MakeThumbnail(const std::string& path, int32_t size);

class TThumbnailer {
 public:
  // `workers` 0: one less than the processors, at least one and at most two.
  explicit TThumbnailer(int32_t size = 160, int workers = 0);
  ~TThumbnailer();  // drops what is waiting and joins the workers
  TThumbnailer(const TThumbnailer&) = delete;
  TThumbnailer& operator=(const TThumbnailer&) = delete;

  int32_t Size() const { return size_; }

  // Called from a worker each time a thumbnail is done (the window passes
  // one that wakes its event loop). Set before the first request.
  void SetNotify(std::function<void()> notify);

  // Asks for the thumbnail of the picture, in the order asked. A picture
  // made before, or asked for already, is not decoded again: Find gives
  // its thumbnail once made.
  void Request(const std::string& path);
  // Moves a picture asked for, and not begun yet, to the front of the
  // queue: the strip asks this for the slides it shows.
  void Prefer(const std::string& path);
  // The thumbnail of a picture when it is made; null until then.
  TThumbnailPtr Find(const std::string& path) const;
  // The thumbnails finished since the last call, in the order they were.
  std::vector<TThumbnailPtr> TakeDone();
  // Pictures asked for and not made yet.
  size_t Pending() const;
  // How many pictures the workers have decoded.
  size_t Decoded() const { return decoded_; }

  // Drops the waiting requests, waits for the decodes under way and
  // forgets every thumbnail: pictures asked for afterwards are read anew.
  void Clear();

 private:
  void Work();

  const int32_t size_;
  mutable std::mutex lock_;
  std::condition_variable wake_;      // a request, or the end
  std::condition_variable idle_;      // a decode finished
  std::deque<std::string> queue_;
  std::map<std::string, TThumbnailPtr> cache_;
  std::set<std::string> asked_;  // waiting or under way
  std::vector<TThumbnailPtr> done_;
  int busy_ = 0;
  unsigned generation_ = 0;  // raised by Clear: what was under way is dropped
  bool stop_ = false;
  std::function<void()> notify_;
  std::atomic<size_t> decoded_{0};
  std::vector<std::thread> workers_;
};

}  // namespace show::maker
