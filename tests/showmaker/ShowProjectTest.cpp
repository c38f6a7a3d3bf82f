// The project model the maker edits: slide edits keep each caption with its
// picture, a saved project reads back as the same record, what showpack
// would refuse is not saved, and a cancelled build leaves nothing behind.
#include <gtest/gtest.h>
#include <utime.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/showpack/PictureFiles.h"
#include "tests/support/TestSupport.h"
#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowProject.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using pack::EShowPack;
using pack::TShowProject;

// Lists each slide as its picture's file name joined by "=" to the caption at the same index, so a
// caption that drifted away from its picture shows at once.
std::vector<std::string> Order(const TShowProject& p) {
  std::vector<std::string> out;
  for (size_t i = 0; i < p.Slides.size(); ++i)
    out.push_back(ExtractFileName(p.Slides[i].Image) + "=" + pack::CaptionText(p, i));
  return out;
}

// Only b and d carry captions, so an edit that shifts pictures without their captions leaves a
// caption on a bare picture or strips one from b or d.
TShowProject FourSlides() {
  TShowProject p = pack::NewProject("Four");
  for (const char* name : {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}) pack::AddSlide(p, name);
  pack::SetCaptionText(p, 1, "B");
  pack::SetCaptionText(p, 3, "D");
  return p;
}

TEST(ShowProject, SlideEditsKeepEachCaptionWithItsPicture) {
  struct TCase {
    const char* what;
    void (*edit)(TShowProject&);
    std::vector<std::string> expected;
  } cases[] = {
      {"move down", [](TShowProject& p) { pack::MoveSlide(p, 1, 2); }, {"a.jpg=", "c.jpg=", "b.jpg=B", "d.jpg=D"}},
      {"move first to last", [](TShowProject& p) { pack::MoveSlide(p, 0, 3); },
       {"b.jpg=B", "c.jpg=", "d.jpg=D", "a.jpg="}},
      {"move last to first", [](TShowProject& p) { pack::MoveSlide(p, 3, 0); },
       {"d.jpg=D", "a.jpg=", "b.jpg=B", "c.jpg="}},
      {"remove", [](TShowProject& p) { pack::RemoveSlide(p, 1); }, {"a.jpg=", "c.jpg=", "d.jpg=D"}},
      {"remove then add", [](TShowProject& p) { pack::RemoveSlide(p, 3); pack::AddSlide(p, "/p/e.jpg"); },
       {"a.jpg=", "b.jpg=B", "c.jpg=", "e.jpg="}},
      {"moves out of range do nothing", [](TShowProject& p) { pack::MoveSlide(p, 3, 4); pack::RemoveSlide(p, 9); },
       {"a.jpg=", "b.jpg=B", "c.jpg=", "d.jpg=D"}},
  };
  // Each case starts from a fresh four-slide project, so one edit's result never feeds the next.
  for (const TCase& c : cases) {
    TShowProject p = FourSlides();
    c.edit(p);
    EXPECT_EQ(Order(p), c.expected) << c.what;
    // ImageCount must follow the slide count after every edit, and stay at four when the
    // out-of-range edits change nothing.
    EXPECT_EQ(p.Settings.ImageCount, c.expected.size()) << c.what;
    // Nothing is left past the last slide.
    EXPECT_EQ(p.Settings.Captions[p.Slides.size()].Text[0], 0) << c.what;
    EXPECT_EQ(static_cast<int32_t>(p.Settings.Captions[p.Slides.size()].Font.Size), 0) << c.what;
  }
}

