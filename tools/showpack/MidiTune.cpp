#include "tools/showpack/MidiTune.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"
#include "tools/showpack/ShowDescription.h"

namespace show::pack {

namespace {

constexpr int kTicks = 480;  // per quarter note

struct TEvent {
  uint32_t Tick;
  int Order;  // at the same tick: set-up, then note-offs, then note-ons
  std::vector<uint8_t> Data;
};

void Note(std::vector<TEvent>& ev, int channel, int key, int velocity, uint32_t start, uint32_t length) {
  ev.push_back({start, 2, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)}});
  ev.push_back({start + length, 1, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0}});
}

void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while ((v >>= 7) != 0) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(buf[--n]);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

}  // namespace

std::vector<uint8_t> MakeTune() {
  std::vector<TEvent> ev;
  // Tempo 96 bpm: 625,000 microseconds per quarter note.
  ev.push_back({0, 0, {0xFF, 0x51, 0x03, 0x09, 0x89, 0x68}});
  ev.push_back({0, 0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}});  // 4/4
  ev.push_back({0, 0, {0xC0, 11}});  // channel 1: vibraphone
  ev.push_back({0, 0, {0xC1, 89}});  // channel 2: warm pad
  ev.push_back({0, 0, {0xC2, 32}});  // channel 3: acoustic bass
  ev.push_back({0, 0, {0xB1, 7, 70}});
  ev.push_back({0, 0, {0xB2, 7, 90}});

  // C, A minor, F, G: the chord tones from the root upwards.
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  // Melody per pass: eighth notes as steps through the chord tones an
  // octave up (index into root, third, fifth, octave; -1 a rest).
  const int figures[4][8] = {
      {0, 1, 2, 3, 2, 1, -1, 1},
      {2, -1, 3, 2, 1, 2, 0, -1},
      {3, 2, 1, 2, 3, -1, 2, 1},
      {0, 2, 1, 3, -1, 2, 3, 2},
  };
  const uint32_t bar = 4 * kTicks;
  uint32_t t = 0;
  for (int pass = 0; pass < 4; ++pass) {
    for (int c = 0; c < 4; ++c, t += bar) {
      const int* ch = chords[c];
      for (int k = 0; k < 3; ++k) Note(ev, 1, ch[k], 50, t, bar - 20);
      Note(ev, 2, ch[0] - 24, 80, t, 2 * kTicks - 20);
      Note(ev, 2, ch[2] - 24, 70, t + 2 * kTicks, 2 * kTicks - 20);
      const int* fig = figures[(pass + c) % 4];
      for (int n = 0; n < 8; ++n) {
        if (fig[n] < 0) continue;
        const int key = fig[n] == 3 ? ch[0] + 24 : ch[fig[n]] + 12;
        Note(ev, 0, key, n % 2 == 0 ? 88 : 72, t + static_cast<uint32_t>(n) * kTicks / 2, kTicks / 2 - 30);
      }
    }
  }
  // The last chord rings out on C.
  for (int k : {60, 64, 67, 72}) Note(ev, 1, k, 50, t, bar);
  Note(ev, 0, 84, 80, t, bar);
  Note(ev, 2, 36, 80, t, bar);
  t += bar;
  ev.push_back({t + kTicks, 3, {0xFF, 0x2F, 0x00}});  // end of track

  std::stable_sort(ev.begin(), ev.end(),
                   [](const TEvent& a, const TEvent& b) { return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order; });
  std::vector<uint8_t> track;
  uint32_t last = 0;
  for (const TEvent& e : ev) {
    PutVarLen(track, e.Tick - last);
    last = e.Tick;
    track.insert(track.end(), e.Data.begin(), e.Data.end());
  }

  // Header: format 0, one track, kTicks per quarter note.
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kTicks >> 8, kTicks & 0xFF,
                               'M', 'T', 'r', 'k'};
  file.reserve(file.size() + 4 + track.size());
  Put32(file, static_cast<uint32_t>(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

void WriteTune(const std::string& path) {
  const std::vector<uint8_t> tune = MakeTune();
  if (const int err = WriteFileAtomic(path, tune.data(), tune.size()))
    throw EShowPack(path + ": cannot write: " + SysErrorMessage(err));
}

}  // namespace show::pack
