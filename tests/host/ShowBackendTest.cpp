#include "showsaver/host/ShowBackend.h"

#include <gtest/gtest.h>

namespace show {
namespace {

struct BackendCase {
  const char* forced;  // SHOW_BACKEND
  bool session;        // WAYLAND_DISPLAY set
  bool layerShell;     // what the compositor offers
  TShowBackend expected;
  bool asks;           // whether the compositor is asked
};

class FullScreenBackendTest : public ::testing::TestWithParam<BackendCase> {};

TEST_P(FullScreenBackendTest, Chooses) {
  const BackendCase& c = GetParam();
  int asked = 0;
  const TShowBackend b = FullScreenBackend(c.forced, c.session, [&] {
    ++asked;
    return c.layerShell;
  });
  EXPECT_EQ(b, c.expected);
  EXPECT_EQ(asked, c.asks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullScreenBackendTest,
    ::testing::Values(
        // Unforced: Wayland only where a session runs and its compositor can place the show.
        BackendCase{nullptr, true, true, TShowBackend::Wayland, true},
        BackendCase{nullptr, true, false, TShowBackend::X11, true},
        BackendCase{nullptr, false, true, TShowBackend::X11, false},
        // Forced either way, whatever runs; in any case.
        BackendCase{"x11", true, true, TShowBackend::X11, false},
        BackendCase{"X11", true, true, TShowBackend::X11, false},
        BackendCase{"wayland", false, false, TShowBackend::Wayland, false},
        BackendCase{"Wayland", true, false, TShowBackend::Wayland, false},
        // Anything else counts as unset.
        BackendCase{"", true, true, TShowBackend::Wayland, true},
        BackendCase{"gnome", true, false, TShowBackend::X11, true}));

}  // namespace
}  // namespace show
