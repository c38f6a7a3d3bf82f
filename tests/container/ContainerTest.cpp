// TCaUnpack and TCaUnpackImages: signature, index and the choice of graphic.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "samples/ContainerBuilder.h"
#include "samples/Pictures.h"
#include "showsaver/showfiles/CaUnpackImages.h"
#include "tests/support/TestSupport.h"

using namespace show;
using namespace show::test;

namespace {

class Container : public testing::Test {
 protected:
  // Writes the bytes as a file and opens it.
  bool Open(const Bytes& bytes) {
    WriteFile(dir_.File("show.epi"), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    return unpack_.Open(dir_.File("show.epi"));
  }
  TempDir dir_;
  TCaUnpackImages unpack_;
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void ExpectRangeError(const std::function<void()>& fn) {
  try {
    fn();
    ADD_FAILURE() << "no error";
  } catch (const ERangeError& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
}

// ---- Signature -------------------------------------------------------------

struct TSignatureCase {
  const char* Name;
  Bytes File;
  bool Matches;
};

TEST_F(Container, SignatureFailuresLeaveTheIndexZero) {
  Bytes withIndex = TContainerBuilder().Build();
  const std::vector<TSignatureCase> cases = {
      {"Empty", {}, false},
      {"Short", Text("ora light cabi"), false},
      {"NulInside", Text(std::string("ora light\0cabin", 15) + "0123456789"), false},
      {"WrongCase", Text("Ora light cabin0123456789"), false},
      {"LongerText", Text("ora light cabinet"), true},  // only the first 15 bytes count...
  };
  for (const auto& c : cases) {
    TCaUnpackImages u;
    WriteFile(dir_.File("s.epi"), std::vector<unsigned char>(c.File.begin(), c.File.end()));
    if (std::string(c.Name) == "LongerText") {
      // ...and then "inet" is read as the index length: range error.
      ExpectRangeError([&] { u.Open(dir_.File("s.epi")); });
      continue;
    }
    EXPECT_EQ(u.Open(dir_.File("s.epi")), c.Matches) << c.Name;
    EXPECT_EQ(u.DataSize(), c.File.size()) << c.Name;
    for (uint32_t i = 0; i < TCaUnpackImages::IndexSize; ++i) ASSERT_EQ(u.Index()[i], 0) << c.Name;
    // Every entry then points at 0 with no extension: the empty bitmap.
    TGraphic& g = u.GetImage(7);
    EXPECT_EQ(&g, &u.BmpImage()) << c.Name;
    EXPECT_EQ(g.Width(), 0) << c.Name;
  }
}

TEST_F(Container, ExactlyTheSignatureIsARangeError) {
  // Its last four bytes "abin" are taken as L, far more than the 11 in front.
  ExpectRangeError([&] { Open(Text("ora light cabin")); });
  EXPECT_EQ(unpack_.SignaturePos(), 0);
}

TEST_F(Container, HasSignatureAtTheEnd) {
  TCaUnpack u;
  WriteFile(dir_.File("e.bin"), std::string("xxxxxora light cabin"));
  u.LoadFromFile(dir_.File("e.bin"));
  EXPECT_TRUE(u.HasSignature(false));
  EXPECT_EQ(u.SignaturePos(), 5);
  EXPECT_FALSE(u.HasSignature(true));
  EXPECT_EQ(u.SignaturePos(), 0);

  TCaUnpack shortOne;
  WriteFile(dir_.File("s.bin"), std::string("ora light"));
  shortOne.LoadFromFile(dir_.File("s.bin"));
  EXPECT_FALSE(shortOne.HasSignature(false));
  EXPECT_EQ(shortOne.SignaturePos(), 9 - 15);  // FDataSize - 15, wrapped into int32
}

TEST_F(Container, MissingFileRaisesTheOpenError) {
  try {
    unpack_.Open(dir_.File("none.epi"));
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + dir_.File("none.epi") + "\". ", 0), 0u)
        << e.what();
  }
}

// ---- Index -----------------------------------------------------------------

TEST_F(Container, EmptyIndexIsAccepted) {
  Bytes f = Text("ora light cabin");
  Put32(f, 0);  // L = 0
  EXPECT_TRUE(Open(f));
  for (uint32_t i = 0; i < TCaUnpackImages::IndexSize; ++i) ASSERT_EQ(unpack_.Index()[i], 0);
  EXPECT_EQ(&unpack_.GetImage(0), &unpack_.BmpImage());
  EXPECT_EQ(&unpack_.GetImage(255), &unpack_.BmpImage());
}

TEST_F(Container, IndexIsReadAsStoredWhateverItsLeadingByte) {
  for (uint8_t lead : {0x00, 0x01, 0xFF}) {
    TContainerBuilder b;
    b.Lead = lead;
    b.Add(MakeBmp24(2, 2, 0x123456), ".bmp");
    TCaUnpackImages u;
    WriteFile(dir_.File("l.epi"), [&] { Bytes f = b.Build(); return std::vector<unsigned char>(f.begin(), f.end()); }());
    ASSERT_TRUE(u.Open(dir_.File("l.epi")));
    EXPECT_EQ(u.Index()[0], lead);
    TGraphic& g = u.GetImage(0);
    ASSERT_EQ(g.Width(), 2);
    EXPECT_EQ(u.BmpImage().Pixel(1, 1), 0x123456u);
    EXPECT_EQ(u.Index()[14], 0);  // after the one entry
  }
}

TEST_F(Container, IndexLengthsThatDoNotFit) {
  struct TCase {
    const char* Name;
    uint32_t L;
    bool Range;
  };
  // 3,329 bytes of index fill FIndex exactly; one more would not fit.
  const std::vector<TCase> cases = {
      {"Exactly256Entries", 3329, false},
      {"OneByteTooMany", 3330, true},
      {"LargerThanTheFile", 5000, true},    // wraps round below 0
      {"Huge", 0xFFFFFFF0u, true},           // wraps to a small value, then too long
      {"AllOnes", 0xFFFFFFFFu, true},
  };
  for (const auto& c : cases) {
    Bytes f = Text("ora light cabin");
    f.resize(15 + 4000, 0xAB);  // room for the longest fitting index
    Put32(f, c.L);
    TCaUnpackImages u;
    WriteFile(dir_.File("i.epi"), std::vector<unsigned char>(f.begin(), f.end()));
    if (c.Range) {
      ExpectRangeError([&] { u.Open(dir_.File("i.epi")); });
    } else {
      EXPECT_TRUE(u.Open(dir_.File("i.epi"))) << c.Name;
      EXPECT_EQ(u.Index()[TCaUnpackImages::IndexSize - 1], 0xAB) << c.Name;
    }
  }
}

TEST_F(Container, OffsetsOf2GiBOrMoreAreRangeErrors) {
  TContainerBuilder b;
  b.AddEntry(0x80000000u, ".bmp");
  b.AddEntry(0xFFFFFFFFu, ".jpg");
  b.AddEntry(0x80000000u, ".gif");  // positioned before the kind is looked at
  ASSERT_TRUE(Open(b.Build()));
  for (int32_t i = 0; i < 3; ++i) ExpectRangeError([&] { unpack_.GetImage(i); });
}

TEST_F(Container, EntryNumbersOutsideTheIndexAreRangeErrors) {
  ASSERT_TRUE(Open(TContainerBuilder().Build()));
  for (int32_t i : {-1, 256, 1000000}) ExpectRangeError([&] { unpack_.GetImage(i); });
}

// ---- Choice of graphic -------------------------------------------------------

TEST_F(Container, AlternatingKindsReuseTheTwoObjects) {
  TContainerBuilder b;
  b.Add(MakeBmp24(4, 3, 0xFF0000), ".bmp");
  b.Add(MakeJpeg(40, 30, 0x00FF00), ".jpeg", 5);
  b.Add(MakeBmp24(5, 2, 0x0000FF), ".bmp");
  b.Add(MakeJpeg(24, 16, 0xFF00FF), ".jpeg", 5);
  ASSERT_TRUE(Open(b.Build()));

  TGraphic& first = unpack_.GetImage(0);
  EXPECT_EQ(&first, &unpack_.BmpImage());
  EXPECT_EQ(first.Width(), 4);
  TGraphic& second = unpack_.GetImage(1);
  EXPECT_EQ(&second, &unpack_.JpegImage());
  EXPECT_EQ(second.Width(), 40);
  EXPECT_NEAR(static_cast<int>(second.PixelsFor(40, 30).At(20, 15) >> 8 & 0xFF), 255, 4);

  TGraphic& third = unpack_.GetImage(2);
  EXPECT_EQ(&third, &first);  // the same bitmap, now holding slide 3
  EXPECT_EQ(first.Width(), 5);
  EXPECT_EQ(unpack_.BmpImage().Pixel(0, 0), 0x0000FFu);
  TGraphic& fourth = unpack_.GetImage(3);
  EXPECT_EQ(&fourth, &second);
  EXPECT_EQ(second.Width(), 24);
  const uint32_t p = second.PixelsFor(24, 16).At(12, 8);
  EXPECT_NEAR(static_cast<int>(p >> 16), 255, 4);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 255, 4);
  EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), 0, 4);
}

