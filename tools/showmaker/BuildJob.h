// A show built on a worker thread while the window goes on answering: the
// build, the preview and play full screen each start one. The window asks
// for a snapshot of the progress, may cancel, and hears of the end on its
// own thread.
#pragma once

#include "tools/showpack/ShowBuild.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace show::maker {

class TBuildJob {
 public:
  // Where the work is: told before each picture (its number from 1, the
  // count, the bytes read of all the pictures' and their total, its file)
  // and once after the last with number = count + 1 (and its file).
  struct TProgress {
    size_t Number = 0, Count = 0;
    uint64_t BytesDone = 0, BytesTotal = 0;
    std::string File;
  };
  // The work, on the worker thread: the files it wrote. What it raises is
  // the job's error.
  using TWork = std::function<std::vector<std::string>(TBuildJob& job)>;

  // pollSeconds: how often the window's loop looks at the work.
  explicit TBuildJob(double pollSeconds);
  // Cancels the work and waits for its end; OnDone is not called.
  ~TBuildJob();
  TBuildJob(const TBuildJob&) = delete;
  TBuildJob& operator=(const TBuildJob&) = delete;

  // Called on the window's thread: each time it looks while the work runs,
  // and once when it ended (the job may be destroyed in OnDone).
  std::function<void()> OnProgress;
  std::function<void()> OnDone;

  void Start(TWork work);
  // Ends at once with this error, told from the window's loop as any end.
  void Fail(const std::string& error);
  // A showpack build that reports its pictures to this job and stops once
  // it is cancelled.
  void Watch(pack::TBuildOptions& options);
  // From the work: where it is.
  void Tell(const TProgress& progress);

  TProgress Progress() const;
  void Cancel() { cancel_ = true; }
  bool Cancelled() const { return cancel_; }
  bool Done() const { return done_; }
  // Waits for the work's end (OnDone is not called).
  void Wait();
  // Once done: the work's error (empty when it raised none or an empty
  // one; Failed() tells) and the files it wrote.
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  const std::vector<std::string>& Written() const { return written_; }

 private:
  static void PollCb(void* job);
  void Poll();

  const double pollSeconds_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  mutable std::mutex lock_;
  TProgress progress_;  // under lock_
  // Written by the worker before done_, read after.
  bool failed_ = false;
  std::string error_;
  std::vector<std::string> written_;
};

}  // namespace show::maker
