// What showmaker says without its window: showpack's refusals in the
// window's words, the letters it offers, and the box after a build on
// each system.
#include <gtest/gtest.h>

#include <string>

#include "tools/showmaker/MakerWords.h"
#include "tools/showmaker/ShowUses.h"

namespace show::maker {
namespace {

// Each case pairs a core message with the window's wording. A field path becomes the name of its
// page or place. A slide index counted from zero becomes a count from one, so "slides[2]" reads
// "slide 3". A text that names no known field, or is already in window words, comes back
// unchanged.
TEST(MakerWords, TheDescriptionsFieldsBecomeTheWindows) {
  const std::pair<const char*, const char*> cases[] = {
      {"name (used as the file name; give \"file\"): must be a plain file name (no '/')",
       "the Name on the Show page (the show's files are named after it): it must be a plain file name (no '/')"},
      {"name (used as the file name; give \"file\"): is empty",
       "the Name on the Show page (the show's files are named after it): it is empty"},
      // After the path of the description being saved.
      {"/home/me/live.json: name (used as the file name; give \"file\"): must not begin with '.' or '-'",
       "/home/me/live.json: the Name on the Show page (the show's files are named after it): it must not begin "
       "with '.' or '-'"},
      {"name: \"X\" has letters", "the Name on the Show page: \"X\" has letters"},
      {"effects: no effect enabled: name at least one",
       "the Effects page: no effect is switched on: switch on at least one"},
      {"slides: a show needs at least one slide", "the show has no slides: add pictures to it"},
      {"slides[2].caption.text: \"X\" has letters", "the caption of slide 3: \"X\" has letters"},
      {"slides[0].caption.font: is 21 characters long", "the font of the caption of slide 1: it is 21 characters long"},
      {"slides[11].image: \"a\" is a folder, not a picture; for every picture in a folder give \"slides\": "
       "{\"from\": FOLDER}",
       "the picture of slide 12: \"a\" is a folder, not a picture"},
      {"sound: the sound file needs an extension such as \".mp3\"",
       "the music on the Music page: the sound file needs an extension such as \".mp3\""},
      {"copyright: is 257 characters long; the field holds 256",
       "the copyright on the Title screen page: it is 257 characters long; the field holds 256"},
      // What names no field stays as it is.
      {"/p/cut.jpg: not a readable JPEG image", "/p/cut.jpg: not a readable JPEG image"},
      {"the caption of slide 1: \"X\" has letters", "the caption of slide 1: \"X\" has letters"},
      {"names: a list", "names: a list"},
      {"slides[x]: odd", "slides[x]: odd"},
      {"", ""},
  };
  // The core text is streamed into any failure, so a mismatch names the case that broke.
  for (const auto& [core, window] : cases) EXPECT_EQ(MakerWords(core), window) << core;
}

// The offer replaces only some letters: "Łódź" keeps its ó and becomes "Lódz". Typed punctuation
// and newlines pass through. The offer is empty when any character has no Latin form, and also
// when nothing would change, as with "Café".
TEST(OfferedLetters, LatinLettersWhereEveryCharacterHasThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"\xD0\x94\xD0\xB0\xD1\x87\xD0\xB0", "Dacha"},                  // Дача
      {"Sea\xC5\x82 view\nat dusk", "Seal view\nat dusk"},            // lines stay
      {"Why? \xC5\x81\xC3\xB3\x64\xC5\xBA", "Why? L\xC3\xB3" "dz"},  // a question mark typed stays
      {"\xE6\x9D\xB1\xE4\xBA\xAC", ""},                               // 東京: none
      {"\xD0\x94\xD0\xB0\xD1\x87\xD0\xB0 \xF0\x9F\x8C\x9E", ""},      // an emoji: none for the whole
      {"Caf\xC3\xA9", ""},                                            // needs none
  };
  // The typed text is printed on failure because the cases are raw UTF-8 bytes.
  for (const auto& [typed, offer] : cases) EXPECT_EQ(OfferedLetters(typed), offer) << typed;
}

// ShowUsesFor takes the system, the saver's path and the setup's path, and builds a heading and a
// list of lines for the user to act on.
TEST(ShowUses, EachSystemNamesWhatMakesTheShowItsScreenSaver) {
  // Windows: the right-click Install of the saver and the setup, no idle
  // daemons.
  const TShowUses win =
      ShowUsesFor(TSystem::Windows, "C:\\Shows\\Dacha.scr", "C:\\Shows\\Dacha-setup.exe");
  // The heading uses only the file names, "Dacha.scr" and "Dacha-setup.exe", not their folders,
  // while the use lines keep the full paths.
  EXPECT_EQ(win.Heading, "The show is built. To make it your screen saver, right-click Dacha.scr and choose Install, "
                         "or run its setup Dacha-setup.exe (the one file to give to others):");
  // Asserting the size first stops the test before Uses[1] could be read out of range.
  ASSERT_EQ(win.Uses.size(), 2u);
  EXPECT_EQ(win.Uses[0].Where, "Right-click it and choose Install");
  EXPECT_EQ(win.Uses[0].Line, "C:\\Shows\\Dacha.scr");
  EXPECT_EQ(win.Uses[1].Line, "C:\\Shows\\Dacha-setup.exe");
  // An empty setup path drops both the setup clause from the heading and its use line, leaving one
  // use.
  const TShowUses bare = ShowUsesFor(TSystem::Windows, "C:\\Shows\\Dacha.scr", "");
  EXPECT_EQ(bare.Heading, "The show is built. To make it your screen saver, right-click Dacha.scr and choose Install:");
  ASSERT_EQ(bare.Uses.size(), 1u);
  // Neither Windows result, with or without a setup, mentions idle daemons in its heading or
  // lines.
  for (const TShowUses& uses : {win, bare}) {
    EXPECT_EQ(uses.Heading.find("idle"), std::string::npos);
    for (const pack::TSaverUse& use : uses.Uses) EXPECT_EQ(use.Line.find("swayidle"), std::string::npos);
  }
#ifndef _WIN32
  // Linux: the idle daemons' lines, as showpack prints them.
  const TShowUses lin = ShowUsesFor(TSystem::Linux, "/home/me/Dacha.scr", "");
  EXPECT_EQ(lin.Heading, "The show is built. To show it when the desktop is idle, give its line to one of these:");
  // Only the first and third of the three lines are checked. The third wraps the saver and its
  // "/s" argument in quotes inside a swayidle command with a 600 timeout.
  ASSERT_EQ(lin.Uses.size(), 3u);
  EXPECT_EQ(lin.Uses[0].Line, "/home/me/Dacha.scr -root");
  EXPECT_EQ(lin.Uses[2].Line, "swayidle timeout 600 '/home/me/Dacha.scr /s'");
#endif
}

}  // namespace
}  // namespace show::maker