TEST_F(Container, ExtensionsChooseTheObject) {
  const Bytes jpeg = MakeJpeg(16, 8, 0x808080);
  TContainerBuilder b;
  b.Add(jpeg, ".jpeg", 5);                     // 0: five bytes, no NUL
  b.Add(jpeg, ".jpg");                         // 1: ".jpg" and a NUL
  b.Add(MakeBmp24(3, 3, 0x010203), ".BMP");    // 2: capitals
  b.Add(MakeBmp24(3, 3, 0x010203), ".gif");    // 3: another kind
  b.AddEntry(15, "");                          // 4: empty
  b.Add(jpeg, ".JPG");                         // 5: capitals
  b.Add(MakeBmp24(2, 1, 0x0A0B0C), ".bmp");    // 6
  b.Add(jpeg, ".jpe");                         // 7: not a kind it knows
  ASSERT_TRUE(Open(b.Build()));

  // Before any BMP slide the bitmap is empty, and it stays so.
  for (int32_t i : {2, 3, 4, 5}) {
    TGraphic& g = unpack_.GetImage(i);
    EXPECT_EQ(&g, &unpack_.BmpImage()) << i;
    EXPECT_EQ(g.Width(), 0) << i;
  }
  for (int32_t i : {0, 1}) {
    TGraphic& g = unpack_.GetImage(i);
    EXPECT_EQ(&g, &unpack_.JpegImage()) << i;
    EXPECT_EQ(g.Width(), 16) << i;
  }
  unpack_.GetImage(6);
  // Afterwards unknown kinds give the last BMP slide, unchanged.
  for (int32_t i : {2, 3, 4, 5, 7}) {
    TGraphic& g = unpack_.GetImage(i);
    EXPECT_EQ(&g, &unpack_.BmpImage()) << i;
    EXPECT_EQ(g.Width(), 2) << i;
    EXPECT_EQ(unpack_.BmpImage().Pixel(1, 0), 0x0A0B0Cu) << i;
  }
}

