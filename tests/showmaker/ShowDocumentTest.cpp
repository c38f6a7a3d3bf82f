// The show being made, without a window: the autosave follows the changes
// and goes with a save, an older one is not offered, a failed open leaves
// the show as it was, pictures past the room of a show are counted, and
// the slide edits tell of each change.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/showpack/PictureFiles.h"
#include "tests/support/TestSupport.h"
#include "tools/showmaker/ShowDocument.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using maker::TAddedPictures;
using maker::TNewCaptions;
using maker::TShowDocument;

std::vector<std::string> Names(const TShowDocument& doc) {
  std::vector<std::string> out;
  for (size_t i = 0; i < doc.Project().Slides.size(); ++i)
    out.push_back(ExtractFileName(doc.Project().Slides[i].Image) + "=" + pack::CaptionText(doc.Project(), i));
  return out;
}

class ShowDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
    doc.OnChanged = [this] { ++changes; };
  }
  // Sets a file's time `ago` seconds back.
  static void Age(const std::string& path, int ago) {
    const time_t t = time(nullptr) - ago;
    const utimbuf times{t, t};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
  }

  test::TempDir dir;
  TShowDocument doc;
  int changes = 0;
};

TEST_F(ShowDocumentTest, AutosaveFollowsTheChangesAndGoesWithASave) {
  const std::string untitled = dir.File("data/showmaker/Untitled.json.autosave");
  EXPECT_EQ(doc.AutosavePath(), untitled);
  // Nothing changed: nothing kept.
  EXPECT_EQ(doc.WriteAutosave(), "");
  EXPECT_FALSE(fs::exists(untitled));

  doc.AddPictures({"/p/beach.jpg", "/p/tower.jpg"}, TNewCaptions::NoCaptions);
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(doc.AutosaveDue());
  EXPECT_EQ(doc.WriteAutosave(), "");
  ASSERT_TRUE(fs::exists(untitled));
  EXPECT_FALSE(doc.AutosaveDue());
  EXPECT_EQ(pack::LoadProject(untitled).Slides.size(), 2u);
  // A show never saved offers its kept changes whatever their age.
  EXPECT_EQ(doc.KeptChanges(), untitled);

  const std::string saved = dir.File("shows/beach.json");
  fs::create_directories(dir.File("shows"));
  doc.SaveTo(saved);
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(fs::exists(untitled)) << "the changes are in the description now";
  EXPECT_EQ(doc.Path(), saved);
  EXPECT_EQ(doc.AutosavePath(), dir.File("shows/.beach.json.autosave"));
  EXPECT_EQ(doc.Title(), "beach.json");

  // Changes after the save are kept beside it, and offered while newer.
  doc.Move(0, 1);
  ASSERT_EQ(doc.WriteAutosave(), "");
  const std::string kept = doc.AutosavePath();
  Age(saved, 60);
  EXPECT_EQ(doc.KeptChanges(), kept);
  TShowDocument next;
  next.Open(saved);
  EXPECT_EQ(Names(next), (std::vector<std::string>{"beach.jpg=", "tower.jpg="}));
  next.RestoreKept(kept);
  EXPECT_EQ(Names(next), (std::vector<std::string>{"tower.jpg=", "beach.jpg="}));
  EXPECT_TRUE(next.Modified()) << "restored changes are not saved yet";
  // Older than the description: a save came after it, and it goes.
  Age(kept, 120);
  EXPECT_EQ(doc.KeptChanges(), "");
  EXPECT_FALSE(fs::exists(kept));
}

TEST_F(ShowDocumentTest, AnAutosaveThatCannotBeWrittenSaysWhere) {
  // The data folder is a file: the kept changes have nowhere to go.
  test::WriteFile(dir.File("data"), std::string("not a folder"));
  doc.AddPictures({"/p/beach.jpg"}, TNewCaptions::NoCaptions);
  const std::string error = doc.WriteAutosave();
  EXPECT_EQ(error.rfind("Cannot keep the changes in " + doc.AutosavePath() + ": ", 0), 0u) << error;
  EXPECT_TRUE(doc.AutosaveDue()) << "the next try writes them";
}

TEST_F(ShowDocumentTest, AFailedOpenLeavesTheShowAsItWas) {
  doc.AddPictures({"/p/beach.jpg"}, TNewCaptions::NoCaptions);
  test::WriteFile(dir.File("broken.json"), std::string("{ not json"));
  EXPECT_THROW(doc.Open(dir.File("broken.json")), pack::EShowPack);
  EXPECT_THROW(doc.Open(dir.File("missing.json")), pack::EShowPack);
  EXPECT_EQ(Names(doc), (std::vector<std::string>{"beach.jpg="}));
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.Path(), "");
}

