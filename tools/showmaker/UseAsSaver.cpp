#include "tools/showmaker/UseAsSaver.h"

#ifndef _WIN32

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Window.H>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "tools/showidle/IdleConfig.h"
#include "tools/showidle/IdleInstall.h"

namespace show::maker {

namespace {

constexpr int kMargin = 16;
constexpr int kFontSize = 13;
constexpr int kLineHeight = 28;
constexpr int kButtonWidth = 190;
constexpr int kMinutesWidth = 70;
// What `use` did and the service's line, each wrapped on up to two lines:
// they name the show's full path and the unit's or the entry's.
constexpr int kTwoLines = 2 * kLineHeight - 12;
constexpr int kRowHeight = 2 * kLineHeight + 2 * kTwoLines + 16;
// How often the service's line is read again while the box is open.
constexpr double kStatusEvery = 1.0;
const Fl_Color kHeading = fl_rgb_color(0x5E, 0x5C, 0x64);
const Fl_Color kErrorText = fl_rgb_color(0xC0, 0x1C, 0x28);

class TStatusLine;

// What the button needs; the status line owns it, so that it goes with the
// window.
struct TUseRow {
  std::string Scr, Program;
  Fl_Spinner* Minutes = nullptr;
  Fl_Output* Done = nullptr;
  TStatusLine* Status = nullptr;
};

// The service's line, read again every second from the first use until the
// box closes.
class TStatusLine : public Fl_Box {
 public:
  TStatusLine(int x, int y, int w, int h, std::unique_ptr<TUseRow> row) : Fl_Box(x, y, w, h), row_(std::move(row)) {
    align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
    labelsize(kFontSize);
  }
  ~TStatusLine() override { Fl::remove_timeout(Refresh, this); }
  void Say(const std::string& text, bool error) {
    // FLTK draws "@name" in a label as a symbol.
    std::string shown;
    for (char c : text) shown += c == '@' ? std::string("@@") : std::string(1, c);
    copy_label(shown.c_str());
    labelcolor(error ? kErrorText : kHeading);
    tooltip(nullptr);
    redraw();
  }
  void Follow() {
    Say(IdleStatusLine(), false);
    if (!Fl::has_timeout(Refresh, this)) Fl::add_timeout(kStatusEvery, Refresh, this);
  }

 private:
  static void Refresh(void* self) {
    auto* line = static_cast<TStatusLine*>(self);
    line->Say(IdleStatusLine(), false);
    Fl::repeat_timeout(kStatusEvery, Refresh, self);
  }
  std::unique_ptr<TUseRow> row_;
};

void UseClicked(Fl_Widget*, void* data) {
  auto* row = static_cast<TUseRow*>(data);
  const int minutes = static_cast<int>(row->Minutes->value());
  const TIdleOutcome done = UseIdleShow(row->Scr, minutes * 60, false, row->Program);
  if (done.Code != 0) {
    row->Status->Say(done.Line, true);
    return;
  }
  // What `use` did stays copyable: on sway it is the line for the config.
  row->Done->value(done.Line.c_str());
  row->Status->Follow();
}

}  // namespace

int AddUseAsSaver(Fl_Window& box, int y, const std::string& scr, const std::string& idleProgram) {
  // The window grows by the row without moving what is in it.
  Fl_Widget* resizable = box.resizable();
  box.resizable(nullptr);
  box.size(box.w(), box.h() + kRowHeight);
  box.resizable(resizable);

  auto owned = std::make_unique<TUseRow>();
  TUseRow* row = owned.get();
  row->Scr = scr;
  row->Program = idleProgram;
  const int w = box.w() - 2 * kMargin;
  auto* heading = new Fl_Box(kMargin, y, w, kLineHeight, "Or let showsaver's idle service start it when you are away:");
  heading->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  heading->labelsize(kFontSize);
  heading->labelcolor(kHeading);

  const int rowY = y + kLineHeight;
  row->Minutes = new Fl_Spinner(kMargin, rowY, kMinutesWidth, kLineHeight);
  row->Minutes->range(1, kIdleMaxSeconds / 60);
  row->Minutes->step(1);
  row->Minutes->value(kIdleDefaultSeconds / 60);
  row->Minutes->textsize(kFontSize + 1);
  auto* unit = new Fl_Box(kMargin + kMinutesWidth + 6, rowY, 110, kLineHeight, "minutes idle");
  unit->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  unit->labelsize(kFontSize);
  auto* use = new Fl_Button(kMargin + kMinutesWidth + 120, rowY - 2, kButtonWidth, kLineHeight + 4,
                            "Use as my screen saver");
  use->labelsize(kFontSize);
  use->box(FL_GTK_UP_BOX);
  use->callback(UseClicked, row);
  // What `use` did, on a line of its own that can be copied.
  auto* done = new Fl_Multiline_Output(kMargin, rowY + kLineHeight + 6, w, kTwoLines);
  done->wrap(1);
  row->Done = done;
  row->Done->textsize(kFontSize);
  row->Done->box(FL_FLAT_BOX);
  row->Done->color(box.color());

  row->Status = new TStatusLine(kMargin, rowY + kLineHeight + kTwoLines + 10, w, kTwoLines, std::move(owned));
  if (idleProgram.empty()) {
    use->deactivate();
    row->Status->Say("The idle service showidle is not installed beside showmaker or on PATH.", true);
  } else {
    row->Status->Say(IdleStatusLine(), false);
  }
  return y + kRowHeight;
}

std::string FindIdleProgram() {
  const auto runs = [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; };
  char own[4096];
  const ssize_t n = ::readlink("/proc/self/exe", own, sizeof own - 1);
  if (n > 0) {
    const std::string self(own, static_cast<size_t>(n));
    const std::string beside = self.substr(0, self.rfind('/') + 1) + "showidle";
    if (runs(beside)) return beside;
  }
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(at, end - at);
    if (!dir.empty() && dir[0] == '/' && runs(dir + "/showidle")) return dir + "/showidle";
    at = end + 1;
  }
  return {};
}

}  // namespace show::maker

#else

namespace show::maker {

int AddUseAsSaver(Fl_Window&, int y, const std::string&, const std::string&) { return y; }
std::string FindIdleProgram() { return {}; }

}  // namespace show::maker

#endif