TEST(ShowProject, SortsAsAFoldersPicturesAreSortedCaptionsFollowing) {
  test::TempDir dir;
  const pack::Bytes jpeg = pack::EncodeJpeg(test::Quarters(32, 16), 90);
  test::WriteFile(dir.File("IMG_10.jpg"), test::WithExif(jpeg, 1, "", "2024:01:15 09:00:00"));
  test::WriteFile(dir.File("a.jpg"), test::WithExif(jpeg, 1, "", "2024:01:15 09:00:00"));
  test::WriteFile(dir.File("b.jpg"), test::WithExif(jpeg, 1, "", "2023:12:31 23:59:00"));
  // No EXIF time: the file's own, 1 March 2024 at noon local time.
  test::WriteFile(dir.File("img_2.jpg"), jpeg);
  // tm_year counts from 1900 and tm_mon from zero, so 124 and 2 give March 2024. A tm_isdst of -1
  // lets mktime decide daylight saving for local time.
  std::tm march{};
  march.tm_year = 124;
  march.tm_mon = 2;
  march.tm_mday = 1;
  march.tm_hour = 12;
  march.tm_isdst = -1;
  const utimbuf times{std::mktime(&march), std::mktime(&march)};
  ASSERT_EQ(utime(dir.File("img_2.jpg").c_str(), &times), 0);

  TShowProject p = pack::NewProject("Sorted");
  for (const char* name : {"img_2.jpg", "IMG_10.jpg", "b.jpg", "a.jpg"}) pack::AddSlide(p, dir.File(name));
  // Index 1 is IMG_10.jpg, and "ten" must go with it through both sorts.
  pack::SetCaptionText(p, 1, "ten");
  pack::SortSlides(p, pack::TSortBy::Name);
  // Names compare without case and with numbers taken by value, so img_2 comes before IMG_10
  // although "1" sorts before "2" as a letter.
  EXPECT_EQ(Order(p), (std::vector<std::string>{"a.jpg=", "b.jpg=", "img_2.jpg=", "IMG_10.jpg=ten"}));
  pack::SortSlides(p, pack::TSortBy::Time);
  // b is from 2023, a and IMG_10 share a January time, and img_2 falls back to its file time in
  // March. The two January pictures come out in the order the name sort left them.
  EXPECT_EQ(Order(p), (std::vector<std::string>{"b.jpg=", "a.jpg=", "IMG_10.jpg=ten", "img_2.jpg="}));
}

TEST(ShowProject, SavedProjectReadsBackAsTheSameRecord) {
  test::TempDir dir;
  fs::create_directories(dir.File("pics"));
  const pack::Bytes jpeg = pack::EncodeJpeg(test::Quarters(32, 16), 90);
  for (const char* name : {"pics/one.jpg", "pics/two.jpg"}) test::WriteFile(dir.File(name), jpeg);
  test::TempDir elsewhere;
  test::WriteFile(elsewhere.File("far.jpg"), jpeg);

  TShowProject p = pack::NewProject("Summer");
  pack::AddSlide(p, dir.File("pics/one.jpg"));
  pack::AddSlide(p, elsewhere.File("far.jpg"));
  pack::AddSlide(p, dir.File("pics/two.jpg"));
  // Only the third slide is lossless, and the read-back checks both a set flag and a clear one.
  p.Slides[2].Lossless = true;
  pack::SetCaptionText(p, 0, "Café\r\nat noon");
  pack::PutRecordText(p.Settings.Url, sizeof p.Settings.Url, "https://example.org/", "url");
  p.Settings.ShowTitle = 1;
  p.Settings.Interval = 12;
  p.Settings.Sequential = 0;
  p.Settings.BackColor = static_cast<TColor>(0x203040);
  // Clearing every effect and setting one lets the byte-for-byte comparison catch a single lost or
  // swapped flag.
  std::memset(p.Settings.Effects, 0, sizeof p.Settings.Effects);
  p.Settings.Effects[3] = 1;

  const std::string saved = dir.File("summer.json");
  pack::SaveProject(p, saved);
  const pack::TShowPlan plan = pack::ReadDescription(saved);
  // memcmp compares the whole settings record, so every field set above must survive the write and
  // the read.
  EXPECT_EQ(std::memcmp(&plan.Settings, &p.Settings, sizeof p.Settings), 0);
  // The plan's FileName comes from the name given to NewProject.
  EXPECT_EQ(plan.FileName, "Summer");
  ASSERT_EQ(plan.Slides.size(), 3u);
  EXPECT_TRUE(plan.Slides[2].Lossless);
  EXPECT_FALSE(plan.Slides[0].Lossless);

  // Pictures beside the description are named relative to it, so that the
  // two can move together; others by their full path.
  const std::vector<uint8_t> text = test::ReadFile(saved);
  const pack::Json doc = pack::Json::parse(text.begin(), text.end());
  EXPECT_EQ(doc["slides"][0]["image"], "pics/one.jpg");
  EXPECT_EQ(doc["slides"][1]["image"], elsewhere.File("far.jpg"));
  EXPECT_FALSE(doc.contains("file"));

  const TShowProject back = pack::LoadProject(saved);
  EXPECT_EQ(std::memcmp(&back.Settings, &p.Settings, sizeof p.Settings), 0);
  EXPECT_EQ(Order(back), Order(p));

  // Opened by a path relative to the working folder and saved elsewhere,
  // it names the same pictures.
  const TShowProject opened = pack::LoadProject(fs::relative(saved).string());
  pack::SaveProject(opened, elsewhere.File("moved.json"));
  const pack::TShowPlan moved = pack::ReadDescription(elsewhere.File("moved.json"));
  ASSERT_EQ(moved.Slides.size(), 3u);
  EXPECT_EQ(moved.Slides[0].Image, dir.File("pics/one.jpg"));
  EXPECT_EQ(moved.Slides[1].Image, elsewhere.File("far.jpg"));
}

