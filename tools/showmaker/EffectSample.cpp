/*
 * This widget loops one transition between two pictures. Layout renders the given pictures, or the
 * drawn samples, at the widget's size into first_ and second_. Restart puts first_ into frame_ and
 * starts the Before pause. A 20 ms timer calls Tick. Tick counts down the pause, has the runner
 * draw second_ onto frame_'s canvas in steps spread over kEffectFrames, waits the After pause and
 * restarts. The timer stops when the widget is hidden. draw hands frame_ to FLTK a row at a time.
 */
#include "tools/showmaker/EffectSample.h"

#include "tools/showmaker/MakerStyle.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

namespace show::maker {

namespace {

// One frame every 20 ms; the effect lasts about 1.2 s, the first picture
// stays half a second before it, the second 1.2 s after it.
constexpr double kFrameSeconds = 0.02;
constexpr int kEffectFrames = 60;
// Tick decrements before it tests, so a pause of 25 returns on 24 ticks and ends on the 25th.
constexpr int kBeforeFrames = 25;
constexpr int kAfterFrames = 60;

uint32_t Rgb(double r, double g, double b) {
  // Each channel is clamped to 0 to 255 and rounded, so 127.6 becomes 128.
  auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int shift) {
    const double x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    // t = 0 gives a, t = 1 gives b; values outside that extrapolate and are then clamped by Rgb.
    return x + (y - x) * t;
  };
  return Rgb(ch(16), ch(8), ch(0));
}

// The picture scaled to cover w x h, centred, the overhang cut off.
void Cover(const pack::TRgbImage& image, int32_t w, int32_t h, TBitmap& out) {
  out.SetSize(w, h);
  TBitmap source;
  pack::ToBitmap(image, source);
  // The larger of the two ratios makes both sides cover: a 400x300 picture in 200x100 gets scale
  // max(0.5, 0.33) = 0.5, so 200x150 with top = -25, and 25 rows are cut above and below.
  const double scale = std::max(static_cast<double>(w) / image.Width, static_cast<double>(h) / image.Height);
  // At least one pixel, so a tiny example still has a target rectangle.
  const int32_t sw = std::max<int32_t>(1, static_cast<int32_t>(std::lround(image.Width * scale)));
  const int32_t sh = std::max<int32_t>(1, static_cast<int32_t>(std::lround(image.Height * scale)));
  const int32_t left = (w - sw) / 2, top = (h - sh) / 2;
  out.Canvas().StretchDraw(TRect{left, top, left + sw, top + sh}, source);
}

// Rows of the frame for fl_draw_image: 0x00RRGGBB words to RGB bytes.
void FrameLine(void* data, int x, int y, int w, uchar* buf) {
  const auto* bitmap = static_cast<const TBitmap*>(data);
  const TPixelView v = bitmap->View();
  // The row starts at y times the stride; x and w are the span FLTK asks for.
  FltkRgb(v.Bits + static_cast<ptrdiff_t>(y) * v.Stride + x, w, buf);
}

}  // namespace

pack::TRgbImage SampleEvening(int32_t width, int32_t height) {
  // Row-major pixels, index y * width + x, as 0x00RRGGBB words.
  pack::TRgbImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  const double sunX = width * 0.68, sunY = height * 0.52, sunR = height * 0.16;
  for (int32_t y = 0; y < height; ++y) {
    const double v = static_cast<double>(y) / height;
    // Deep blue above, warm orange at the horizon.
    const uint32_t sky = v < 0.6 ? Mix(0x2B2D6E, 0xF29A4A, v / 0.6) : Mix(0xF29A4A, 0xFFD27F, (v - 0.6) / 0.4);
    for (int32_t x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      uint32_t p = sky;
      const double d = std::hypot(x - sunX, y - sunY);
      // A solid disc, then a halo out to 1.8 radii where t goes from 0 at the disc to 1 into the
      // sky.
      if (d < sunR) p = 0xFFF1C4;
      else if (d < sunR * 1.8) p = Mix(0xFFE0A0, sky, (d - sunR) / (sunR * 0.8));
      // Two ranges of hills, the nearer darker.
      const double farHills = 0.66 + 0.06 * std::sin(u * 7.0 + 1.0) + 0.03 * std::sin(u * 17.0);
      const double nearHills = 0.78 + 0.07 * std::sin(u * 4.0 + 2.5) + 0.02 * std::sin(u * 23.0);
      // The hills are tested after the sun, so they hide its lower part; the near range is tested
      // first because it lies lower and stands in front.
      if (v > nearHills) p = Mix(0x2A1A3A, 0x160E22, (v - nearHills) / (1.0 - nearHills));
      else if (v > farHills) p = 0x5A3558;
      image.Pixels[static_cast<size_t>(y) * width + x] = p;
    }
  }
  return image;
}

pack::TRgbImage SampleLake(int32_t width, int32_t height) {
  pack::TRgbImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int32_t y = 0; y < height; ++y) {
    const double v = static_cast<double>(y) / height;
    for (int32_t x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double hill = 0.45 + 0.10 * std::sin(u * 5.0 + 0.7) + 0.04 * std::sin(u * 13.0);
      const double shore = 0.64 + 0.015 * std::sin(u * 21.0);
      uint32_t p;
      if (v > shore) {
        p = Mix(0x3B8BC2, 0x1C4E7A, (v - shore) / (1.0 - shore));
        // Light on the water.
        if (std::fmod(y * 0.9 + std::sin(u * 40.0) * 2.0, 7.0) < 1.0) p = Mix(p, 0xFFFFFF, 0.25);
      } else if (v > hill) {
        // t runs from 0 at the hill line to 1 at the shore.
        p = Mix(0x5DAA4E, 0x2F6E35, (v - hill) / (shore - hill));
      } else {
        p = Mix(0x8EC9F0, 0xDDF0FB, v / hill);
        // A cloud.
        const double cx = (u - 0.3) / 0.16, cy = (v - 0.2) / 0.07;
        // An ellipse centred at 0.3 of the width and 0.2 of the height, with half-axes of 0.16 and
        // 0.07.
        if (cx * cx + cy * cy < 1.0) p = Mix(p, 0xFFFFFF, 0.85);
      }
      image.Pixels[static_cast<size_t>(y) * width + x] = p;
    }
  }
  return image;
}

