/*
 * Builds the dialog controls on FLTK widgets and gives the dialog window its keyboard handling.
 * TDialogWindow::handle gets the Enter, Esc, Tab and arrow keys. It walks the window's widgets
 * depth first to find tab stops, radio groups and the default or cancel button. Check boxes, radio
 * buttons and panels decline those keys so that they reach the window. A TUpDown and its
 * TBuddyEdit point at each other: the up-down keeps a clamped position and rewrites the buddy's
 * text, and a held mouse button steps it through a repeating FLTK timeout.
 */
#include "platform/fltk/Controls.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace show {

Fl_Color FlColor(TColor color) {
  const uint32_t p = ColorToPixel(color);
  // The pixel is read as 0xRRGGBB, and each uchar cast keeps the low byte of its shift.
  return fl_rgb_color(uchar(p >> 16), uchar(p >> 8), uchar(p));
}

Fl_Font DialogFont() {
  // The lambda runs only on the first call and registers the font in the slot after FL_FREE_FONT;
  // every later call returns that same slot.
  static const Fl_Font font = [] {
    const Fl_Font f = static_cast<Fl_Font>(FL_FREE_FONT + 1);
    Fl::set_font(f, "BArial");
    return f;
  }();
  return font;
}

void UseDialogFont(Fl_Widget* widget) {
  widget->labelfont(DialogFont());
  widget->labelsize(kDialogFontSize);
}

void UseDialogBackground() {
  const uint32_t face = ColorToPixel(clBtnFace);
  Fl::background(uchar(face >> 16), uchar(face >> 8), uchar(face));
}

void RunDialog(Fl_Window& dialog, const std::function<void(const std::exception&)>& report) {
  dialog.show();
  // Fl::wait returns after each batch of events, so a caught exception ends only that batch, and
  // the loop runs until the dialog is hidden.
  while (dialog.shown()) {
    try {
      Fl::wait();
    } catch (const std::exception& e) {
      report(e);
    }
  }
}

void DrawPanelBevels(int x, int y, int w, int h, Fl_Color fill) {
  const Fl_Color shadow = FlColor(static_cast<TColor>(0x80000010));     // button shadow
  const Fl_Color highlight = FlColor(static_cast<TColor>(0x80000014));  // button highlight
  // The first colour's lines stop one pixel short, so the bottom-left and top-right corners get
  // the second colour: for a 10×10 frame at 0,0 the left column covers y 0..8 and the right column
  // y 0..9.
  auto frame = [](int X, int Y, int W, int H, Fl_Color topLeft, Fl_Color bottomRight) {
    if (W <= 0 || H <= 0) return;
    fl_color(topLeft);
    fl_yxline(X, Y + H - 2, Y);      // left column, without the bottom-left pixel
    fl_xyline(X, Y, X + W - 2);      // top row, without the top-right pixel
    fl_color(bottomRight);
    fl_yxline(X + W - 1, Y, Y + H - 1);  // right column
    fl_xyline(X, Y + H - 1, X + W - 1);  // bottom row
  };
  frame(x, y, w, h, shadow, highlight);                  // outer: lowered
  frame(x + 1, y + 1, w - 2, h - 2, highlight, shadow);  // inner: raised
  // The fill is 4 pixels smaller than the frame each way, so a frame 4 or less across has nothing
  // to fill.
  if (w > 4 && h > 4) {
    fl_color(fill);
    fl_rectf(x + 2, y + 2, w - 4, h - 4);
  }
}

// ---- TDialogWindow ----------------------------------------------------------

namespace {

bool Plain(bool shiftAllowed = false) {
  // Ctrl, Alt and Meta always count; Shift counts only without shiftAllowed, which lets Shift+Tab
  // through.
  const int mods = FL_CTRL | FL_ALT | FL_META | (shiftAllowed ? 0 : FL_SHIFT);
  return (Fl::event_state() & mods) == 0;
}

bool Usable(const Fl_Widget* w) { return w->visible_r() && w->active_r(); }

// Every widget below group, depth first in creation order.
void Descendants(Fl_Group* group, std::vector<Fl_Widget*>& out) {
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* child = group->child(i);
    out.push_back(child);
    if (Fl_Group* g = child->as_group()) Descendants(g, out);
  }
}

// The usable radio buttons of the radio button's group, in creation order.
std::vector<TRadioButton*> RadioGroup(const TRadioButton* radio) {
  std::vector<TRadioButton*> group;
  Fl_Group* parent = radio->parent();
  for (int i = 0; parent && i < parent->children(); ++i)
    if (auto* r = dynamic_cast<TRadioButton*>(parent->child(i)); r && Usable(r)) group.push_back(r);
  return group;
}

