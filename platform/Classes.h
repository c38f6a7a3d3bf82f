// Streams and the string list of the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace show {

// Bytes read on demand at absolute positions. ReadAt never raises: it
// returns how many bytes it could read, fewer (or none) at the end of the
// data or on a read error.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual size_t ReadAt(uint64_t position, void* buffer, size_t count) const = 0;
  // How many bytes there are now.
  virtual int64_t Size() const = 0;
};

// Bytes held in memory, read as a file would be.
class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t ReadAt(uint64_t position, void* buffer, size_t count) const override;
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};

// A file opened for reading (others denied write access, as far as the
// system allows) or created, which replaces the whole content. Errors carry
// the platform texts "Cannot open file ..." and "Cannot create file ...".
class TFileStream : public TByteSource {
 public:
  enum Mode { fmOpenRead, fmCreate };
  TFileStream(const std::string& fileName, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Size() const override;
  // Reads up to count bytes; returns how many were read.
  size_t Read(void* buffer, size_t count);
  // Reads up to count bytes at the position without moving the file's own
  // position (pread); a file that shrank delivers only what is left.
  size_t ReadAt(uint64_t position, void* buffer, size_t count) const override;
  // Writes all count bytes or raises EFCreateError.
  void Write(const void* buffer, size_t count);

 private:
  int fd_ = -1;
  std::string fileName_;
};

// A growable block of bytes with a position. Positions from 0 to 2^31 - 1 are
// accepted; a larger one raises "Range check error".
class TMemoryStream {
 public:
  TMemoryStream() = default;

  // Replaces the content with the whole file.
  void LoadFromFile(const std::string& fileName);
  // Writes the whole content to the file in create mode.
  void SaveToFile(const std::string& fileName) const;

  // Reads up to count bytes from the position; a read past the end delivers
  // only what is there. Returns the number of bytes read.
  size_t Read(void* buffer, size_t count);
  // Writes at the position, growing the stream as needed.
  void Write(const void* buffer, size_t count);

  int64_t Size() const { return static_cast<int64_t>(data_.size()); }
  int64_t Position() const { return position_; }
  // Raises ERangeError for positions of 2^31 or more and below 0.
  void SetPosition(int64_t position);

  const uint8_t* Memory() const { return data_.data(); }
  uint8_t* Memory() { return data_.data(); }

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

// Lines of a text as the string list splits it: a line ends at CR, at LF or
// at the pair CR LF; a break at the very end adds no empty line; LF followed
// by CR is two breaks.
class TStringList {
 public:
  void SetText(const std::string& text);
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const { return lines_[static_cast<size_t>(i)]; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace show
