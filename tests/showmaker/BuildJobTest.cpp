// The one job the maker builds with (Build, the preview, Play Full Screen):
// the window sees a snapshot of the progress, its end comes on the
// window's thread from the loop, a cancel reaches the work, and a job that
// goes while its work runs stops it and waits for it.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/SysUtils.h"
#include "tools/showmaker/BuildJob.h"

namespace show {
namespace {

using maker::TBuildJob;

// Runs the loop until done() or 10 seconds.
template <class F>
bool Pump(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < until) Fl::wait(0.01);
  return done();
}

TEST(BuildJob, ProgressIsASnapshotAndTheEndComesOnTheWindowsThread) {
  TBuildJob job(0.01);
  std::atomic<bool> go{false};
  std::vector<size_t> seen;
  std::thread::id doneOn;
  bool done = false;
  job.OnProgress = [&] { seen.push_back(job.Progress().Number); };
  job.OnDone = [&] {
    doneOn = std::this_thread::get_id();
    done = true;
  };
  job.Start([&](TBuildJob& j) {
    j.Tell({1, 2, 10, 40, "a.jpg"});
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::vector<std::string>{"show.epc", "show.scr"};
  });
  ASSERT_TRUE(Pump([&] { return !seen.empty() && seen.back() == 1; }));
  const TBuildJob::TProgress p = job.Progress();
  EXPECT_EQ(p.Count, 2u);
  EXPECT_EQ(p.BytesDone, 10u);
  EXPECT_EQ(p.BytesTotal, 40u);
  EXPECT_EQ(p.File, "a.jpg");
  EXPECT_FALSE(done) << "the work is still waiting";
  go = true;
  ASSERT_TRUE(Pump([&] { return done; }));
  EXPECT_EQ(doneOn, std::this_thread::get_id());
  EXPECT_FALSE(job.Failed());
  EXPECT_EQ(job.Written(), (std::vector<std::string>{"show.epc", "show.scr"}));
}

TEST(BuildJob, ACancelReachesTheWorkAndItsErrorIsTheJobs) {
  TBuildJob job(0.01);
  bool done = false;
  job.OnDone = [&] { done = true; };
  job.Start([](TBuildJob& j) -> std::vector<std::string> {
    while (!j.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    throw Exception("The build was cancelled");
  });
  job.Cancel();
  ASSERT_TRUE(Pump([&] { return done; }));
  EXPECT_TRUE(job.Cancelled());
  EXPECT_TRUE(job.Failed());
  EXPECT_EQ(job.Error(), "The build was cancelled");
}

TEST(BuildJob, AJobThatGoesStopsItsWorkAndWaitsForIt) {
  std::atomic<bool> ended{false};
  bool done = false;
  {
    TBuildJob job(0.01);
    job.OnDone = [&] { done = true; };
    job.Start([&](TBuildJob& j) {
      while (!j.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ended = true;
      return std::vector<std::string>{};
    });
  }
  EXPECT_TRUE(ended) << "the work outlived its job";
  for (int i = 0; i < 5; ++i) Fl::wait(0.01);
  EXPECT_FALSE(done) << "a job that went tells of no end";
}

TEST(BuildJob, AFailureBeforeTheStartIsToldFromTheLoopAsAnyEnd) {
  TBuildJob job(0.01);
  std::string error;
  job.OnDone = [&] { error = job.Error(); };
  job.Fail("The saver program is missing");
  EXPECT_EQ(error, "") << "told at once, before the caller is ready";
  ASSERT_TRUE(Pump([&] { return !error.empty(); }));
  EXPECT_EQ(error, "The saver program is missing");
  EXPECT_TRUE(job.Failed());
}

TEST(BuildJob, AWatchedBuildReportsToTheJobAndStopsWithIt) {
  TBuildJob job(0.01);
  pack::TBuildOptions options;
  job.Watch(options);
  ASSERT_TRUE(options.OnPicture);
  ASSERT_NE(options.Cancel, nullptr);
  options.OnPicture(2, 2, 30, 40, "b.jpg");
  // The end of the pictures keeps the last one's file.
  options.OnPicture(3, 2, 40, 40, "");
  const TBuildJob::TProgress p = job.Progress();
  EXPECT_EQ(p.Number, 3u);
  EXPECT_EQ(p.BytesDone, 40u);
  EXPECT_EQ(p.File, "b.jpg");
  EXPECT_FALSE(*options.Cancel);
  job.Cancel();
  EXPECT_TRUE(*options.Cancel);
}

}  // namespace
}  // namespace show