// The button of a radio group that Tab stops at: the checked one, else the first.
TRadioButton* GroupStop(const TRadioButton* radio) {
  const std::vector<TRadioButton*> group = RadioGroup(radio);
  for (TRadioButton* r : group)
    if (r->value()) return r;
  return group.empty() ? nullptr : group.front();
}

// role points at the Default or Cancel member, and the first flagged button in depth-first order
// wins.
TPushButton* FindButton(Fl_Group* window, bool TPushButton::*role) {
  std::vector<Fl_Widget*> all;
  Descendants(window, all);
  for (Fl_Widget* w : all)
    if (auto* b = dynamic_cast<TPushButton*>(w); b && b->*role) return b;
  return nullptr;
}

}  // namespace

bool TDialogWindow::MoveFocus(int direction) {
  std::vector<Fl_Widget*> all, stops;
  Descendants(this, all);
  for (Fl_Widget* w : all) {
    // Groups, widgets that never show focus and radio buttons other than their group's stop are
    // skipped, which leaves one stop per radio group.
    if (w->as_group() || !w->visible_focus() || !Usable(w)) continue;
    if (auto* r = dynamic_cast<TRadioButton*>(w); r && GroupStop(r) != r) continue;
    stops.push_back(w);
  }
  if (stops.empty()) return false;
  // The focus on a radio button counts as the focus on its group's stop.
  Fl_Widget* focus = Fl::focus();
  if (auto* r = dynamic_cast<TRadioButton*>(focus)) focus = GroupStop(r);
  const auto it = std::find(stops.begin(), stops.end(), focus);
  const int n = static_cast<int>(stops.size());
  // With the focus outside the stops, from is -1 going forward or 0 going backward, so the first
  // step lands on the first stop or on the last.
  const int from = it == stops.end() ? (direction > 0 ? -1 : 0) : static_cast<int>(it - stops.begin());
  // A widget that refuses the focus is passed over, so that the focus never
  // sticks in front of it; once round, the focus stays where it was.
  for (int step = 1; step <= n; ++step) {
    // The double modulo keeps the index non-negative: with n = 3, from = 0 and direction -1, (-1 %
    // 3 + 3) % 3 = 2.
    Fl_Widget* next = stops[static_cast<size_t>(((from + step * direction) % n + n) % n)];
    if (next == focus || next->take_focus()) break;
  }
  // Returns true whenever a stop exists, even if no widget took the focus, so Tab is consumed.
  return true;
}

bool TDialogWindow::MoveInRadioGroup(int direction) {
  auto* radio = dynamic_cast<TRadioButton*>(Fl::focus());
  if (!radio || radio->window() != this) return false;
  const std::vector<TRadioButton*> group = RadioGroup(radio);
  const auto it = std::find(group.begin(), group.end(), radio);
  if (it == group.end()) return false;
  const int n = static_cast<int>(group.size());
  // Unlike the up-down, the arrows wrap: +1 from the last button goes to the first.
  TRadioButton* next = group[static_cast<size_t>(((it - group.begin() + direction) % n + n) % n)];
  next->take_focus();
  // setonly clears the siblings' checks, and the callback runs only when the check actually
  // changes.
  if (!next->value()) {
    next->setonly();
    next->do_callback();
  }
  return true;
}

int TDialogWindow::handle(int event) {
  if (event != FL_KEYBOARD && event != FL_SHORTCUT) return Fl_Double_Window::handle(event);
  switch (Fl::event_key()) {
    case FL_Enter:
    case FL_KP_Enter:
      if (!Plain()) break;
      // A focused push button of this window takes Enter even when inactive, so Enter on a
      // disabled button never falls through to the default button.
      if (auto* focused = dynamic_cast<TPushButton*>(Fl::focus()); focused && focused->window() == this) {
        if (focused->active_r()) focused->do_callback();
        return 1;
      }
      if (TPushButton* b = FindButton(this, &TPushButton::Default); b && b->active_r()) b->do_callback();
      return 1;
    case FL_Escape:
      if (!Plain()) break;
      // If a cancel button exists but is inactive, Esc is consumed and does nothing; only a dialog
      // without one runs the window's callback.
      if (TPushButton* b = FindButton(this, &TPushButton::Cancel)) {
        if (b->active_r()) b->do_callback();
      } else {
        do_callback();
      }
      return 1;
    case FL_Tab:
      if (!Plain(true)) break;
      // Returns 0 when there are no tab stops, and Tab then skips the base handling.
      return MoveFocus(Fl::event_state(FL_SHIFT) ? -1 : 1) ? 1 : 0;
    case FL_Left:
    case FL_Up:
      if (Plain() && MoveInRadioGroup(-1)) return 1;
      break;
    case FL_Right:
    case FL_Down:
      if (Plain() && MoveInRadioGroup(1)) return 1;
      break;
    default:
      break;
  }
  return Fl_Double_Window::handle(event);
}

