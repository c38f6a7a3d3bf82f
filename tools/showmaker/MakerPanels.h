// The window's panels beside its pages: the slides (a card with the strip
// of thumbnails and the buttons that order it) and the status line (the
// last message, the build's progress with its Cancel, and the offer of a
// refused text in Latin letters). Each places its controls in its resize().
#pragma once

#include "tools/showmaker/SlideStrip.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Progress.H>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace show::maker {

// What the slide panel's buttons ask for.
enum class TSlideAction { Remove, MoveUp, MoveDown, SortByName, SortByTime };

class TSlidePanel : public Fl_Group {
 public:
  TSlidePanel();
  void resize(int x, int y, int w, int h) override;
  // The heading's count of slides.
  void ShowCount(size_t count, size_t most);

  std::function<void(TSlideAction action)> OnAction;
  TSlideStrip* Strip;

 private:
  void Button(const char* label, TSlideAction action, int width);

  Fl_Box* count_;
  struct TPlaced {
    Fl_Widget* Widget;
    int Width;
  };
  std::vector<TPlaced> row_;  // the buttons below the strip
};

class TStatusBar : public Fl_Group {
 public:
  TStatusBar();
  void resize(int x, int y, int w, int h) override;

  // The message shown (in label text), red and bold when it tells of an
  // error.
  void Say(const std::string& line, bool error);
  // The progress bar and Cancel, shown while a build runs.
  void ShowProgress(bool on);
  // The offer of a text in Latin letters: the button's label and tip; an
  // empty label withdraws it.
  void Offer(const std::string& label, const std::string& tip);
  bool Offering() const { return LettersButton->visible(); }

  std::function<void()> OnCancel;
  std::function<void()> OnTakeLetters;

  Fl_Box* Line;
  Fl_Progress* ProgressBar;
  Fl_Button* CancelButton;
  // Beside a text refused for its letters: takes the text offered in
  // Latin letters (hidden while there is no offer).
  Fl_Button* LettersButton;
};

}  // namespace show::maker
