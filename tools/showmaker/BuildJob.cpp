/*
 * A show is built on a worker thread while FLTK's loop keeps answering. Start runs the work on the
 * worker, and a repeating timeout calls Poll on the window's thread, which calls OnProgress on
 * each look and, once done_ is set, joins the worker and calls OnDone. The progress is shared
 * under lock_. failed_, error_ and written_ are written before the atomic done_ and read only
 * after it. The destructor and Wait remove the timeout before joining, so OnDone never runs after
 * them.
 */
#include "tools/showmaker/BuildJob.h"

#include <FL/Fl.H>

namespace show::maker {

TBuildJob::TBuildJob(double pollSeconds) : pollSeconds_(pollSeconds) {}

TBuildJob::~TBuildJob() {
  // The timeout goes first so that Poll cannot run on a job being destroyed; cancel_ lets a build
  // set up by Watch stop early, so the join does not wait for the whole build.
  Fl::remove_timeout(PollCb, this);
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void TBuildJob::Start(TWork work) {
  worker_ = std::thread([this, work = std::move(work)] {
    try {
      // written_ is set only when the work returns; after a throw it stays empty.
      written_ = work(*this);
    } catch (const std::exception& e) {
      failed_ = true;
      error_ = e.what();
    }
    // Set last: Poll reads done_ before anything else the worker wrote.
    done_ = true;
  });
  Fl::add_timeout(pollSeconds_, PollCb, this);
}

void TBuildJob::Fail(const std::string& error) {
  failed_ = true;
  error_ = error;
  done_ = true;
  // Here there is no worker, so Poll finds it not joinable and goes straight to OnDone.
  Fl::add_timeout(0, PollCb, this);
}

void TBuildJob::Watch(pack::TBuildOptions& options) {
  options.Cancel = &cancel_;
  options.OnPicture = [this](size_t number, size_t count, uint64_t done, uint64_t total, const std::string& file) {
    // The end of the pictures keeps the last one's file.
    std::lock_guard<std::mutex> hold(lock_);
    // With count 3, the call with number 4 keeps picture 3's file.
    progress_ = {number, count, done, total, number > count ? progress_.File : file};
  };
}

void TBuildJob::Tell(const TProgress& progress) {
  std::lock_guard<std::mutex> hold(lock_);
  progress_ = progress;
}

TBuildJob::TProgress TBuildJob::Progress() const {
  std::lock_guard<std::mutex> hold(lock_);
  return progress_;
}

void TBuildJob::Wait() {
  Fl::remove_timeout(PollCb, this);
  if (worker_.joinable()) worker_.join();
}

void TBuildJob::PollCb(void* job) { static_cast<TBuildJob*>(job)->Poll(); }

void TBuildJob::Poll() {
  // Read once, so the last look still calls OnProgress before OnDone.
  const bool done = done_;
  if (OnProgress) OnProgress();
  if (!done) {
    Fl::repeat_timeout(pollSeconds_, PollCb, this);
    return;
  }
  if (worker_.joinable()) worker_.join();
  // The owner may end the job here: nothing of it is touched after.
  if (OnDone) OnDone();
}

}  // namespace show::maker