TEST_F(ShowDocumentTest, PicturesPastTheRoomOfAShowAreCounted) {
  struct TCase {
    size_t before, adding;
    size_t added;
    std::string leftOut;
    bool refused;
  } cases[] = {
      {0, 3, 3, "", false},
      {253, 3, 2, "Added 2 pictures. 1 picture was left out: a show holds 255 (the first left out is n2.jpg).", false},
      {254, 3, 1, "Added 1 picture. 2 pictures were left out: a show holds 255 (the first left out is n1.jpg).", false},
      {255, 2, 0, "2 pictures were left out: a show holds 255; remove slides to make room (the first left out is "
                  "n0.jpg).", false},
      // One alone is refused by its name, as the core refuses it.
      {255, 1, 0, "", true},
  };
  for (const TCase& c : cases) {
    TShowDocument d;
    std::vector<std::string> before, adding;
    for (size_t i = 0; i < c.before; ++i) before.push_back("/p/o" + std::to_string(i) + ".jpg");
    for (size_t i = 0; i < c.adding; ++i) adding.push_back("/p/n" + std::to_string(i) + ".jpg");
    d.AddPictures(before, TNewCaptions::NoCaptions);
    const TAddedPictures r = d.AddPictures(adding, TNewCaptions::NoCaptions);
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.adding));
    EXPECT_EQ(r.Added, c.added);
    EXPECT_EQ(r.LeftOut, c.leftOut);
    EXPECT_EQ(!r.Refusal.empty(), c.refused) << r.Refusal;
    EXPECT_EQ(d.Project().Slides.size(), c.before + c.added);
  }
}

TEST_F(ShowDocumentTest, SlideEditsTellOfEachChangeAndSortKeepsTheSelection) {
  doc.AddPictures({"/p/c.jpg", "/p/Beach day.jpg", "/p/a.jpg"}, TNewCaptions::FileName);
  EXPECT_EQ(Names(doc), (std::vector<std::string>{"c.jpg=c", "Beach day.jpg=Beach day", "a.jpg=a"}));
  EXPECT_EQ(changes, 1) << "one change for the pictures added together";

  int selected = 2;  // a.jpg
  ASSERT_TRUE(doc.Sort(pack::TSortBy::Name, selected));
  EXPECT_EQ(Names(doc), (std::vector<std::string>{"a.jpg=a", "Beach day.jpg=Beach day", "c.jpg=c"}));
  EXPECT_EQ(selected, 0);
  int none = -1;
  ASSERT_TRUE(doc.Sort(pack::TSortBy::Name, none));
  EXPECT_EQ(none, -1);

  doc.Move(0, 2);
  doc.Remove(0);
  EXPECT_EQ(Names(doc), (std::vector<std::string>{"c.jpg=c", "a.jpg=a"}));
  EXPECT_EQ(changes, 5);

  // A refused caption leaves the slide's own and tells of nothing.
  EXPECT_THROW(doc.SetCaptionText(0, "\xE6\x97\xA5\xE6\x9C\xAC"), pack::EShowPack);
  EXPECT_EQ(Names(doc)[0], "c.jpg=c");
  EXPECT_EQ(changes, 5);

  TShowDocument one;
  one.AddPictures({"/p/a.jpg"}, TNewCaptions::NoCaptions);
  int first = 0;
  EXPECT_FALSE(one.Sort(pack::TSortBy::Name, first)) << "one slide has no order to change";
}

TEST_F(ShowDocumentTest, FoldersGiveTheirPicturesInShowpacksOrder) {
  fs::create_directories(dir.File("trip"));
  const auto jpeg = pack::EncodeJpeg(test::Quarters(8, 8), 80);
  for (const char* name : {"b.jpg", "a.jpg"}) test::WriteFile(dir.File(std::string("trip/") + name), jpeg);
  std::vector<std::string> notes;
  const auto pictures = TShowDocument::PicturesIn({"/p/first.jpg", dir.File("trip")}, notes);
  EXPECT_EQ(pictures, (std::vector<std::string>{"/p/first.jpg", dir.File("trip/a.jpg"), dir.File("trip/b.jpg")}));
}

}  // namespace
}  // namespace show
