// The screen's message boxes on X11: modal FLTK windows.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/fltk/Controls.h"
#include "showsaver/settings/ErrorReport.h"

namespace show {

namespace {

constexpr Fl_Font kBoxFont = FL_HELVETICA;
constexpr int kBoxFontSize = 14;
constexpr int kMargin = 14;
constexpr int kIconSize = 32;
// Text wider than this is wrapped at this width.
constexpr int kMaxTextWidth = 420;

// The error icon: a red disc with a white cross.
class TErrorIcon : public Fl_Widget {
 public:
  TErrorIcon(int x, int y) : Fl_Widget(x, y, kIconSize, kIconSize) {}
  void draw() override {
    fl_color(fl_rgb_color(200, 0, 0));
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID, 4);
    // The cross runs between 30% and 70% of the side: with 32 pixels, a is 9 and b is 23.
    const int a = w() * 3 / 10, b = w() - a;
    fl_line(x() + a, y() + a, x() + b, y() + b);
    fl_line(x() + b, y() + a, x() + a, y() + b);
    // Restores the default line style so later drawing is not four pixels wide.
    fl_line_style(0);
  }
};

// Text drawn as it stands: no '@' symbols and no '&' shortcut marks, since
// messages carry paths.
class TMessageText : public Fl_Widget {
 public:
  TMessageText(int x, int y, int w, int h, const std::string& text) : Fl_Widget(x, y, w, h), text_(text) {}
  void draw() override {
    fl_font(kBoxFont, kBoxFontSize);
    fl_color(FL_BLACK);
    fl_draw(text_.c_str(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP,
            nullptr, 0);
  }

 private:
  std::string text_;
};

class TScreenMessageBoxes : public TMessageBoxes {
 public:
  void MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon) override {
    fl_open_display();
    fl_font(kBoxFont, kBoxFontSize);
    int tw = 0, th = 0;
    // With tw 0 the text is measured unwrapped; if wider than kMaxTextWidth it is measured again
    // wrapped at that width to get its height.
    fl_measure(text.c_str(), tw, th, 0);
    if (tw > kMaxTextWidth) {
      tw = kMaxTextWidth;
      th = 0;
      fl_measure(text.c_str(), tw, th, 0);
    }
    th = std::max(th, icon == TMessageIcon::miError ? kIconSize : 0);
    const int iconW = icon == TMessageIcon::miError ? kIconSize + kMargin : 0;
    // Example: text wrapped to 420 with the error icon gives W = 14 + 46 + 420 + 14 = 494; 160 is
    // the floor, so the OK button always fits.
    const int W = std::max(kMargin + iconW + tw + kMargin, 160);
    const int H = kMargin + th + kMargin + 25 + kMargin;

    // Widgets made with new below become children of win, the current group, and are deleted with
    // it when the function returns.
    TDialogWindow win(W, H);
    win.copy_label(caption.c_str());
    win.color(FlColor(clBtnFace));
    if (icon == TMessageIcon::miError) new TErrorIcon(kMargin, kMargin);
    new TMessageText(kMargin + iconW, kMargin, tw + 2, th, text);
    auto* ok = new TPushButton((W - 75) / 2, H - kMargin - 25, 75, 25, "OK");
    ok->Default = true;
    // Both flags, so Enter and Esc each dismiss the box.
    ok->Cancel = true;
    ok->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
    win.end();
    win.size_range(W, H, W, H);
    win.set_modal();
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    win.position(sx + (sw - W) / 2, sy + (sh - H) / 2);
    // Shown modal, then the loop below waits until the OK callback (or the close box) hides it.
    win.show();
    ok->take_focus();
    while (win.shown()) Fl::wait();
  }
};

}  // namespace

TMessageBoxes& ScreenMessageBoxes() {
  // One instance for the program's lifetime.
  static TScreenMessageBoxes boxes;
  return boxes;
}

}  // namespace show