// ---- TPanel -----------------------------------------------------------------

TPanel::TPanel(int x, int y, int w, int h, const char* caption) : Fl_Group(x, y, w, h) {
  if (caption) copy_label(caption);
  align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  labelfont(DialogFont());
  labelsize(kDialogFontSize);
  // SHORTCUT_LABEL makes '&' mark a shortcut letter, which is why a literal ampersand needs '&&'.
  set_flag(SHORTCUT_LABEL);
}

void TPanel::draw() {
  // Frame and caption are redrawn only for damage other than FL_DAMAGE_CHILD.
  if (damage() & ~FL_DAMAGE_CHILD) {
    DrawPanelBevels(x(), y(), w(), h(), color());
    draw_label(x() + 2, y() + 2, w() - 4, h() - 4);
  }
  draw_children();
}

int TPanel::handle(int event) {
  // Keys go on to the dialog, which owns the keyboard interface.
  if (event == FL_KEYBOARD) return 0;
  return Fl_Group::handle(event);
}

// ---- TLabel -----------------------------------------------------------------

TLabel::TLabel(int x, int y, int w, int h, const char* caption) : Fl_Box(x, y, w, h) {
  clear_visible_focus();  // a label is no tab stop
  copy_label(caption);
  // FL_NO_BOX paints no background, so the parent's colour shows.
  box(FL_NO_BOX);
  align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
  labelfont(DialogFont());
  labelsize(kDialogFontSize);
  set_flag(SHORTCUT_LABEL);
}

// ---- TPushButton ------------------------------------------------------------

TPushButton::TPushButton(int x, int y, int w, int h, const char* caption) : Fl_Button(x, y, w, h) {
  copy_label(caption);
}

int TPushButton::handle(int event) {
  const int key = Fl::event_key();
  // The focused button handles unmodified Enter itself, before the dialog sees the key.
  if (event == FL_KEYBOARD && Fl::focus() == this && (key == FL_Enter || key == FL_KP_Enter) && Plain() &&
      active_r()) {
    do_callback();
    return 1;
  }
  return Fl_Button::handle(event);
}

void TPushButton::draw() {
  int X = x(), Y = y(), W = w(), H = h();
  // The default button gets a 1-pixel black rectangle, and its box is drawn inside it: a 75×23
  // button draws a 73×21 box at x+1, y+1.
  if (Default) {
    fl_color(FL_BLACK);
    fl_rect(X, Y, W, H);
    ++X, ++Y, W -= 2, H -= 2;
  }
  draw_box(value() ? FL_DOWN_BOX : FL_UP_BOX, X, Y, W, H, color());
  draw_label(X, Y, W, H);
  if (Fl::focus() == this) draw_focus(FL_UP_BOX, X, Y, W, H);
}

// ---- TCheckBox, TRadioButton --------------------------------------------------

namespace {

// Whether the key is one of the dialog's own (Enter, Esc, Tab, the arrows),
// which a check box or radio button leaves to its dialog.
bool DialogKey(int event) {
  // For these keys the control returns 0 so that they go on toward the window; Space and other
  // keys keep the button's own handling.
  if (event != FL_KEYBOARD) return false;
  switch (Fl::event_key()) {
    case FL_Enter:
    case FL_KP_Enter:
    case FL_Escape:
    case FL_Tab:
    case FL_Left:
    case FL_Right:
    case FL_Up:
    case FL_Down:
      return true;
    default:
      return false;
  }
}

}  // namespace

TCheckBox::TCheckBox(int x, int y, int w, int h, const char* caption) : Fl_Check_Button(x, y, w, h) {
  if (caption) copy_label(caption);
  UseDialogFont(this);
}

int TCheckBox::handle(int event) { return DialogKey(event) ? 0 : Fl_Check_Button::handle(event); }

TRadioButton::TRadioButton(int x, int y, int w, int h, const char* caption) : Fl_Round_Button(x, y, w, h) {
  if (caption) copy_label(caption);
  type(FL_RADIO_BUTTON);
  UseDialogFont(this);
}

