// A cursor over bytes that are really there, for every parser of file
// structures. Each read first checks what remains; a read or seek past the
// end delivers 0, moves nowhere and marks the reader failed, so a parser may
// read a group of fields and check Failed once, or ask Has(n) first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace show {

class TByteReader {
 public:
  enum TOrder { LittleEndian, BigEndian };

  TByteReader(const uint8_t* data, size_t size, TOrder order = LittleEndian)
      : data_(data), size_(size), order_(order) {}
  explicit TByteReader(std::span<const uint8_t> bytes, TOrder order = LittleEndian)
      : TByteReader(bytes.data(), bytes.size(), order) {}

  bool Has(size_t n) const { return n <= size_ - pos_; }
  size_t Pos() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return size_ - pos_; }
  bool Failed() const { return failed_; }
  void SetOrder(TOrder order) { order_ = order; }
  // The bytes from the position on; valid for Remaining() bytes.
  const uint8_t* Here() const { return data_ + pos_; }

  bool Seek(size_t pos) {
    if (pos > size_) return Fail();
    pos_ = pos;
    return true;
  }
  bool Skip(size_t n) {
    if (!Has(n)) return Fail();
    pos_ += n;
    return true;
  }
  uint8_t U8() { return static_cast<uint8_t>(Read(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Read(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Read(4)); }
  // Compares the next bytes with text and moves past them when they match.
  bool Match(const char* text, size_t n) {
    if (!Has(n)) return false;
    for (size_t i = 0; i < n; ++i)
      if (data_[pos_ + i] != static_cast<uint8_t>(text[i])) return false;
    pos_ += n;
    return true;
  }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  uint64_t Read(size_t n) {
    if (!Has(n)) return Fail();
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      const size_t at = order_ == LittleEndian ? n - 1 - i : i;
      v = v << 8 | data_[pos_ + at];
    }
    pos_ += n;
    return v;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  TOrder order_;
  bool failed_ = false;
};

}  // namespace show
