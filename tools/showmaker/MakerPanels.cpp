/*
 * Builds and places the slide card and the status line. Every control is a direct child of its
 * panel, made between the Fl_Group constructor and end(), so each button's callback finds the
 * panel through parent(). The slide panel's buttons carry their TSlideAction in the callback's
 * data pointer and pass it to OnAction. Its resize() places the heading, the strip and the row_
 * buttons by hand. The status bar's ShowProgress() and Offer() only show or hide widgets, then
 * call resize() so the message line gives up room to whatever is now visible.
 */
#include "tools/showmaker/MakerPanels.h"

#include "tools/showmaker/MakerStyle.h"

#include <FL/Fl_Menu_Button.H>

namespace show::maker {

namespace {
// The card's heading row, and the space around the strip.
constexpr int kCardPad = 12;
constexpr int kHeadingTop = 8;
constexpr int kButtonGap = 6;
// The status line's parts from its right end.
constexpr int kProgressWidth = 220, kProgressFromRight = 320;
constexpr int kCancelWidth = 90, kLettersWidth = 260;
}  // namespace

// ---- The slides ----------------------------------------------------------------------

TSlidePanel::TSlidePanel() : Fl_Group(0, 0, 10, 10) {
  box(FL_BORDER_BOX);
  color(kPanel);
  // With no resizable child, FLTK does not stretch the children on resize; resize() below places
  // each one.
  resizable(nullptr);
  // Made first so it is child(0), which resize() places by index.
  auto* title = new Fl_Box(0, 0, 10, 20, "Slides");
  title->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  title->labelfont(FL_HELVETICA_BOLD);
  title->labelsize(kFontSize + 2);
  count_ = new Fl_Box(0, 0, 10, 20);
  count_->align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
  StyleText(count_);
  Strip = new TSlideStrip(0, 0, 10, 10);
  Button("Remove", TSlideAction::Remove, 84);
  Button("Move Up", TSlideAction::MoveUp, 84);
  Button("Move Down", TSlideAction::MoveDown, 96);
  auto* sort = new Fl_Menu_Button(0, 0, 10, kButtonHeight, "Sort");
  sort->labelsize(kFontSize);
  sort->box(FL_GTK_UP_BOX);
  sort->textsize(kFontSize);
  sort->clear_visible_focus();
  // Captureless, so it converts to Fl_Callback; the action travels as an intptr_t packed into the
  // item's data pointer.
  auto act = [](Fl_Widget* w, void* action) {
    auto* panel = static_cast<TSlidePanel*>(w->parent());
    if (panel->OnAction) panel->OnAction(static_cast<TSlideAction>(reinterpret_cast<intptr_t>(action)));
  };
  sort->add("By file name", 0, act, reinterpret_cast<void*>(static_cast<intptr_t>(TSlideAction::SortByName)));
  sort->add("By time taken", 0, act, reinterpret_cast<void*>(static_cast<intptr_t>(TSlideAction::SortByTime)));
  // Last in row_, so it is placed at the right end of the button row.
  row_.push_back({sort, 70});
  end();
}

void TSlidePanel::Button(const char* label, TSlideAction action, int width) {
  Fl_Button* b = ToolButton(label);
  // Same packing as the Sort items; ToolButton makes the button inside this open group, so
  // parent() is the panel.
  b->callback([](Fl_Widget* w, void* action) {
    auto* panel = static_cast<TSlidePanel*>(w->parent());
    if (panel->OnAction) panel->OnAction(static_cast<TSlideAction>(reinterpret_cast<intptr_t>(action)));
  }, reinterpret_cast<void*>(static_cast<intptr_t>(action)));
  // Widths are fixed per button; resize() lays them out left to right in this order.
  row_.push_back({b, width});
}

void TSlidePanel::resize(int x, int y, int w, int h) {
  // The controls keep their sizes: each is placed here.
  Fl_Widget::resize(x, y, w, h);
  child(0)->resize(x + kCardPad, y + kHeadingTop, 100, 20);
  count_->resize(x + 120, y + kHeadingTop, w - 132, 20);
  // The buttons sit one pad above the bottom, and the strip fills down to 8 pixels above them:
  // with h = 500, rowY = y + 456 and the strip is 412 high.
  const int rowY = y + h - kCardPad - kButtonHeight;
  Strip->resize(x + kCardPad, y + kHeadingHeight, w - 2 * kCardPad, rowY - 8 - (y + kHeadingHeight));
  int left = x + kCardPad;
  // With the widths given in the constructor: Remove at x+12, Move Up at x+102, Move Down at x+192
  // and Sort at x+294, each 6 apart.
  for (const TPlaced& p : row_) {
    p.Widget->resize(left, rowY, p.Width, kButtonHeight);
    left += p.Width + kButtonGap;
  }
}

void TSlidePanel::ShowCount(size_t count, size_t most) {
  const std::string text = std::to_string(count) + " of " + std::to_string(most) + " slides";
  // copy_label, because the text is a local string that would be freed.
  count_->copy_label(text.c_str());
}

// ---- The status line -----------------------------------------------------------------

TStatusBar::TStatusBar() : Fl_Group(0, 0, 10, 36) {
  resizable(nullptr);
  Line = new Fl_Box(0, 0, 10, 36);
  // A long refusal (the text, its letter, what the slide keeps) on two
  // lines.
  Line->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP | FL_ALIGN_WRAP);
  Line->labelsize(kFontSize);
  // Hidden until ShowProgress(true).
  ProgressBar = new Fl_Progress(0, 0, kProgressWidth, 20);
  ProgressBar->selection_color(kAccent);
  ProgressBar->color(fl_rgb_color(0xDE, 0xDD, 0xDA));
  ProgressBar->labelsize(kFontSize - 1);
  ProgressBar->hide();
  CancelButton = new Fl_Button(0, 0, kCancelWidth, 28, "Cancel");
  CancelButton->labelsize(kFontSize);
  CancelButton->box(FL_GTK_UP_BOX);
  CancelButton->callback([](Fl_Widget* w, void*) {
    auto* bar = static_cast<TStatusBar*>(w->parent());
    if (bar->OnCancel) bar->OnCancel();
  });
  CancelButton->hide();
  LettersButton = new Fl_Button(0, 0, 10, 28);
  LettersButton->labelsize(kFontSize);
  LettersButton->box(FL_GTK_UP_BOX);
  LettersButton->align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  LettersButton->callback([](Fl_Widget* w, void*) {
    auto* bar = static_cast<TStatusBar*>(w->parent());
    if (bar->OnTakeLetters) bar->OnTakeLetters();
  });
  LettersButton->hide();
  end();
}

