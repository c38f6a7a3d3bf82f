// The Wayland window with its canvas, in this process, on a private headless
// sway: what the canvas draws reaches the output frame after frame, whichever
// of its two buffers each frame goes out in.
#include <gtest/gtest.h>
#include <cairo.h>
#include <poll.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Colors.h"
#include "platform/wayland/WaylandApp.h"
#include "platform/wayland/WaylandWindow.h"
#include "tests/support/Skips.h"
#include "tests/wayland/SwaySession.h"

namespace show {
namespace {

constexpr int kW = 320, kH = 240;

class WaylandWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sway_ = std::make_unique<test::SwaySession>(kW, kH);
    if (!sway_->Ready()) SHOW_SKIP_OR_FAIL("no headless sway here: " + sway_->Why());
    ::setenv("WAYLAND_DISPLAY", sway_->DisplayPath().c_str(), 1);
    app_ = std::make_unique<TWaylandApp>();
    ASSERT_FALSE(app_->Outputs().empty());
    ASSERT_TRUE(app_->HasLayerShell());
  }
  void TearDown() override {
    app_.reset();
    sway_.reset();
  }

  // Runs the loop's steps until cond holds or five seconds pass.
  template <class F>
  bool PumpUntil(F cond) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{wl_display_get_fd(app_->Display()), POLLIN, 0};
      ::poll(&p, 1, 5);
      app_->ProcessMessages();
    }
    return true;
  }

  // The output's pixels as 0x00RRGGBB, row by row; empty when grim fails.
  std::vector<uint32_t> Screenshot() {
    const std::string path = sway_->Work() + "/shot.png";
    std::vector<uint32_t> pixels;
    if (!sway_->Run("grim -o HEADLESS-1 " + test::ShellQuote(path))) return pixels;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) == kW &&
        cairo_image_surface_get_height(s) == kH) {
      const auto* d = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
      const int stride = cairo_image_surface_get_stride(s) / 4;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) pixels.push_back(d[y * stride + x] & 0xFFFFFF);
    }
    cairo_surface_destroy(s);
    return pixels;
  }

  std::unique_ptr<test::SwaySession> sway_;
  std::unique_ptr<TWaylandApp> app_;
};

// Strips drawn one frame apart: a drawing while the compositor holds the
// last frame's buffer goes into the other buffer, which first takes what the
// frames before drew into the first. That buffer, and the output, show every
// strip over the first fill, no part lost and none from an older frame.
TEST_F(WaylandWindowTest, FramesAfterFramesShowEverythingDrawn) {
  TWaylandWindow window(*app_, *app_->Outputs().front(), Bounds(0, 0, kW, kH));
  window.Show();
  ASSERT_TRUE(PumpUntil([&] { return window.Configured(); }));
  TCanvas& c = window.Canvas();
  ASSERT_EQ(c.ClipRect(), Rect(0, 0, kW, kH));

  struct Step {
    TRect rect;
    TColor color;
  };
  const Step steps[] = {
      {Rect(0, 0, kW, kH), 0x0000FF},        // red all over
      {Rect(0, 0, kW, 20), 0x00FF00},        // a green strip at the top
      {Rect(0, 220, kW, kH), 0xFF0000},      // a blue one at the bottom
      {Rect(100, 0, 110, kH), 0xFFFFFF},     // a white column over both
      {Rect(0, 100, kW, 140), 0x00FFFF},     // a yellow band
      {Rect(300, 120, 320, 130), 0x808080},  // a grey patch in the band
  };
  std::vector<uint32_t> expected(static_cast<size_t>(kW) * kH, 0);
  const auto draw = [&](const Step& s) {
    c.Brush.Color = s.color;
    c.FillRect(s.rect);
    for (int y = s.rect.Top; y < s.rect.Bottom; ++y)
      for (int x = s.rect.Left; x < s.rect.Right; ++x)
        expected[static_cast<size_t>(y) * kW + x] = ColorToPixel(s.color);
  };
  // Two steps at a time: the second drawn at once after the first went out,
  // while the compositor holds its buffer.
  for (size_t i = 0; i < std::size(steps); i += 2) {
    ASSERT_TRUE(PumpUntil([&] { return !window.FrameInFlight(); }));
    const int64_t frames = window.FramesPresented();
    draw(steps[i]);
    window.Present();
    ASSERT_EQ(window.FramesPresented(), frames + 1);
    draw(steps[i + 1]);
    // The buffer the canvas moved to holds the whole picture, not only the
    // last step: the compositor may read any part of it.
    const TSurface& surface = c.Surface();
    std::vector<uint32_t> held;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) held.push_back(surface.Bits[static_cast<size_t>(y) * surface.Stride + x]);
    EXPECT_TRUE(held == expected) << "after step " << i + 1;
    ASSERT_TRUE(PumpUntil([&] { return window.FramesPresented() > frames + 1 && !window.FrameInFlight(); }));
  }
  std::vector<uint32_t> shown;
  ASSERT_TRUE(PumpUntil([&] {
    shown = Screenshot();
    return shown == expected;
  })) << (shown.empty() ? "grim took no screenshot" : "the output differs from what was drawn");
}

}  // namespace
}  // namespace show
