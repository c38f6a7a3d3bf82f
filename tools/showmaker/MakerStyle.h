// The look shared by showmaker's windows: a few named sizes and colours,
// the controls made in that look (each without a place: its page or panel
// gives it one), and how texts are shown in boxes, labels and menus.
#pragma once

#include "platform/Colors.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Spinner.H>

#include <cstdint>
#include <string>

namespace show::maker {

constexpr int kMargin = 16;
constexpr int kFontSize = 13;
constexpr int kFieldHeight = 28;
constexpr int kButtonHeight = 32;
// The inner margin of a page or a card, and the space a heading takes.
constexpr int kInset = 16;
constexpr int kHeadingHeight = 36;

extern const Fl_Color kAccent;
extern const Fl_Color kErrorText;
extern const Fl_Color kPanel;
extern const Fl_Color kWindow;
extern const Fl_Color kHeading;
// A box whose text the show does not hold.
extern const Fl_Color kRefusedBox;

// The colour of a swatch: the platform's own conversion, system colours
// through its table.
Fl_Color SwatchColor(TColor color);
// Pixels (0x00RRGGBB words) as FLTK takes them, 3 bytes each, for an
// Fl_RGB_Image or fl_draw_image: the one place a picture becomes FLTK's.
void FltkRgb(const uint32_t* pixels, int count, uchar* out);

void StyleText(Fl_Widget* w);
// A text box with its label above it, telling of each change.
Fl_Input* TextField(const char* label);
Fl_Choice* ChoiceField(const char* label, const char* items);
// A number box with its label above it.
Fl_Spinner* NumberField(const char* label, int low, int high);
Fl_Button* ToolButton(const char* label);
// A swatch that opens the colour chooser; its label beside it.
Fl_Button* ColorButton(const char* label);
// A text-style switch (bold, italic, underlined).
Fl_Button* StyleButton(const char* text, Fl_Font font, const char* tip);
// A white card with a heading (its first child).
Fl_Group* Card(const char* heading);
// A line of small grey text that tells what a field does.
Fl_Box* Hint();
// A page of the tabs (see MakerPages.h), in the look of the cards.
void StylePage(Fl_Group* page);

// Texts. The saver breaks lines at "\r\n", as Windows writes them; a text
// box shows a "\r" as a mark, so boxes hold "\n" alone.
std::string ShownLines(const std::string& text);
std::string StoredLines(const std::string& text);
// A text of several lines on one, for the status line.
std::string OneLine(const std::string& text);
// A text as a label shows it: FLTK draws "@name" as a symbol, "@@" as '@'.
std::string LabelText(const std::string& text);
// A text as a menu item shows it: '/' would open a submenu, '&' mark a
// shortcut, '_' draw a divider.
std::string MenuText(const std::string& text);

}  // namespace show::maker
