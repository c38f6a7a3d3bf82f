#include "showuninst/uMain.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <exception>

#include "platform/Graphics.h"
#include "showuninst/RemoveShow.h"

namespace show {

const char* const AppTitle = "Uninstall Screen Saver";

namespace {

Fl_Color ToFl(TColor color) {
  const uint32_t p = ColorToPixel(color);
  return fl_rgb_color(static_cast<uchar>(p >> 16), static_cast<uchar>(p >> 8),
                      static_cast<uchar>(p));
}

constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);
constexpr TColor clBtnHighlight = static_cast<TColor>(0x80000014);
constexpr TColor clPanel40 = 11069181;  // red 253, green 230, blue 168

// Labels draw their text from their top left corner, as the form's labels do.
// FLTK sets left-aligned text 3 pixels in from the box, so the box reaches 3
// pixels further out on either side.
Fl_Box* MakeLabel(int x, int y, int w, int h, const char* text, TColor color, int size) {
  Fl_Box* label = new Fl_Box(x - 3, y, w + 6, h, text);
  label->box(FL_NO_BOX);
  label->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
  label->labelfont(ArialBold());
  label->labelsize(size);
  label->labelcolor(ToFl(color));
  return label;
}

// An exception that leaves a handler is reported as the platform reports
// it: a message box with the program's title and the message.
template <typename F>
void Guarded(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    fl_message_title(AppTitle);
    fl_alert("%s", e.what());
  }
}

}  // namespace

int ArialBold() {
  // 'B' asks FLTK for the bold face of the family; fontconfig picks a
  // metric-compatible face where Arial itself is missing.
  static const int font = [] {
    Fl::set_font(FL_FREE_FONT, "BArial");
    return static_cast<int>(FL_FREE_FONT);
  }();
  return font;
}

TPanel::TPanel(int x, int y, int w, int h) : Fl_Group(x, y, w, h) { box(FL_FLAT_BOX); }

void TPanel::draw() {
  if (damage() & ~FL_DAMAGE_CHILD) {
    // Outer bevel lowered, inner bevel raised, then the face.
    const Fl_Color shadow = ToFl(clBtnShadow), light = ToFl(clBtnHighlight);
    auto frame = [](int x, int y, int w, int h, Fl_Color topLeft, Fl_Color bottomRight) {
      fl_color(topLeft);
      fl_xyline(x, y, x + w - 1);
      fl_yxline(x, y, y + h - 1);
      fl_color(bottomRight);
      fl_xyline(x, y + h - 1, x + w - 1);
      fl_yxline(x + w - 1, y, y + h - 1);
    };
    frame(x(), y(), w(), h(), shadow, light);
    frame(x() + 1, y() + 1, w() - 2, h() - 2, light, shadow);
    fl_rectf(x() + 2, y() + 2, w() - 4, h() - 4, color());
  }
  draw_children();
}

TButton::TButton(int x, int y, int w, int h, const char* caption, bool isDefault)
    : Fl_Button(x, y, w, h, caption), default_(isDefault) {}

void TButton::draw() {
  if (!default_) {
    Fl_Button::draw();
    return;
  }
  // The button's own box one pixel inside a dark frame.
  const int X = x(), Y = y(), W = w(), H = h();
  fl_color(active_r() ? FL_BLACK : FL_INACTIVE_COLOR);
  fl_rect(X, Y, W, H);
  resize(X + 1, Y + 1, W - 2, H - 2);
  Fl_Button::draw();
  resize(X, Y, W, H);
}

TfrmMain::TfrmMain() : Fl_Double_Window(252, 123, "Orvik") {
  const int font = ArialBold();
  color(ToFl(clBtnFace));
  labelfont(font);
  labelsize(12);
  labelcolor(ToFl(clWindowText));

  Panel40 = new TPanel(8, 8, 237, 53);
  Panel40->color(ToFl(clPanel40));
  // Positions inside the panel are counted from its corner.
  Label1 = MakeLabel(8 + 12, 8 + 8, 129, 15, "Uninstall Screen Saver", clTeal, 12);
  Label2 = MakeLabel(8 + 140, 8 + 32, 13, 15, "by", clWindowText, 12);
  Label3 = MakeLabel(8 + 160, 8 + 28, 53, 22, "Orvik", clBlue, 19);
  Panel40->end();

  Label4 = MakeLabel(8, 68, 237, 15, "Do you wish to remove this screen saver?", clWindowText, 12);

  // Created in tab order: the panel takes no focus, so btnOK starts with it.
  btnOK = new TButton(84, 92, 75, 25, "&OK", true);
  btnCancel = new TButton(168, 92, 75, 25, "&Cancel", false);
  for (TButton* b : {btnOK, btnCancel}) {
    b->labelfont(font);
    b->labelsize(12);
    b->labelcolor(ToFl(clWindowText));
    b->color(ToFl(clBtnFace));
  }
  btnOK->callback([](Fl_Widget*, void* form) { static_cast<TfrmMain*>(form)->btnOKClick(); }, this);
  btnCancel->callback([](Fl_Widget*, void* form) { static_cast<TfrmMain*>(form)->btnCancelClick(); },
                      this);
  end();

  // The close box and Esc (which FLTK sends to the window when nothing takes
  // it) cancel.
  callback([](Fl_Widget*, void* form) { static_cast<TfrmMain*>(form)->btnCancelClick(); }, this);

  // Dialog frame, not resizable, centred on the screen.
  size_range(w(), h(), w(), h());
  position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
  iconlabel(AppTitle);
  xclass("showuninst");
}

int TfrmMain::handle(int event) {
  // Enter presses the default button unless the cancel button has the focus.
  if (event == FL_SHORTCUT && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
      active_r()) {
    if (Fl::focus() == btnCancel)
      btnCancel->do_callback();
    else
      btnOK->do_callback();
    return 1;
  }
  return Fl_Double_Window::handle(event);
}

void TfrmMain::btnOKClick() {
  if (done_) return;
  done_ = true;
  Guarded([this] {
    deactivate();
    cursor(FL_CURSOR_WAIT);
    Fl::flush();
    RemoveShowFiles();
  });
  hide();
}

void TfrmMain::btnCancelClick() {
  if (done_) return;
  done_ = true;
  hide();
}

}  // namespace show
