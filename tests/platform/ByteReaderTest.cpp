#include "platform/ByteReader.h"

#include <gtest/gtest.h>

namespace show {
namespace {

const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};

TEST(ByteReader, ReadsInEitherOrder) {
  TByteReader le(kBytes, sizeof kBytes);
  EXPECT_EQ(le.U8(), 0x01u);
  EXPECT_EQ(le.U16(), 0x0302u);
  EXPECT_EQ(le.U32(), 0x07060504u);
  EXPECT_EQ(le.Remaining(), 0u);
  EXPECT_FALSE(le.Failed());
  TByteReader be(kBytes, sizeof kBytes, TByteReader::BigEndian);
  EXPECT_EQ(be.U8(), 0x01u);
  EXPECT_EQ(be.U16(), 0x0203u);
  EXPECT_EQ(be.U32(), 0x04050607u);
  EXPECT_FALSE(be.Failed());
}

// A read or move past the end delivers 0, stays where it was and marks the
// reader failed; what fits still reads afterwards.
TEST(ByteReader, OverrunsFailWithoutMoving) {
  TByteReader r(kBytes, sizeof kBytes);
  ASSERT_TRUE(r.Seek(5));
  EXPECT_FALSE(r.Has(3));
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.Pos(), 5u);
  EXPECT_FALSE(r.Skip(3));
  EXPECT_FALSE(r.Seek(8));
  EXPECT_EQ(r.Pos(), 5u);
  EXPECT_EQ(r.U16(), 0x0706u);
  EXPECT_TRUE(r.Seek(7));
  EXPECT_EQ(r.U8(), 0u);
  // Sizes near the top of size_t do not wrap the check.
  EXPECT_FALSE(r.Has(SIZE_MAX));
  EXPECT_FALSE(r.Skip(SIZE_MAX));
}

TEST(ByteReader, MatchMovesOnlyOnAMatch) {
  TByteReader r(reinterpret_cast<const uint8_t*>("RIFFdata"), 8);
  EXPECT_FALSE(r.Match("RIFX", 4));
  EXPECT_EQ(r.Pos(), 0u);
  EXPECT_TRUE(r.Match("RIFF", 4));
  EXPECT_FALSE(r.Match("data!", 5));
  EXPECT_TRUE(r.Match("data", 4));
  EXPECT_FALSE(r.Failed());
}

}  // namespace
}  // namespace show