TEST_F(Container, PictureAtTheVeryEndIsEmpty) {
  // Entries may point exactly at the end of the file: nothing left to read.
  TContainerBuilder b;
  b.Add(MakeBmp24(2, 2, 0x111111), ".bmp");
  b.Add(MakeJpeg(16, 16, 0x222222), ".jpg");
  Bytes f = b.Build();
  const uint32_t end = static_cast<uint32_t>(f.size());
  // Rebuild with two more entries that point at the end of the final file.
  b.AddEntry(end + 26, ".bmp");
  b.AddEntry(end + 26, ".jpg");
  f = b.Build();
  ASSERT_EQ(f.size(), end + 26u);
  ASSERT_TRUE(Open(f));
  EXPECT_EQ(unpack_.GetImage(0).Width(), 2);
  EXPECT_EQ(unpack_.GetImage(1).Width(), 16);
  TGraphic& bmp = unpack_.GetImage(2);
  EXPECT_EQ(bmp.Width(), 0);
  EXPECT_EQ(bmp.Height(), 0);
  TGraphic& jpeg = unpack_.GetImage(3);
  EXPECT_EQ(&jpeg, &unpack_.JpegImage());
  EXPECT_EQ(jpeg.Width(), 0);
  EXPECT_EQ(jpeg.Height(), 0);
  EXPECT_EQ(jpeg.PixelsFor(10, 10).Bits, nullptr);
}

TEST_F(Container, BrokenPicturesRaiseTheDecoderErrors) {
  TContainerBuilder b;
  b.Add(Text("not a bitmap"), ".bmp");
  b.Add(Text("not a jpeg at all"), ".jpg");
  ASSERT_TRUE(Open(b.Build()));
  try {
    unpack_.GetImage(0);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Bitmap image is not valid");
  }
  try {
    unpack_.GetImage(1);
    FAIL();
  } catch (const EJPEG& e) {
    EXPECT_STREQ(e.what(), "JPEG error #53");  // JERR_NO_SOI, "Not a JPEG file"
  }
}

}  // namespace

// ---- From memory --------------------------------------------------------------

// Bytes in memory read as the same bytes in a file: the signature, the index
// and pictures decoded when they are wanted, after the caller's copy is gone.
TEST(ContainerInMemory, ReadsAsTheFileWould) {
  TContainerBuilder b;
  b.Add(MakeBmp24(4, 3, 0xFF0000), ".bmp");
  b.Add(MakeJpeg(40, 30, 0x00FF00), ".jpeg", 5);
  TCaUnpackImages u;
  {
    Bytes bytes = b.Build();
    ASSERT_TRUE(u.OpenMemory(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  }
  EXPECT_EQ(u.GetImage(0).Width(), 4);
  EXPECT_EQ(u.BmpImage().Pixel(3, 2), 0xFF0000u);
  TGraphic& jpeg = u.GetImage(1);
  ASSERT_EQ(jpeg.Width(), 40);
  EXPECT_NEAR(static_cast<int>(jpeg.PixelsFor(40, 30).At(20, 15) >> 8 & 0xFF), 255, 4);

  TCaUnpackImages other;
  EXPECT_FALSE(other.OpenMemory(Text("no container here")));
  ExpectRangeError([&] { other.OpenMemory(Text("ora light cabin")); });
}