TEST(ShowProject, WhatShowpackRefusesIsNotSaved) {
  test::TempDir dir;
  const std::string saved = dir.File("show.json");
  // The file already holds other text, so the test can check that a refused save leaves it byte
  // for byte as it was.
  test::WriteFile(saved, std::string("{\"kept\": true}"));

  TShowProject empty = pack::NewProject("Empty");
  try {
    pack::SaveProject(empty, saved);
    FAIL() << "a show of no slides was saved";
  } catch (const EShowPack& e) {
    EXPECT_NE(std::string(e.what()).find("slides: a show needs at least one slide"), std::string::npos) << e.what();
  }
  const std::vector<uint8_t> kept = test::ReadFile(saved);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "{\"kept\": true}");

  // A letter the show's code page lacks is refused as it is typed, and the
  // caption stays as it was.
  TShowProject p = pack::NewProject("Trip");
  pack::AddSlide(p, "/p/a.jpg");
  pack::SetCaptionText(p, 0, "Moscow");
  try {
    // These letters are not in the show's code page. The message counts slides from 1, so index 0
    // is "slide 1".
    pack::SetCaptionText(p, 0, "Москва");
    FAIL() << "Cyrillic letters were taken";
  } catch (const EShowPack& e) {
    EXPECT_NE(std::string(e.what()).find("the caption of slide 1: \"Москва\" has letters"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(pack::CaptionText(p, 0), "Moscow");

  // The project already has one slide, so this fills it to exactly kMaxSlides. One more must throw
  // and leave the count unchanged.
  for (size_t i = 1; i < pack::kMaxSlides; ++i) pack::AddSlide(p, "/p/x.jpg");
  EXPECT_THROW(pack::AddSlide(p, "/p/256.jpg"), EShowPack);
  EXPECT_EQ(p.Slides.size(), pack::kMaxSlides);
}

TEST(ShowProject, CancelledBuildLeavesNothingBehind) {
  test::TempDir dir;
  TShowProject p = pack::NewProject("Stop");
  for (int i = 0; i < 3; ++i) {
    const std::string path = dir.File("p" + std::to_string(i) + ".jpg");
    test::WriteFile(path, pack::EncodeJpeg(test::Quarters(32, 16), 90));
    pack::AddSlide(p, path);
  }
  const pack::TShowPlan plan = pack::ProjectPlan(p, "");
  std::atomic<bool> cancel{false};
  std::vector<size_t> told;
  size_t stopAt = 2;
  pack::TBuildOptions options;
  options.Plan = &plan;
  options.OutDir = dir.File("out/show");
  options.Saver = SHOWSAVER_EXE;
  options.Uninstaller = SHOWUNINST_EXE;
  options.Cancel = &cancel;
  // Pictures are numbered from 1. Cancelling when number reaches stopAt = 2 stops the build after
  // the second of the three, so told is {1, 2}.
  options.OnPicture = [&](size_t number, size_t count, uint64_t, uint64_t, const std::string&) {
    told.push_back(number);
    EXPECT_EQ(count, 3u);
    if (number == stopAt) cancel = true;
  };
  try {
    pack::BuildShow(options);
    FAIL() << "the build went on";
  } catch (const EShowPack& e) {
    EXPECT_NE(std::string(e.what()).find("cancelled"), std::string::npos) << e.what();
  }
  EXPECT_EQ(told, (std::vector<size_t>{1, 2}));
  // A cancelled build must remove the folders it created, up to "out" itself.
  EXPECT_FALSE(fs::exists(dir.File("out"))) << "the folders the build made stay";

  // A stopAt of 0 never matches a number, so this second build runs to the end. It writes the show
  // file named after the project, into the same folder.
  cancel = false;
  stopAt = 0;
  told.clear();
  const std::vector<std::string> written = pack::BuildShow(options);
  EXPECT_EQ(told, (std::vector<size_t>{1, 2, 3, 4}));
  EXPECT_TRUE(fs::exists(dir.File("out/show/Stop.epi")));
}

}  // namespace
}  // namespace show
