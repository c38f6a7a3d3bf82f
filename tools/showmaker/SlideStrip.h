// The slides of a show as a scrolling grid of thumbnails, each with its
// number, file name and caption. Thumbnails come from worker threads
// (Thumbnails.h) and show as they arrive; the grid answers meanwhile.
// The user selects a slide by clicking or with the keys (arrows, Home,
// End, Page Up and Down), moves it with Ctrl and those keys or by dragging
// it, removes it with Delete, and adds pictures by dropping them from a
// file manager. The strip reports each of these; its owner keeps the
// slides and tells it the new list.
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Scrollbar.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/showmaker/Thumbnails.h"

namespace show::maker {

// The files of a drop from a file manager: its text is a URI list
// ("file:///home/me/a%20b.jpg", one a line, '#' lines comments) or, from
// some programs and on Windows, plain paths. Other schemes are left out.
std::vector<std::string> DroppedFiles(const std::string& text);

struct TStripItem {
  std::string Path;     // the picture, as the thumbnailer reads it
  std::string Name;     // shown under it, usually the file name
  std::string Caption;  // UTF-8; lines are shown joined
};

class TSlideStrip : public Fl_Group {
 public:
  // Thumbnails of `thumbSize` pixels at most on their largest side.
  TSlideStrip(int x, int y, int w, int h, int32_t thumbSize = 160);
  ~TSlideStrip() override;

  // The slides, in order. Thumbnails made before are reused; the others
  // are asked for. The selection stays at its place (the last slide when
  // fewer remain).
  void SetSlides(const std::vector<TStripItem>& slides);
  int Count() const { return static_cast<int>(cells_.size()); }

  // From 0; -1: none. Scrolls it into view; OnSelect is not called.
  void Select(int index);
  int Selected() const { return selected_; }

  // What the user did. A move and a removal are made in the strip at
  // once, its selection following the slide moved; the owner applies the
  // same to its slides and gives them back through SetSlides.
  std::function<void(int index)> OnSelect;          // -1: none
  std::function<void(int from, int to)> OnMove;     // `to`: the slide's new index
  std::function<void(int index)> OnRemove;
  std::function<void(const std::vector<std::string>& files)> OnDrop;

  TThumbnailer& Thumbnails() { return *thumbs_; }
  // Slides whose thumbnail (or broken mark) has arrived.
  int Shown() const;
  // Whether the slide's picture could not be read, and why.
  bool IsBroken(int index) const;
  std::string Error(int index) const;

  // Where slide `index` lies in the window as the strip is scrolled now
  // (it may be outside the visible part); false when there is no such
  // slide.
  bool CellBox(int index, int& x, int& y, int& w, int& h) const;
  // The index at which a slide dragged to (x, y) would be inserted.
  int InsertionAt(int x, int y) const;

  int handle(int event) override;
  void draw() override;
  void resize(int x, int y, int w, int h) override;

 private:
  struct TCell {
    TStripItem Item;
    TThumbnailPtr Thumb;
    // The thumbnail at the size its box shows it, in FLTK's bytes, and an
    // image over them.
    std::vector<uint8_t> Rgb;
    std::unique_ptr<Fl_RGB_Image> Image;
  };
  struct TLayout {
    int X = 0, Y = 0, W = 0, H = 0;   // the visible area
    int Columns = 1, Left = 0, CellW = 0, CellH = 0, GapX = 0;
    int BoxW = 0, BoxH = 0;
    int ContentH = 0;
  };

  void Layout();
  void Scroll(int to);
  void ScrollIntoView(int index);
  int CellAt(int x, int y) const;
  void UserSelect(int index);
  void MoveSelection(int to);   // Ctrl+keys and drops
  void RemoveSelection();
  void TakeThumbnails();
  // What the strip does with the mouse, the keys and files dropped on it.
  void Hover(int cell);
  int HandleMouse(int event);  // FL_PUSH, FL_DRAG, FL_RELEASE
  bool HandleKey();            // false: not the strip's key
  int HandleDrop(int event);   // FL_DND_*, FL_PASTE
  void DrawCell(int index, int x, int y);
  void DrawBroken(int boxX, int boxY);
  void DrawPicture(TCell& cell, int boxX, int boxY);
  void DrawCellText(int index, const TCell& cell, int cellX, int boxBottom);
  void DrawInsertionMark(int at);
  void EndDrag();
  static void CheckCb(void* strip);
  static void DragScrollCb(void* strip);

  std::unique_ptr<TThumbnailer> thumbs_;
  std::vector<TCell> cells_;
  Fl_Scrollbar* scrollbar_;
  TLayout layout_;
  int top_ = 0;        // pixels scrolled
  int selected_ = -1;
  int hover_ = -1;
  // A drag of a slide: where it began, whether it moved far enough to be
  // one, and where it would go.
  int pressed_ = -1, pressX_ = 0, pressY_ = 0;
  bool dragging_ = false;
  int insertAt_ = -1;
  int dragY_ = 0;
  bool dropping_ = false;  // files from outside over the strip
  char tip_[512] = {};     // the tooltip shown, which must outlive its showing
};

}  // namespace show::maker
