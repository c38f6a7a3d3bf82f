/*
 * The dialogs are built on FLTK. fl_choice asks the unsaved-changes and yes-or-no questions, and
 * fl_color_chooser edits a TColor. One non-modal window lists the ways to use a built show, with a
 * Copy button for each line and, on Linux, the idle service's part.
 */
#include "tools/showmaker/MakerDialogs.h"

#include "tools/showmaker/MakerStyle.h"
#include "tools/showmaker/UseAsSaver.h"

#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Output.H>
#include <FL/fl_ask.H>

#include <cstdint>
#include <cstring>

namespace show::maker {

TSaveAnswer AskSaveBox(const std::string& question) {
  // fl_choice returns the button's index from the left; "%s" prints a question holding '%'
  // unchanged. Any answer but 1 or 2 counts as Cancel.
  switch (fl_choice("%s", "Cancel", "Save", "Don't save", question.c_str())) {
    case 1: return TSaveAnswer::Save;
    case 2: return TSaveAnswer::Discard;
    default: return TSaveAnswer::Cancel;
  }
}

// Only the button at index 1, "Yes", counts.
bool AskYesNoBox(const std::string& question) { return fl_choice("%s", "No", "Yes", nullptr, question.c_str()) == 1; }

bool PickColor(const char* title, TColor& color) {
  const auto c = static_cast<uint32_t>(color);
  // Red is in the low byte and blue in bits 16 to 23, so 0x0000FF is red.
  uchar r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  if (!fl_color_chooser(title, r, g, b, 1)) return false;
  // color changes only when the chooser was confirmed.
  color = static_cast<TColor>(r | (g << 8) | (b << 16));
  return true;
}

void ShowSaverUses(const TShowUses& uses) {
  // Each way with its line, to copy into the daemon's settings.
  const int w = 640, rowH = 64;
  // 70 pixels for the heading, 64 per use and 48 for the buttons: 2 uses give 246.
  auto* box = new Fl_Double_Window(w, 70 + rowH * static_cast<int>(uses.Uses.size()) + 48, "Use the show");
  box->color(kWindow);
  auto* heading = new Fl_Box(kMargin, 12, w - 2 * kMargin, 40);
  heading->copy_label(LabelText(uses.Heading).c_str());
  heading->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
  heading->labelsize(kFontSize + 1);
  int y = 70;
  for (const pack::TSaverUse& use : uses.Uses) {
    auto* line = new Fl_Output(kMargin, y + 18, w - 2 * kMargin - 90, kFieldHeight);
    line->copy_label(LabelText(use.Where).c_str());
    line->align(FL_ALIGN_TOP_LEFT);
    StyleText(line);
    line->textsize(kFontSize + 1);
    line->value(use.Line.c_str());
    auto* copy = ToolButton("Copy");
    copy->resize(w - kMargin - 82, y + 16, 82, kButtonHeight);
    copy->callback([](Fl_Widget*, void* out) {
      const char* text = static_cast<Fl_Output*>(out)->value();
      // The last argument, 1, puts the text on the clipboard rather than the selection.
      Fl::copy(text, static_cast<int>(std::strlen(text)), 1);
    }, line);
    y += rowH;
  }
  // AddUseAsSaver returns the y below what it added, where Close goes.
  if (kThisSystem == TSystem::Linux) y = AddUseAsSaver(*box, y, uses.Show, FindIdleProgram());
  auto* close = ToolButton("Close");
  close->resize(w - kMargin - 90, y + 4, 90, kButtonHeight);
  // Deletion is deferred by FLTK, so the window and its widgets are freed after the callback
  // returns.
  close->callback([](Fl_Widget* b, void*) { Fl::delete_widget(b->window()); });
  box->callback([](Fl_Widget* win, void*) { Fl::delete_widget(win); });
  box->end();
  // Non-modal, so the main window stays usable while this one is open.
  box->set_non_modal();
  box->show();
}

}  // namespace show::maker
