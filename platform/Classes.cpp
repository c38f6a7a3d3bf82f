/*
 * Implements the in-memory byte source, the growable memory stream and the line splitting of the
 * string list. TMemorySource and TMemoryStream both keep their bytes in a vector and copy out with
 * memcpy, clamping each read at the end of the data. The stream keeps its own position, which Read
 * and Write advance and which SetPosition checks against the 2^31 - 1 limit. File loading and
 * saving go through TFileStream.
 */
#include "platform/Classes.h"

#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/SysUtils.h"

namespace show {

size_t TMemorySource::ReadAt(uint64_t position, void* buffer, size_t count) const {
  if (position >= bytes_.size()) return 0;
  // The minimum is taken in 64 bits so a large count cannot wrap; with 10 bytes, position 7 and
  // count 5, it copies 3.
  const size_t n = std::min<uint64_t>(count, bytes_.size() - position);
  std::memcpy(buffer, bytes_.data() + position, n);
  return n;
}

// ---- TMemoryStream ------------------------------------------------------

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, TFileStream::fmOpenRead);
  const int64_t size = f.Size();
  std::vector<uint8_t> data(static_cast<size_t>(size));
  // The vector is cut to what Read delivered, so a file that shrank after Size leaves no zero
  // bytes at the end.
  data.resize(f.Read(data.data(), data.size()));
  data_ = std::move(data);
  position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  TFileStream f(fileName, TFileStream::fmCreate);
  f.Write(data_.data(), data_.size());
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (position_ >= Size()) return 0;
  const size_t avail = static_cast<size_t>(Size() - position_);
  const size_t n = count < avail ? count : avail;
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  const size_t end = static_cast<size_t>(position_) + count;
  // A position past the end leaves a zero-filled gap: with size 4, position 6 and 2 bytes written,
  // the size becomes 8 and bytes 4 and 5 are 0.
  if (end > data_.size()) data_.resize(end);
  // A zero count skips the copy, since data() of an empty vector may be null.
  if (count) std::memcpy(data_.data() + position_, buffer, count);
  position_ = static_cast<int64_t>(end);
}

void TMemoryStream::SetPosition(int64_t position) {
  if (position < 0 || position > 0x7FFFFFFF) RaiseRangeError();
  position_ = position;
}

// ---- TStringList --------------------------------------------------------

void TStringList::SetText(const std::string& text) {
  lines_.clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    lines_.push_back(text.substr(start, i - start));
    if (i < n && text[i] == '\r') ++i;
    // CR LF is consumed as one break; "a\n\rb" gives "a", "" and "b", and "a\n" gives only "a"
    // because the loop ends at the end of the text.
    if (i < n && text[i] == '\n') ++i;
  }
}

}  // namespace show