void TStatusBar::resize(int x, int y, int w, int h) {
  Fl_Widget::resize(x, y, w, h);
  // The line takes what the progress or the offer leaves.
  const int right = x + w;
  // When both are visible, the progress bar decides: the line stops 8 pixels before it (at right −
  // 328); with only the offer it stops at right − 268; otherwise it takes the whole width.
  const int barX = right - kProgressFromRight;
  const int lineEnd = ProgressBar->visible()     ? barX - 8
                      : LettersButton->visible() ? right - kLettersWidth - 8
                                                 : right;
  Line->resize(x, y, lineEnd - x, h);
  // Hidden widgets are still placed, so showing one later only needs the line recomputed.
  ProgressBar->resize(barX, y + 8, kProgressWidth, 20);
  CancelButton->resize(right - kCancelWidth, y + 4, kCancelWidth, 28);
  LettersButton->resize(right - kLettersWidth, y + 4, kLettersWidth, 28);
  // The bar and Cancel span 10 pixels apart at the right, overlapping the offer's place.
  redraw();
}

void TStatusBar::Say(const std::string& line, bool error) {
  Line->copy_label(line.c_str());
  // The colour and font are set on every call, so a plain message clears an earlier error's look.
  Line->labelcolor(error ? kErrorText : kHeading);
  Line->labelfont(error ? FL_HELVETICA_BOLD : FL_HELVETICA);
  Line->redraw();
}

void TStatusBar::ShowProgress(bool on) {
  if (on) {
    // Each build starts on an empty bar with a range of 0 to 1, so the value is the fraction done.
    ProgressBar->minimum(0);
    ProgressBar->maximum(1);
    ProgressBar->value(0);
    ProgressBar->label("");
    ProgressBar->show();
    CancelButton->show();
    // Activated again in case an earlier cancel greyed it out.
    CancelButton->activate();
  } else {
    ProgressBar->hide();
    CancelButton->hide();
  }
  // Relayout with its own geometry so the line gives up the room the bar now takes, or takes it
  // back.
  resize(x(), y(), w(), h());
}

void TStatusBar::Offer(const std::string& label, const std::string& tip) {
  // The tip is only replaced when an offer is shown; a withdrawn offer keeps the old tip on the
  // hidden button.
  if (label.empty()) {
    LettersButton->hide();
  } else {
    LettersButton->copy_label(label.c_str());
    LettersButton->copy_tooltip(tip.c_str());
    LettersButton->show();
  }
  resize(x(), y(), w(), h());
}

}  // namespace show::maker
