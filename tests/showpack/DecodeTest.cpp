// The one way in for pictures: the kind by the first bytes alone (near
// misses included), every kind decoded upright, whole and fitted to a box,
// transparent parts over the background asked for, and each way of failing
// reported as what it is, the decoder's reason naming the picture.
#include <gtest/gtest.h>

#include <string>

#include "platform/Graphics.h"
#include "tests/showpack/PictureFiles.h"
#include "tools/showpack/ShowDecode.h"
#include "tools/showpack/ShowDescription.h"

namespace show {
namespace {

using pack::Bytes;
using pack::TDecodeFailure;
using pack::TImageKind;
using pack::TRgbImage;

// The bytes of a literal, embedded NULs included.
template <size_t N>
Bytes B(const char (&s)[N]) {
  // N counts the literal's whole array, so N - 1 drops only the closing NUL and keeps embedded
  // ones: B("II*\0") gives four bytes, and B("BM") (N = 3) gives two.
  return Bytes(s, s + N - 1);
}

uint32_t PixelAt(const TRgbImage& image, int32_t x, int32_t y) {
  // Pixels is row-major, so (x, y) sits at y * Width + x; in a 60-wide picture, (2, 1) is index
  // 62. Each operand is cast to size_t before the multiply, so the product is computed in size_t
  // rather than int32_t.
  return image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(image.Width) + static_cast<size_t>(x)];
}

// Red top-left, green top-right, blue bottom-left, white bottom-right.
void ExpectUpright(const TRgbImage& image, const std::string& what) {
  // The four probes are the centres of the quarters; for 60 x 80 they are (15, 20), (45, 20), (15,
  // 60) and (45, 60). The tolerance of 40 passed to test::Near leaves room for lossy encodings
  // such as JPEG.
  const int32_t w = image.Width, h = image.Height;
  EXPECT_TRUE(test::Near(PixelAt(image, w / 4, h / 4), 0xFF0000, 40)) << what;
  EXPECT_TRUE(test::Near(PixelAt(image, 3 * w / 4, h / 4), 0x00FF00, 40)) << what;
  EXPECT_TRUE(test::Near(PixelAt(image, w / 4, 3 * h / 4), 0x0000FF, 40)) << what;
  EXPECT_TRUE(test::Near(PixelAt(image, 3 * w / 4, 3 * h / 4), 0xFFFFFF, 40)) << what;
}

TEST(DecodeTest, TheKindComesFromTheFirstBytesAlone) {
  struct TCase {
    const char* What;
    Bytes Head;
    TImageKind Kind;
  };
  // Most near misses differ from a real signature by one byte or a missing byte, so detection has
  // to check the whole signature. The ftyp cases share one box header and differ only in the brand
  // after it.
  const TCase cases[] = {
      {"JPEG", B("\xFF\xD8\xFF\xE0"), TImageKind::Jpeg},
      {"JPEG start with no marker after it", B("\xFF\xD8\x00\xE0"), TImageKind::Unknown},
      {"BMP", B("BM"), TImageKind::Bmp},
      {"PNG", B("\x89PNG\r\n\x1A\n"), TImageKind::Png},
      {"PNG signature cut short", B("\x89PNG\r\n\x1A"), TImageKind::Unknown},
      {"GIF87a", B("GIF87a"), TImageKind::Gif},
      {"GIF89a", B("GIF89a"), TImageKind::Gif},
      {"GIF of no known version", B("GIF88a"), TImageKind::Unknown},
      {"TIFF, little-endian", B("II*\0"), TImageKind::Tiff},
      {"TIFF, big-endian", B("MM\0*"), TImageKind::Tiff},
      {"BigTIFF, little-endian", B("II+\0"), TImageKind::Tiff},
      {"TIFF with its byte order mixed", B("II\0*"), TImageKind::Unknown},
      {"WebP", B("RIFF\x10\0\0\0WEBPVP8L"), TImageKind::WebP},
      {"a RIFF file of sound", B("RIFF\x10\0\0\0WAVEfmt "), TImageKind::Unknown},
      {"HEIC", B("\0\0\0\x18" "ftypheic"), TImageKind::Heif},
      {"AVIF", B("\0\0\0\x18" "ftypavif"), TImageKind::Heif},
      {"an MP4 video", B("\0\0\0\x18" "ftypmp42"), TImageKind::Unknown},
      {"text", B("hello"), TImageKind::Unknown},
      {"nothing", {}, TImageKind::Unknown},
  };
  // Only the head bytes are passed, with no file name, so the kind cannot come from an extension.
  for (const TCase& c : cases) EXPECT_EQ(pack::DetectImageKind(c.Head), c.Kind) << c.What;
}

TEST(DecodeTest, EveryKindComesOutUprightWholeAndFittedToTheBox) {
  test::TempDir dir;
  TBitmap png;
  // The source is portrait, so a quarter turn that was missed or doubled would swap width and
  // height and fail the 60 x 80 checks below.
  const TRgbImage portrait = test::Quarters(60, 80);
  pack::ToBitmap(portrait, png);
  test::WritePng(png, dir.File("quarters.png"));
  struct TCase {
    const char* What;
    Bytes File;
    TImageKind Kind;
  };
  // The EXIF and TIFF cases store the picture turned by AsCameraStores with orientation 6 or 8.
  // The result is 60 x 80 and upright only if the decoder honours the tag.
  const TCase cases[] = {
      {"JPEG", pack::EncodeJpeg(portrait, 95), TImageKind::Jpeg},
      // Stored on its side, upright by its EXIF orientation.
      {"JPEG turned by EXIF", test::WithExif(pack::EncodeJpeg(test::AsCameraStores(portrait, 6), 95), 6),
       TImageKind::Jpeg},
      {"BMP", pack::EncodeBmp24(portrait), TImageKind::Bmp},
      {"PNG", test::ReadFile(dir.File("quarters.png")), TImageKind::Png},
      {"TIFF turned by its tag", test::Tiff(dir, test::AsCameraStores(portrait, 8), 8), TImageKind::Tiff},
  };
  for (const TCase& c : cases) {
    const pack::TDecodedPicture whole = pack::DecodePicture(c.File, {"whole"});
    ASSERT_TRUE(whole) << c.What << ": " << whole.Reason;
    EXPECT_EQ(whole.Kind, c.Kind) << c.What;
    EXPECT_EQ(whole.Picture.Width, 60) << c.What;
    EXPECT_EQ(whole.Picture.Height, 80) << c.What;
    ExpectUpright(whole.Picture, c.What);

    // A box of another shape: the picture keeps its own.
    const pack::TDecodedPicture fitted = pack::DecodePicture(c.File, {"fitted", clBlack, 40, 20});
    ASSERT_TRUE(fitted) << c.What << ": " << fitted.Reason;
    EXPECT_EQ(fitted.Picture.Width, 15) << c.What;
    EXPECT_EQ(fitted.Picture.Height, 20) << c.What;
    // The pixel count must match the reported size: 15 x 20 = 300 entries.
    ASSERT_EQ(fitted.Picture.Pixels.size(), 15u * 20u) << c.What;
    ExpectUpright(fitted.Picture, std::string(c.What) + ", fitted");
    // Its own size, upright, tells the caller it was shrunk.
    EXPECT_EQ(fitted.FullWidth, 60) << c.What;
    EXPECT_EQ(fitted.FullHeight, 80) << c.What;

    // A box larger than the picture: never blown up.
    const pack::TDecodedPicture large = pack::DecodePicture(c.File, {"large", clBlack, 600, 800});
    ASSERT_TRUE(large) << c.What;
    EXPECT_EQ(large.Picture.Width, 60) << c.What;
    EXPECT_EQ(large.Picture.Height, 80) << c.What;
    EXPECT_EQ(large.FullWidth, 60) << c.What;
    EXPECT_EQ(large.FullHeight, 80) << c.What;
  }
}

TEST(DecodeTest, TransparentPartsShowTheBackgroundAsked) {
  test::TempDir dir;
  // WebP: the left half transparent. GIF: the right half transparent.
  const Bytes webp = test::WebP(8, 4, 0x00FF00);
  const Bytes gif = test::Gif(dir, 8, 4, 0xFF0000);
  for (const TColor background : {clWhite, clBlack}) {
    // The TColor is mapped to the 0xRRGGBB value the decoded pixels hold. In the 8-wide pictures,
    // (1, 1) lies in the left half and (6, 1) in the right half.
    const uint32_t bg = background == clWhite ? 0xFFFFFF : 0x000000;
    const pack::TDecodedPicture w = pack::DecodePicture(webp, {"w.webp", background});
    ASSERT_TRUE(w) << w.Reason;
    EXPECT_EQ(PixelAt(w.Picture, 1, 1), bg);
    EXPECT_EQ(PixelAt(w.Picture, 6, 1), 0x00FF00u);
    const pack::TDecodedPicture g = pack::DecodePicture(gif, {"g.gif", background});
    ASSERT_TRUE(g) << g.Reason;
    EXPECT_EQ(PixelAt(g.Picture, 1, 1), 0xFF0000u);
    EXPECT_EQ(PixelAt(g.Picture, 6, 1), bg);
  }
}

TEST(DecodeTest, EachFailureSaysWhatItIsAndNamesThePicture) {
  // A real JPEG is needed so that the cut case below stops inside a genuine header.
  const Bytes jpeg = pack::EncodeJpeg(test::Busy(64, 48), 90);
  struct TCase {
    const char* What;
    Bytes File;
    TDecodeFailure Failure;
    const char* Refusal;  // a part of showpack's refusal, after the name
  };
  const TCase cases[] = {
      {"no bytes", {}, TDecodeFailure::Empty, " is empty (0 bytes)"},
      {"text", B("hello"), TDecodeFailure::NotKnown, ": not a picture showpack reads (JPEG, PNG"},
      {"JPEG cut in its header", test::Cut(jpeg, 30), TDecodeFailure::Damaged, ": not a readable JPEG image: "},
      {"BMP header only", B("BM\1\2\3\4\5\6\7\x08"), TDecodeFailure::Damaged, ": not a readable BMP image: "},
      {"PNG cut after its signature", B("\x89PNG\r\n\x1A\n\0\0\0\x0D"), TDecodeFailure::Damaged,
       ": not a readable PNG image: "},
      {"GIF signature only", B("GIF89a"), TDecodeFailure::Damaged, ": the GIF picture does not decode: "},
      {"TIFF header only", B("II*\0\x08\0\0\0"), TDecodeFailure::Damaged, ": the TIFF picture does not decode: "},
      {"WebP header only", B("RIFF\x10\0\0\0WEBPVP8 "), TDecodeFailure::Damaged, ": the WebP picture does not decode: "},
  };
  for (const TCase& c : cases) {
    // Every case uses the same name and a 16 x 16 box, so the failure depends only on the bytes.
    const pack::TDecodedPicture d = pack::DecodePicture(c.File, {"pic.x", clBlack, 16, 16});
    EXPECT_FALSE(d) << c.What;
    EXPECT_EQ(d.Failure, c.Failure) << c.What;
    EXPECT_TRUE(d.Picture.Pixels.empty()) << c.What;
    // Only Damaged carries the decoder's own reason. Empty and NotKnown leave Reason empty, and
    // their wording comes from RefusePicture alone.
    EXPECT_EQ(d.Reason.empty(), c.Failure != TDecodeFailure::Damaged) << c.What << ": " << d.Reason;
    try {
      // Every failed decode must throw EShowPack here; reaching ADD_FAILURE means RefusePicture
      // returned instead.
      pack::RefusePicture(d, "pic.x");
      ADD_FAILURE() << c.What << ": no refusal";
    } catch (const pack::EShowPack& e) {
      // rfind(..., 0) == 0 checks that the message starts with the picture's name followed
      // directly by the expected refusal.
      EXPECT_EQ(std::string(e.what()).rfind(std::string("pic.x") + c.Refusal, 0), 0u) << c.What << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace show
