/*
 * Writes the .epi image container and reads its index back. TContainerWriter sends the signature
 * and then each picture through the sink, keeping a 13-byte entry for each with its offset and
 * length. Finish appends the index and its little-endian length, so every Add must come before it.
 * ReadContainerIndex reads the length from the last four bytes and checks it against the data. It
 * then parses the entries and gives each picture's length, from the stored length or else from
 * where the next picture starts.
 */
#include "tools/showpack/ShowContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ByteReader.h"
#include "tools/showpack/ShowDescription.h"

namespace show::pack {

// The signature goes first, so the first picture's offset equals kSignatureLength.
TContainerWriter::TContainerWriter(TSink sink) : sink_(std::move(sink)) { Put(kSignature, kSignatureLength); }

void TContainerWriter::Put(const void* data, size_t size) {
  sink_(data, size);
  size_ += size;
}

void TContainerWriter::Add(const uint8_t* image, size_t size, const std::string& ext) {
  if (entries_.size() >= kMaxEntries) throw EShowPack("the container holds at most 255 pictures");
  if (ext.empty() || ext.size() > 5) throw EShowPack("bad picture extension \"" + ext + "\"");
  // The index that follows must fit as well.
  const uint64_t indexBytes = 1 + 13 * (uint64_t{kMaxEntries}) + 4;
  if (size_ + size + indexBytes > kMaxContainerSize) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "this picture (%zu bytes) would take the container past %llu bytes, the most the saver can "
                  "address; the pictures before it fill %llu bytes",
                  size, static_cast<unsigned long long>(kMaxContainerSize),
                  static_cast<unsigned long long>(size_));
    throw EShowPack(text);
  }
  TImageEntry e{};
  // The size check above keeps size_ below 2^31, so the offset fits in 32 bits.
  e.Offset = static_cast<uint32_t>(size_);
  const auto length = static_cast<uint32_t>(size);
  std::memcpy(e.Unused, &length, 4);  // little-endian hosts only, as the record code
  std::memcpy(e.Ext, ext.data(), ext.size());
  entries_.push_back(e);
  Put(image, size);
}

void TContainerWriter::Finish() {
  // The count fits the single leading byte because Add stops at 255 entries.
  Bytes index(1 + sizeof(TImageEntry) * entries_.size());
  index[0] = static_cast<uint8_t>(entries_.size());
  if (!entries_.empty()) std::memcpy(index.data() + 1, entries_.data(), sizeof(TImageEntry) * entries_.size());
  Put(index.data(), index.size());
  const auto length = static_cast<uint32_t>(index.size());
  const uint8_t le[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                         static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
  Put(le, 4);
}

TContainerIndex ReadContainerIndex(const Bytes& data, const std::string& name) {
  if (data.size() < kSignatureLength + 4 || std::memcmp(data.data(), kSignature, kSignatureLength) != 0)
    throw EShowPack(name + ": not an image container (no \"ora light cabin\" signature)");
  if (data.size() > kMaxContainerSize) throw EShowPack(name + ": larger than the 2 GiB the saver can read");
  TContainerIndex idx;
  const size_t size = data.size();
  TByteReader r(data);
  r.Seek(size - 4);
  idx.IndexLength = r.U32();
  // The index must lie between the signature and the trailing length. For example, a 100-byte file
  // with a 15-byte signature allows L up to 81.
  if (idx.IndexLength > size - 4 - kSignatureLength)
    throw EShowPack(name + ": the index length " + std::to_string(idx.IndexLength) + " exceeds the data in front of it");
  if (idx.IndexLength > TCaUnpackImages::IndexSize)
    throw EShowPack(name + ": the index length " + std::to_string(idx.IndexLength) + " exceeds 256 entries");
  const size_t indexStart = size - 4 - idx.IndexLength;
  if (idx.IndexLength == 0) return idx;
  r.Seek(indexStart);
  idx.Leading = r.U8();
  // Bytes left over after the last whole 13-byte entry are not read as an entry.
  const size_t count = (idx.IndexLength - 1) / sizeof(TImageEntry);
  std::vector<uint32_t> starts;
  for (size_t i = 0; i < count; ++i) {
    TContainerEntry e;
    e.Offset = r.U32();
    e.Stored = r.U32();
    const auto* ext = reinterpret_cast<const char*>(r.Here());
    e.Ext = std::string(ext, strnlen(ext, 5));
    r.Skip(sizeof(TImageEntry) - 8);
    idx.Entries.push_back(e);
    starts.push_back(e.Offset);
  }
  std::sort(starts.begin(), starts.end());
  for (auto& e : idx.Entries) {
    if (e.Offset >= indexStart) continue;  // points at no picture; Length stays 0
    if (e.Stored > 0 && e.Stored <= indexStart - e.Offset) {
      e.Length = e.Stored;  // as this tool writes it
    } else {
      // Another writer: up to the next picture or the index.
      auto next = std::upper_bound(starts.begin(), starts.end(), e.Offset);
      const size_t end = next == starts.end() || *next > indexStart ? indexStart : *next;
      e.Length = static_cast<uint32_t>(end - e.Offset);
    }
  }
  return idx;
}

}  // namespace show::pack
