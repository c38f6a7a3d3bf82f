/*
 * Defines the shared colours and the factory functions that build controls in the common look.
 * Each control is made at a placeholder place and size, and the owning page's or panel's resize()
 * moves it. Because FLTK adds a new widget to whatever group is open, each call lands in the
 * caller's group. Text helpers convert between the saver's "\r\n" lines and the "\n" lines that
 * boxes hold, and escape the characters that labels and menus would read as markup.
 */
#include "tools/showmaker/MakerStyle.h"

namespace show::maker {

const Fl_Color kAccent = fl_rgb_color(0x35, 0x84, 0xE4);
const Fl_Color kErrorText = fl_rgb_color(0xC0, 0x1C, 0x28);
const Fl_Color kPanel = fl_rgb_color(0xFF, 0xFF, 0xFF);
const Fl_Color kWindow = fl_rgb_color(0xF2, 0xF2, 0xF5);
const Fl_Color kHeading = fl_rgb_color(0x5E, 0x5C, 0x64);
const Fl_Color kRefusedBox = fl_rgb_color(0xFB, 0xE3, 0xE4);

Fl_Color SwatchColor(TColor color) {
  const uint32_t p = ColorToPixel(color);
  // ColorToPixel gives a 0x00RRGGBB word; the three shifts take its red, green and blue bytes.
  return fl_rgb_color(uchar(p >> 16), uchar(p >> 8), uchar(p));
}

// out must hold 3 × count bytes; the pixel 0x00123456 becomes the bytes 0x12, 0x34, 0x56.
void FltkRgb(const uint32_t* pixels, int count, uchar* out) {
  for (int i = 0; i < count; ++i, out += 3) {
    out[0] = static_cast<uchar>(pixels[i] >> 16);
    out[1] = static_cast<uchar>(pixels[i] >> 8);
    out[2] = static_cast<uchar>(pixels[i]);
  }
}

void StyleText(Fl_Widget* w) {
  w->labelsize(kFontSize);
  w->labelcolor(kHeading);
}

Fl_Input* TextField(const char* label) {
  auto* in = new Fl_Input(0, 0, 10, kFieldHeight, label);
  in->align(FL_ALIGN_TOP_LEFT);
  StyleText(in);
  in->textsize(kFontSize + 1);
  // The callback runs on every keystroke, not only on Enter or when focus leaves.
  in->when(FL_WHEN_CHANGED);
  return in;
}

Fl_Choice* ChoiceField(const char* label, const char* items) {
  auto* c = new Fl_Choice(0, 0, 10, kFieldHeight, label);
  c->align(FL_ALIGN_TOP_LEFT);
  StyleText(c);
  c->textsize(kFontSize + 1);
  // Fl_Choice::add splits items at '|', one entry each.
  c->add(items);
  return c;
}

Fl_Spinner* NumberField(const char* label, int low, int high) {
  auto* n = new Fl_Spinner(0, 0, 10, kFieldHeight, label);
  n->align(FL_ALIGN_TOP_LEFT);
  StyleText(n);
  n->textsize(kFontSize + 1);
  n->range(low, high);
  // A step of 1 keeps the value whole within low..high.
  n->step(1);
  return n;
}

Fl_Button* ToolButton(const char* label) {
  auto* b = new Fl_Button(0, 0, 10, kButtonHeight, label);
  b->labelsize(kFontSize);
  b->box(FL_GTK_UP_BOX);
  // Keeps keyboard focus off the button, so no focus frame is drawn on it.
  b->clear_visible_focus();
  return b;
}

Fl_Button* ColorButton(const char* label) {
  auto* b = new Fl_Button(0, 0, 60, kFieldHeight, label);
  b->align(FL_ALIGN_RIGHT);
  StyleText(b);
  b->box(FL_BORDER_BOX);
  b->clear_visible_focus();
  return b;
}

Fl_Button* StyleButton(const char* text, Fl_Font font, const char* tip) {
  auto* b = new Fl_Button(0, 0, kFieldHeight, kFieldHeight, text);
  // A toggle flips its value on each click, and down_box shows when it is on.
  b->type(FL_TOGGLE_BUTTON);
  b->box(FL_GTK_UP_BOX);
  b->down_box(FL_GTK_DOWN_BOX);
  b->selection_color(fl_rgb_color(0xC8, 0xDC, 0xF5));
  b->labelfont(font);
  b->labelsize(kFontSize + 2);
  b->tooltip(tip);
  b->clear_visible_focus();
  return b;
}

Fl_Group* Card(const char* heading) {
  auto* g = new Fl_Group(0, 0, 10, 10);
  g->box(FL_BORDER_BOX);
  g->color(kPanel);
  g->resizable(nullptr);
  auto* title = new Fl_Box(0, 0, 10, 20, heading);
  title->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  title->labelfont(FL_HELVETICA_BOLD);
  title->labelsize(kFontSize + 2);
  return g;
}

Fl_Box* Hint() {
  auto* b = new Fl_Box(0, 0, 10, 16);
  b->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  b->labelsize(kFontSize - 1);
  b->labelcolor(kHeading);
  return b;
}

void StylePage(Fl_Group* page) {
  page->box(FL_FLAT_BOX);
  page->color(kPanel);
  page->labelsize(kFontSize + 1);
  page->resizable(nullptr);
}

std::string ShownLines(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

std::string StoredLines(const std::string& text) {
  std::string out;
  // Stripping '\r' first avoids doubling: "a\r\nb" becomes "a\nb", then "a\r\nb" again, not
  // "a\r\r\nb".
  for (char c : ShownLines(text)) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string OneLine(const std::string& text) {
  std::string out;
  // "a\r\nb" becomes "a b".
  for (char c : ShownLines(text)) out += c == '\n' ? ' ' : c;
  return out;
}

std::string LabelText(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '@' ? std::string("@@") : std::string(1, c);
  return out;
}

std::string MenuText(const std::string& text) {
  std::string out;
  for (char c : text) {
    // "A/B_&" becomes "A\/B\_&&": a backslash before '/', '\\' or '_', and '&' is doubled.
    if (c == '/' || c == '\\' || c == '_') out += '\\';
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

}  // namespace show::maker