int TRadioButton::handle(int event) { return DialogKey(event) ? 0 : Fl_Round_Button::handle(event); }

// ---- TBuddyEdit -------------------------------------------------------------

int TBuddyEdit::handle(int event) {
  // Up and Down are taken only while an up-down is bound; without one, Fl_Input handles them.
  if (event == FL_KEYBOARD && UpDown && (Fl::event_key() == FL_Up || Fl::event_key() == FL_Down)) {
    UpDown->Step(Fl::event_key() == FL_Up ? 1 : -1);
    return 1;
  }
  return Fl_Input::handle(event);
}

// ---- TUpDown ----------------------------------------------------------------

TUpDown::TUpDown(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  clear_visible_focus();  // not a tab stop: the buddy takes the keys
  // The position starts at Min; SetBuddy and SetPosition later clamp it to the Min and Max in
  // force then.
  position_ = Min;
}

// A pending repeat holds this pointer, so the repeat is removed before the widget goes.
TUpDown::~TUpDown() { Fl::remove_timeout(Repeat, this); }

void TUpDown::SetBuddy(TBuddyEdit* buddy) {
  buddy_ = buddy;
  if (buddy_) buddy_->UpDown = this;
  SetPosition(position_);
}

int TUpDown::Position() {
  int32_t v;
  // Typed text is taken only when it parses as a whole number within Min..Max: with 1..60, "75" or
  // "abc" leave position_ as it was.
  if (buddy_ && ParseWholeNumber(buddy_->value(), v) && v >= Min && v <= Max) position_ = v;
  return position_;
}

void TUpDown::SetPosition(int value) {
  position_ = std::clamp(value, Min, Max);
  if (buddy_) {
    const std::string text = std::to_string(position_);
    // The buddy is rewritten only when its text differs.
    if (text != buddy_->value()) buddy_->value(text.c_str());
  }
}

void TUpDown::Step(int delta) {
  // Starting from Position() makes valid typed text the base: from text "59", Step(1) gives 60,
  // and another Step(1) stays at 60.
  const int from = Position();
  SetPosition(from + delta);
  // position(size, 0) puts the cursor at the end and the mark at the start, which selects all the
  // text.
  if (buddy_) buddy_->position(buddy_->size(), 0);  // select the text, as after an arrow click
}

void TUpDown::draw() {
  // The upper arrow gets h/2 pixels and the lower one the rest: for h = 21, 10 and 11.
  const int half = h() / 2;
  const bool on = active_r();
  auto arrow = [&](int Y, int H, bool up, bool down) {
    draw_box(down ? FL_DOWN_BOX : FL_UP_BOX, x(), Y, w(), H, FL_BACKGROUND_COLOR);
    fl_color(on ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    // For an even width the centre moves one pixel left; a pressed arrow's glyph moves one pixel
    // right and down.
    const int cx = x() + w() / 2 - (w() % 2 == 0 ? 1 : 0) + (down ? 1 : 0);
    const int cy = Y + H / 2 + (down ? 1 : 0);
    if (up)
      fl_polygon(cx - 3, cy + 1, cx + 3, cy + 1, cx, cy - 2);
    else
      fl_polygon(cx - 3, cy - 1, cx + 3, cy - 1, cx, cy + 2);
  };
  arrow(y(), half, true, pressed_ > 0);
  arrow(y() + half, h() - half, false, pressed_ < 0);
}

void TUpDown::Repeat(void* self) {
  auto* ud = static_cast<TUpDown*>(self);
  // A release clears pressed_, so a timeout that fires after it stops here without being
  // rescheduled.
  if (ud->pressed_ == 0) return;
  ud->Step(ud->pressed_);
  Fl::repeat_timeout(0.1, Repeat, self);
}

int TUpDown::handle(int event) {
  switch (event) {
    case FL_PUSH:
      if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
      // A press on the upper half steps up (+1) and on the lower half down (-1), at once; repeats
      // follow after 0.4 s and then every 0.1 s.
      pressed_ = Fl::event_y() < y() + h() / 2 ? 1 : -1;
      Step(pressed_);
      Fl::add_timeout(0.4, Repeat, this);
      redraw();
      return 1;
    case FL_DRAG:
      // Drags are consumed and change nothing: the arrow held at the press keeps repeating.
      return 1;
    case FL_RELEASE:
      pressed_ = 0;
      Fl::remove_timeout(Repeat, this);
      redraw();
      return 1;
    default:
      return Fl_Widget::handle(event);
  }
}

}  // namespace show