TEffectSample::TEffectSample(int x, int y, int w, int h, const char* label)
    : Fl_Widget(x, y, w, h, label), runner_(TCcTransition::Create()) {
  box(FL_NO_BOX);
  Layout();
}

TEffectSample::~TEffectSample() { Fl::remove_timeout(TickCb, this); }

void TEffectSample::SetEffect(int effect) {
  effect_ = effect;
  Restart();
}

void TEffectSample::SetPictures(const pack::TRgbImage& first, const pack::TRgbImage& second) {
  // If either picture is empty or its pixel count does not match its size, both are dropped and
  // the drawn samples return.
  const bool given = first.Width > 0 && first.Height > 0 && second.Width > 0 && second.Height > 0 &&
                     first.Pixels.size() == static_cast<size_t>(first.Width) * first.Height &&
                     second.Pixels.size() == static_cast<size_t>(second.Width) * second.Height;
  pictureA_ = given ? first : pack::TRgbImage{};
  pictureB_ = given ? second : pack::TRgbImage{};
  Layout();
}

void TEffectSample::Layout() {
  // At least 1, so a widget of zero size still gets bitmaps to draw on.
  const int32_t fw = std::max(1, w()), fh = std::max(1, h());
  // Testing A alone is enough, as SetPictures keeps both or neither.
  if (pictureA_.Width > 0) {
    Cover(pictureA_, fw, fh, first_);
    Cover(pictureB_, fw, fh, second_);
  } else {
    pack::ToBitmap(SampleEvening(fw, fh), first_);
    pack::ToBitmap(SampleLake(fw, fh), second_);
  }
  frame_.SetSize(fw, fh);
  Restart();
}

void TEffectSample::Restart() {
  // A new runner: the old one may stand in the middle of an effect.
  runner_ = TCcTransition::Create();
  frame_.Canvas().Draw(0, 0, first_);
  phase_ = TPhase::Before;
  waitFrames_ = kBeforeFrames;
  redraw();
  Play();
}

void TEffectSample::Tick() {
  switch (phase_) {
    case TPhase::Before:
      if (--waitFrames_ > 0) return;
      // Begin is retried after each new pause of kBeforeFrames.
      if (!runner_->Begin(second_, frame_.Canvas(), effect_)) {
        // No such effect: the first picture stays.
        waitFrames_ = kBeforeFrames;
        return;
      }
      frameNumber_ = 0;
      phase_ = TPhase::Running;
      [[fallthrough]];
    case TPhase::Running: {
      // The steps spread evenly over the effect's frames, the last step in
      // its last frame, whatever the effect's count of steps.
      const int due = static_cast<int>(static_cast<int64_t>(++frameNumber_) * runner_->StepCount() / kEffectFrames);
      while (runner_->Running() && runner_->StepsDone() < due) runner_->Step();
      if (!runner_->Running()) {
        phase_ = TPhase::After;
        waitFrames_ = kAfterFrames;
      }
      redraw();
      return;
    }
    case TPhase::After:
      if (--waitFrames_ > 0) return;
      Restart();
      return;
  }
}

void TEffectSample::TickCb(void* sample) {
  auto* self = static_cast<TEffectSample*>(sample);
  // A widget hidden with its parent, with no FL_HIDE of its own, stops its timer here.
  if (!self->visible_r()) {
    self->Pause();
    return;
  }
  self->Tick();
  // The timer repeats only while playing_ stays set.
  if (self->playing_) Fl::repeat_timeout(kFrameSeconds, TickCb, sample);
}

void TEffectSample::Play() {
  // Restart calls Play while already playing; the guard keeps a second timer from being added.
  if (playing_ || !visible_r()) return;
  playing_ = true;
  Fl::add_timeout(kFrameSeconds, TickCb, this);
}

void TEffectSample::Pause() {
  playing_ = false;
  Fl::remove_timeout(TickCb, this);
}

int TEffectSample::handle(int event) {
  switch (event) {
    case FL_SHOW:
      // Shown again: from the start.
      Restart();
      break;
    case FL_HIDE:
      Pause();
      break;
    default:
      break;
  }
  return Fl_Widget::handle(event);
}

void TEffectSample::resize(int x, int y, int w, int h) {
  // A move alone keeps the running effect; only a new size renders the pictures again.
  const bool sized = w != this->w() || h != this->h();
  Fl_Widget::resize(x, y, w, h);
  if (sized) Layout();
}

void TEffectSample::draw() { DrawFrame(frame_, x(), y()); }

void DrawFrame(const TBitmap& frame, int x, int y) {
  // 3 bytes per pixel, RGB; const_cast only because the callback takes void*.
  if (frame.Width() > 0 && frame.Height() > 0)
    fl_draw_image(FrameLine, const_cast<TBitmap*>(&frame), x, y, frame.Width(), frame.Height(), 3);
}

}  // namespace show::maker
