/*
 * Shows the slides as a scrolling grid of cells, each with its thumbnail, number, name and
 * caption, and lets the user select, reorder by keys or by dragging, remove, and drop in files. A
 * TThumbnailer makes the thumbnails on worker threads and wakes the event loop; a check callback
 * then hands each finished one to the cells of the same path. Layout turns the width and the slide
 * count into layout_, which CellBox, CellAt, InsertionAt and draw all read together with top_, so
 * it must run again whenever either changes. What the user does is reported through OnSelect,
 * OnMove, OnRemove and OnDrop, while SetSlides and Select only set state and call none of them.
 */
#include "tools/showmaker/SlideStrip.h"

#include "tools/showmaker/MakerStyle.h"
#include "tools/showmaker/MakerWindow.h"
#include "tools/showpack/ShowPhotos.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace show::maker {

namespace {

// The strip's own shades, beside the window's panel, accent and error
// colours (MakerStyle.h).
const Fl_Color kBorder = fl_rgb_color(0xD5, 0xD3, 0xD9);
const Fl_Color kSelected = fl_rgb_color(0xE1, 0xEC, 0xFB);
const Fl_Color kSelectedIdle = fl_rgb_color(0xEB, 0xEB, 0xEF);
const Fl_Color kHover = fl_rgb_color(0xF4, 0xF4, 0xF7);
const Fl_Color kBox = fl_rgb_color(0xE8, 0xE8, 0xEC);
const Fl_Color kBoxLine = fl_rgb_color(0xC8, 0xC6, 0xCE);
const Fl_Color kText = fl_rgb_color(0x24, 0x1F, 0x31);
const Fl_Color kDim = fl_rgb_color(0x77, 0x76, 0x7B);
const Fl_Color kBrokenBox = fl_rgb_color(0xFB, 0xE9, 0xEA);

constexpr int kPad = 10;          // around the grid
constexpr int kGapX = 10, kGapY = 10;
constexpr int kMaxGapX = 28;      // wider spare room is left at the sides
constexpr int kCellInset = 6;     // inside a cell, around its box
constexpr int kTextH = 17;        // a line of text under the box
constexpr int kDragStart = 5;     // pixels the mouse moves before a press becomes a drag

// A text cut to `width` pixels in the current font, ending in an ellipsis,
// and cut at a character's start (UTF-8).
std::string Elide(const std::string& text, double width) {
  // Fast path: the whole text fits, so nothing is cut and no ellipsis is added.
  if (fl_width(text.c_str(), static_cast<int>(text.size())) <= width) return text;
  static const char kEllipsis[] = "\xE2\x80\xA6";
  const double room = width - fl_width(kEllipsis);
  // starts holds the offset of every byte that is not a UTF-8 continuation byte (10xxxxxx), so a
  // cut at any starts[k] never splits a character.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  size_t lo = 0, hi = starts.size();  // the longest fitting prefix has starts[k] bytes, k in [lo, hi)
  // Binary search on prefix widths. starts[0] is never measured and is taken as fitting; the full
  // text is not tested either, since the check above already failed with the larger width.
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (fl_width(text.c_str(), static_cast<int>(starts[mid])) <= room)
      lo = mid;
    else
      hi = mid;
  }
  // With no starts (empty text) or no room, lo stays 0 and the result is little more than the
  // ellipsis.
  return text.substr(0, lo < starts.size() ? starts[lo] : 0) + kEllipsis;
}

// The thumbnail as FLTK draws it, 3 bytes a pixel, at w x h: shrunk by
// averaging as showpack shrinks photographs. Not FLTK's Fl_RGB_Image::copy:
// its smooth scaling is a setting of the whole process, and with it on,
// bench_maker lost its X connection in every run while thumbnails arrived
// during scrolling (copy itself reads and writes within its arrays under
// valgrind; the cause was not found).
std::vector<uint8_t> ShownRgb(const pack::TRgbImage& picture, int32_t w, int32_t h) {
  // The buffer is sized from the shrunk picture's own pixel count, so it matches whatever Shrink
  // returns.
  const pack::TRgbImage shown = pack::Shrink(picture, w, h);
  std::vector<uint8_t> out(shown.Pixels.size() * 3);
  FltkRgb(shown.Pixels.data(), static_cast<int>(shown.Pixels.size()), out.data());
  return out;
}

// A caption on one line under its cell: tabs too become spaces, which the
// status line's OneLine (MakerStyle.h) keeps.
std::string CaptionLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Dropping '\r' makes "a\r\nb" become "a b" with a single space, not two.
    if (c == '\r') continue;
    out += c == '\n' || c == '\t' ? ' ' : c;
  }
  return out;
}

}  // namespace

// thumbSize is the thumbnailer's size, which Layout uses as the full width of a picture box.
TSlideStrip::TSlideStrip(int x, int y, int w, int h, int32_t thumbSize)
    : Fl_Group(x, y, w, h), thumbs_(std::make_unique<TThumbnailer>(thumbSize)) {
  // The workers wake the event loop through Fl::awake, which needs FLTK's
  // lock taken once on this thread.
  static const bool locked = (Fl::lock(), true);
  (void)locked;
  box(FL_FLAT_BOX);
  color(kPanel);
  // Placed at the right edge inside the 1-pixel border; Layout places and sizes it again.
  scrollbar_ = new Fl_Scrollbar(x + w - Fl::scrollbar_size() - 1, y + 1, Fl::scrollbar_size(), h - 2);
  scrollbar_->type(FL_VERTICAL);
  scrollbar_->linesize(40);
  scrollbar_->clear_visible_focus();
  // The cast holds because the scrollbar is made between Fl_Group's constructor, which begins the
  // group, and end(), so it is this strip's child.
  scrollbar_->callback([](Fl_Widget* w, void*) {
    auto* strip = static_cast<TSlideStrip*>(w->parent());
    strip->Scroll(static_cast<Fl_Scrollbar*>(w)->value());
  });
  end();
  // Runs on a worker thread and only wakes the loop; the thumbnails are taken on the window's
  // thread in CheckCb.
  thumbs_->SetNotify([] { Fl::awake(); });
  Fl::add_check(CheckCb, this);
  Layout();
}

TSlideStrip::~TSlideStrip() {
  // Both callbacks carry this, so they are removed before the strip goes.
  Fl::remove_check(CheckCb, this);
  Fl::remove_timeout(DragScrollCb, this);
  if (Fl_Tooltip::current() == this) Fl_Tooltip::current(nullptr);
  // The workers end before the cells that show their thumbnails.
  thumbs_.reset();
}

// ---- The slides ---------------------------------------------------------------------

void TSlideStrip::SetSlides(const std::vector<TStripItem>& slides) {
  // A drag under way ends when its slide is gone.
  if (pressed_ >= static_cast<int>(slides.size())) EndDrag();
  // New cells are built beside the old ones and swapped in below, so old cells can hand over their
  // images first.
  std::vector<TCell> cells(slides.size());
  // Cells of the same picture keep their images.
  std::unordered_multimap<std::string, size_t> old;
  // A multimap, with one entry erased per reuse, lets two slides of the same picture each take a
  // different old cell.
  for (size_t i = 0; i < cells_.size(); ++i) old.emplace(cells_[i].Item.Path, i);
  for (size_t i = 0; i < slides.size(); ++i) {
    TCell& c = cells[i];
    c.Item = slides[i];
    const auto it = old.find(c.Item.Path);
    if (it != old.end()) {
      TCell& was = cells_[it->second];
      // Rgb and Image move together because Image draws from Rgb's buffer, and moving a vector
      // keeps that buffer.
      c.Thumb = was.Thumb;
      c.Rgb = std::move(was.Rgb);
      c.Image = std::move(was.Image);
      old.erase(it);
    }
    if (!c.Thumb) c.Thumb = thumbs_->Find(c.Item.Path);
    // Not yet known to the thumbnailer: it is asked for, and TakeThumbnails fills the cell later.
    if (!c.Thumb) thumbs_->Request(c.Item.Path);
  }
  cells_ = std::move(cells);
  // Indices may now name other slides, so the hover is reset.
  hover_ = -1;
  if (cells_.empty())
    selected_ = -1;
  else if (selected_ >= Count())
    selected_ = Count() - 1;
  Layout();
  redraw();
}

void TSlideStrip::Select(int index) {
  // Unlike UserSelect, an index out of range clears the selection rather than being clamped.
  selected_ = index >= 0 && index < Count() ? index : -1;
  ScrollIntoView(selected_);
  redraw();
}

void TSlideStrip::UserSelect(int index) {
  // Clamped: with 5 slides, 7 selects slide 4. OnSelect fires only when the selection changes.
  index = Count() == 0 ? -1 : std::clamp(index, 0, Count() - 1);
  if (index == selected_) {
    ScrollIntoView(index);
    return;
  }
  Select(index);
  if (OnSelect) OnSelect(selected_);
}

void TSlideStrip::MoveSelection(int to) {
  const int from = selected_;
  if (from < 0 || Count() < 2) return;
  to = std::clamp(to, 0, Count() - 1);
  if (to == from) return;
  // `to` is the index after removal: with five cells, moving 1 to 3 puts it at index 3, and the
  // cells that were at 2 and 3 move to 1 and 2.
  TCell moved = std::move(cells_[static_cast<size_t>(from)]);
  cells_.erase(cells_.begin() + from);
  cells_.insert(cells_.begin() + to, std::move(moved));
  Select(to);
  if (OnMove) OnMove(from, to);
}

void TSlideStrip::RemoveSelection() {
  const int index = selected_;
  if (index < 0) return;
  cells_.erase(cells_.begin() + index);
  // The same index now holds the next slide, or the new last one when the last was removed.
  selected_ = cells_.empty() ? -1 : std::min(index, Count() - 1);
  hover_ = -1;
  Layout();
  redraw();
  if (OnRemove) OnRemove(index);
}

int TSlideStrip::Shown() const {
  // Broken thumbnails count too, since they are also non-null.
  return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](const TCell& c) { return c.Thumb != nullptr; }));
}

bool TSlideStrip::IsBroken(int index) const {
  return index >= 0 && index < Count() && cells_[static_cast<size_t>(index)].Thumb &&
         cells_[static_cast<size_t>(index)].Thumb->Broken;
}

std::string TSlideStrip::Error(int index) const {
  return IsBroken(index) ? cells_[static_cast<size_t>(index)].Thumb->Error : std::string();
}

// Thumbnails finished since the last turn of the event loop.
void TSlideStrip::CheckCb(void* strip) { static_cast<TSlideStrip*>(strip)->TakeThumbnails(); }

void TSlideStrip::TakeThumbnails() {
  const std::vector<TThumbnailPtr> done = thumbs_->TakeDone();
  if (done.empty()) return;
  std::unordered_map<std::string, TThumbnailPtr> byPath;
  // When one path arrives twice, the later thumbnail wins; thumbnails whose path no cell shows are
  // not used here.
  for (const auto& t : done) byPath[t->Path] = t;
  bool shown = false;
  for (TCell& c : cells_) {
    if (c.Thumb) continue;
    const auto it = byPath.find(c.Item.Path);
    if (it == byPath.end()) continue;
    c.Thumb = it->second;
    shown = true;
  }
  if (shown) redraw();
}

// ---- Geometry -----------------------------------------------------------------------

void TSlideStrip::Layout() {
  const int32_t size = thumbs_->Size();
  // Boxes of 4:3, the shape of most photographs; a portrait shows smaller.
  const int fullW = size + 2 * kCellInset;
  // Example with size 160 and areaW 600: inner 580, CellW 172, Columns 3, GapX min(32, 28) = 28,
  // Left 14, box 160x120, CellH 172; seven slides make 3 rows and ContentH 556.
  auto compute = [&](int areaW) {
    TLayout l;
    l.X = x() + 1;
    l.Y = y() + 1;
    l.W = areaW;
    l.H = h() - 2;
    // At least 40, so a very narrow strip still gets a positive cell width; below a full cell the
    // cell and its box shrink.
    const int inner = std::max(l.W - 2 * kPad, 40);
    l.CellW = std::min(fullW, inner);
    l.Columns = std::max(1, (inner + kGapX) / (l.CellW + kGapX));
    l.GapX = l.Columns > 1 ? std::min((inner - l.Columns * l.CellW) / (l.Columns - 1), kMaxGapX) : 0;
    l.Left = (l.W - (l.Columns * l.CellW + (l.Columns - 1) * l.GapX)) / 2;
    l.BoxW = l.CellW - 2 * kCellInset;
    l.BoxH = l.BoxW * 3 / 4;
    l.CellH = kCellInset + l.BoxH + 6 + 2 * kTextH + kCellInset;
    const int rows = (Count() + l.Columns - 1) / l.Columns;
    l.ContentH = rows == 0 ? 0 : 2 * kPad + rows * l.CellH + (rows - 1) * kGapY;
    return l;
  };
  const int sb = Fl::scrollbar_size();
  // First laid out without the scrollbar. If the content is taller, it is laid out again in the
  // narrower width; that can only give as many columns or fewer, so it still scrolls.
  layout_ = compute(w() - 2);
  const bool scrolls = layout_.ContentH > layout_.H;
  if (scrolls) layout_ = compute(w() - 2 - sb);
  scrollbar_->resize(x() + w() - 1 - sb, y() + 1, sb, h() - 2);
  if (scrolls)
    scrollbar_->show();
  else
    scrollbar_->hide();
  // Clamps top_ to the new content height and updates the scrollbar.
  Scroll(top_);
}

void TSlideStrip::Scroll(int to) {
  const int most = std::max(0, layout_.ContentH - layout_.H);
  top_ = std::clamp(to, 0, most);
  // Fl_Scrollbar's value(position, visible size, first, total); total is never below the visible
  // height.
  scrollbar_->value(top_, layout_.H, 0, std::max(layout_.ContentH, layout_.H));
  redraw();
}

void TSlideStrip::ScrollIntoView(int index) {
  if (index < 0 || index >= Count()) return;
  const int row = index / layout_.Columns;
  // Keeps kPad of margin and scrolls as little as needed: with CellH 172 and 3 columns, index 4
  // has cellTop 192, so with top_ 300 the strip scrolls to 182.
  const int cellTop = kPad + row * (layout_.CellH + kGapY);
  if (cellTop - kPad < top_)
    Scroll(cellTop - kPad);
  else if (cellTop + layout_.CellH + kPad > top_ + layout_.H)
    Scroll(cellTop + layout_.CellH + kPad - layout_.H);
}

void TSlideStrip::resize(int nx, int ny, int nw, int nh) {
  // Fl_Widget::resize leaves the scrollbar alone rather than letting the group move it.
  Fl_Widget::resize(nx, ny, nw, nh);  // the scrollbar is placed by Layout
  Layout();
  // The column count may have changed, so the selected cell is brought back into view.
  ScrollIntoView(selected_);
}

bool TSlideStrip::CellBox(int index, int& cx, int& cy, int& cw, int& ch) const {
  if (index < 0 || index >= Count()) return false;
  const TLayout& l = layout_;
  const int col = index % l.Columns, row = index / l.Columns;
  cx = l.X + l.Left + col * (l.CellW + l.GapX);
  // Window coordinates with the scroll applied, so the box may lie outside the visible area; draw
  // clips.
  cy = l.Y + kPad + row * (l.CellH + kGapY) - top_;
  cw = l.CellW;
  ch = l.CellH;
  return true;
}

int TSlideStrip::CellAt(int mx, int my) const {
  const TLayout& l = layout_;
  if (mx < l.X || mx >= l.X + l.W || my < l.Y || my >= l.Y + l.H) return -1;
  const int gx = mx - l.X - l.Left, gy = my - l.Y - kPad + top_;
  if (gx < 0 || gy < 0) return -1;
  // With the example layout (pitch 200), gx 200 gives column 1 at offset 0, inside the cell;
  // offsets 172 to 199 fall in the gap and give -1.
  const int col = gx / (l.CellW + l.GapX), row = gy / (l.CellH + kGapY);
  if (col >= l.Columns || gx - col * (l.CellW + l.GapX) >= l.CellW || gy - row * (l.CellH + kGapY) >= l.CellH)
    return -1;
  const int index = row * l.Columns + col;
  return index < Count() ? index : -1;
}

int TSlideStrip::InsertionAt(int mx, int my) const {
  const TLayout& l = layout_;
  const int pitchX = l.CellW + l.GapX, pitchY = l.CellH + kGapY;
  const int rows = std::max(1, (Count() + l.Columns - 1) / l.Columns);
  // Half a row gap is added so a point in the gap below a row counts towards the row after it.
  const int row = std::clamp((my - l.Y - kPad + top_ + kGapY / 2) / pitchY, 0, rows - 1);
  // Before the cell whose middle lies right of the mouse.
  const int col = std::clamp((mx - l.X - l.Left + pitchX / 2) / pitchX, 0, l.Columns);
  // Past the last cell, the result is Count(), the end.
  return std::clamp(row * l.Columns + col, 0, Count());
}

// ---- Input ---------------------------------------------------------------------------

void TSlideStrip::EndDrag() {
  Fl::remove_timeout(DragScrollCb, this);
  dragging_ = false;
  pressed_ = -1;
  // -1 hides the insertion mark.
  insertAt_ = -1;
  fl_cursor(FL_CURSOR_DEFAULT);
  redraw();
}

// While a slide is dragged above or below the visible part, the strip
// scrolls towards the mouse.
void TSlideStrip::DragScrollCb(void* p) {
  auto* s = static_cast<TSlideStrip*>(p);
  if (!s->dragging_) return;
  // above and below are positive by how far the mouse is outside the area. Scrolling starts within
  // 16 pixels inside either edge.
  const int above = s->layout_.Y - s->dragY_, below = s->dragY_ - (s->layout_.Y + s->layout_.H);
  if (above > -16 || below > -16) {
    // Speed grows with distance: 10 px above the top scrolls 26 px per tick, and 10 px inside it
    // scrolls 6.
    const int by = std::clamp(std::max(above, below) + 16, 4, 60);
    s->Scroll(s->top_ + (above > below ? -by : by));
    // Scrolling changes what lies under a still mouse, so the mark is recomputed with y kept
    // inside the area.
    s->insertAt_ = s->InsertionAt(Fl::event_x(), std::clamp(s->dragY_, s->layout_.Y, s->layout_.Y + s->layout_.H - 1));
  }
  // Repeats every 0.04 s until dragging_ is false; EndDrag also removes it.
  Fl::repeat_timeout(0.04, DragScrollCb, p);
}

int TSlideStrip::handle(int event) {
  switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
      // Returning 1 on FL_FOCUS accepts keyboard focus; the redraw is needed because the
      // selection's colours follow focus.
      redraw();
      return 1;
    case FL_ENTER:
    case FL_MOVE:
      // Moves over the visible scrollbar go to the group, which hands them to it.
      if (Fl::event_inside(scrollbar_) && scrollbar_->visible()) break;
      Hover(CellAt(Fl::event_x(), Fl::event_y()));
      return 1;
    case FL_LEAVE:
      if (hover_ >= 0) {
        hover_ = -1;
        redraw();
      }
      break;
    case FL_MOUSEWHEEL:
      // A horizontal-only wheel event is refused so that other widgets may take it.
      if (Fl::event_dy() == 0) return 0;
      Scroll(top_ + Fl::event_dy() * 48);
      return 1;
    case FL_PUSH:
      if (Fl::event_inside(scrollbar_) && scrollbar_->visible()) break;
      [[fallthrough]];
    case FL_DRAG:
    case FL_RELEASE:
      return HandleMouse(event);
    // Keys the strip does not use go on to Fl_Group's handler.
    case FL_KEYBOARD:
      return HandleKey() ? 1 : Fl_Group::handle(event);
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
    case FL_PASTE:
      // Returning 1 for every drag-and-drop event is what lets the drop arrive as FL_PASTE.
      return HandleDrop(event);
    default: break;
  }
  return Fl_Group::handle(event);
}

void TSlideStrip::Hover(int at) {
  if (at == hover_) return;
  hover_ = at;
  redraw();
  int cx = 0, cy = 0, cw = 0, ch = 0;
  if (CellBox(at, cx, cy, cw, ch)) {
    const TCell& c = cells_[static_cast<size_t>(at)];
    const std::string tip = c.Thumb && c.Thumb->Broken ? c.Thumb->Error : c.Item.Path;
    // Copied into the member buffer so the tooltip's text outlives the local string; snprintf cuts
    // it to tip_'s size.
    std::snprintf(tip_, sizeof tip_, "%s", tip.c_str());
    // enter_area takes the box relative to the widget's own origin.
    Fl_Tooltip::enter_area(this, cx - x(), cy - y(), cw, ch, tip_);
  } else {
    Fl_Tooltip::enter_area(this, 0, 0, 0, 0, nullptr);
  }
}

int TSlideStrip::HandleMouse(int event) {
  if (event == FL_PUSH) {
    if (Fl::focus() != this) take_focus();
    Fl_Tooltip::current(nullptr);
    const int at = CellAt(Fl::event_x(), Fl::event_y());
    if (at >= 0) UserSelect(at);
    // Only a left press on a cell can start a drag.
    pressed_ = Fl::event_button() == FL_LEFT_MOUSE ? at : -1;
    pressX_ = Fl::event_x();
    pressY_ = Fl::event_y();
  } else if (event == FL_DRAG) {
    if (pressed_ < 0) return 1;
    // A drag begins after 5 pixels of movement, summed over x and y, and only when there are two
    // or more slides.
    if (!dragging_ && std::abs(Fl::event_x() - pressX_) + std::abs(Fl::event_y() - pressY_) >= kDragStart &&
        Count() > 1) {
      dragging_ = true;
      fl_cursor(FL_CURSOR_MOVE);
      Fl::add_timeout(0.04, DragScrollCb, this);
    }
    if (dragging_) {
      dragY_ = Fl::event_y();
      const int at = InsertionAt(Fl::event_x(), Fl::event_y());
      if (at != insertAt_) {
        insertAt_ = at;
        redraw();
      }
    }
  } else if (dragging_) {
    // at is a gap index from 0 to Count(). Gaps past the slide land one lower after its removal:
    // dragging slide 1 to gap 4 of five gives MoveSelection(3).
    const int from = pressed_, at = InsertionAt(Fl::event_x(), Fl::event_y());
    EndDrag();
    // Dropped onto its own place (before itself or after itself): no move.
    if (from >= 0 && from < Count() && at != from && at != from + 1) {
      // MoveSelection moves the selected slide, so the pressed slide is made the selection.
      selected_ = from;
      MoveSelection(at > from ? at - 1 : at);
    }
  } else {
    // A release without a drag only forgets the press.
    pressed_ = -1;
  }
  return 1;
}

bool TSlideStrip::HandleKey() {
  const int key = Fl::event_key();
  if (dragging_ && key == FL_Escape) {
    EndDrag();
    return true;
  }
  const bool ctrl = (Fl::event_state() & FL_CTRL) != 0;
  const int cols = layout_.Columns;
  // Whole rows that fit in view, at least one, times the columns.
  const int page = std::max(1, layout_.H / (layout_.CellH + kGapY)) * cols;
  int to = 0;
  const int from = selected_ < 0 ? 0 : selected_;
  switch (key) {
    case FL_Left: to = from - 1; break;
    case FL_Right: to = from + 1; break;
    case FL_Up: to = from - cols; break;
    case FL_Down: to = from + cols; break;
    case FL_Page_Up: to = from - page; break;
    case FL_Page_Down: to = from + page; break;
    case FL_Home: to = 0; break;
    case FL_End: to = Count() - 1; break;
    case FL_Delete:
    case FL_BackSpace:
      RemoveSelection();
      return true;
    default: return false;
  }
  // Navigation keys are still used up when the strip is empty.
  if (Count() == 0) return true;
  if (selected_ < 0) {
    // With nothing selected, any navigation key selects the first slide.
    UserSelect(0);
  } else if (ctrl) {
    // Ctrl moves the selected slide instead; MoveSelection clamps the target.
    MoveSelection(to);
  } else if ((key != FL_Up && key != FL_Down) || (to >= 0 && to < Count())) {
    // Up from the first row and down from the last stay put.
    UserSelect(to);
  }
  return true;
}

int TSlideStrip::HandleDrop(int event) {
  // Files dragged from a file manager arrive as a paste of their URIs.
  const bool over = event == FL_DND_ENTER || event == FL_DND_DRAG;
  // Repeated drag-over events while the highlight is shown return without redrawing.
  if (over && dropping_) return 1;
  // Leaving, releasing and pasting all clear the highlight.
  dropping_ = over;
  redraw();
  if (event == FL_PASTE) {
    // Fl::event_text may be null; its length is taken from Fl::event_length.
    const std::string text = Fl::event_text() ? std::string(Fl::event_text(), Fl::event_length()) : "";
    const std::vector<std::string> files = DroppedFiles(text);
    if (!files.empty() && OnDrop) OnDrop(files);
  }
  return 1;
}

// ---- Drawing -------------------------------------------------------------------------

void TSlideStrip::draw() {
  const TLayout& l = layout_;
  draw_box(box(), x(), y(), w(), h(), color());
  fl_color(kBorder);
  fl_rect(x(), y(), w(), h());
  // l.W excludes the scrollbar when it shows, so cells never paint over it.
  fl_push_clip(l.X, l.Y, l.W, l.H);
  if (cells_.empty()) {
    fl_font(FL_HELVETICA, 14);
    fl_color(kDim);
    fl_draw("Drop pictures here, or use Add Pictures.", l.X, l.Y, l.W, l.H, FL_ALIGN_CENTER | FL_ALIGN_WRAP, nullptr, 0);
  } else {
    const int pitch = l.CellH + kGapY;
    // Only rows in view are drawn: with top_ 300 and pitch 182 the first is row 1. Indices past
    // the last slide are rejected by CellBox.
    const int firstRow = std::max(0, (top_ - kPad) / pitch);
    const int lastRow = (top_ + l.H) / pitch;
    for (int row = firstRow; row <= lastRow; ++row)
      for (int col = 0; col < l.Columns; ++col) {
        const int i = row * l.Columns + col;
        int cx = 0, cy = 0, cw = 0, ch = 0;
        if (CellBox(i, cx, cy, cw, ch)) DrawCell(i, cx, cy);
      }
    // Drawn after the cells so the mark lies on top of them.
    if (dragging_ && insertAt_ >= 0) DrawInsertionMark(insertAt_);
  }
  fl_pop_clip();
  // draw() replaces the group's drawing of its children, so the scrollbar is drawn here.
  if (scrollbar_->visible()) draw_child(*scrollbar_);
  if (dropping_) {
    fl_color(kAccent);
    fl_line_style(FL_SOLID, 2);
    fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
    fl_line_style(0);
  }
}

void TSlideStrip::DrawCell(int index, int cx, int cy) {
  const TLayout& l = layout_;
  TCell& c = cells_[static_cast<size_t>(index)];
  const bool selected = index == selected_;
  if (selected || index == hover_) {
    // The selected cell is lighter when the strip has no focus.
    fl_color(selected ? (Fl::focus() == this ? kSelected : kSelectedIdle) : kHover);
    fl_rectf(cx, cy, l.CellW, l.CellH);
  }
  if (selected) {
    fl_color(Fl::focus() == this ? kAccent : kBoxLine);
    fl_line_style(FL_SOLID, 2);
    fl_rect(cx + 1, cy + 1, l.CellW - 2, l.CellH - 2);
    fl_line_style(0);
  }
  if (dragging_ && index == pressed_) {
    // The slide being dragged stays where it was, faded.
    fl_color(kHover);
    // Painted after the selection outline, so that outline is covered too.
    fl_rectf(cx, cy, l.CellW, l.CellH);
  }

  // The picture, centred in its box.
  const int bx = cx + kCellInset, by = cy + kCellInset;
  const TThumbnail* t = c.Thumb.get();
  if (!t) {
    // Still coming: made next, since it is in sight.
    thumbs_->Prefer(c.Item.Path);
    // An empty box with three dots meanwhile.
    fl_color(kBox);
    fl_rectf(bx, by, l.BoxW, l.BoxH);
    fl_color(kBoxLine);
    // Three dots of 6 pixels, 12 pixels apart, centred in the box.
    for (int d = -1; d <= 1; ++d) fl_pie(bx + l.BoxW / 2 + d * 12 - 3, by + l.BoxH / 2 - 3, 6, 6, 0, 360);
  } else if (t->Broken) {
    DrawBroken(bx, by);
  } else {
    DrawPicture(c, bx, by);
  }
  DrawCellText(index, c, cx, by + l.BoxH);
}

void TSlideStrip::DrawBroken(int bx, int by) {
  // A picture frame crossed out in red.
  const TLayout& l = layout_;
  fl_color(kBrokenBox);
  fl_rectf(bx, by, l.BoxW, l.BoxH);
  // The frame is at most 44 pixels wide and half the box, 4:3, and raised 8 pixels to leave room
  // for the words.
  const int fw = std::min(44, l.BoxW / 2), fh = fw * 3 / 4;
  const int fx = bx + (l.BoxW - fw) / 2, fy = by + (l.BoxH - fh) / 2 - 8;
  fl_color(kErrorText);
  fl_line_style(FL_SOLID, 2);
  fl_rect(fx, fy, fw, fh);
  fl_line(fx + 4, fy + 4, fx + fw - 5, fy + fh - 5);
  fl_line(fx + fw - 5, fy + 4, fx + 4, fy + fh - 5);
  fl_line_style(0);
  fl_font(FL_HELVETICA_BOLD, 11);
  fl_draw("Cannot be read", bx, fy + fh + 4, l.BoxW, 14, FL_ALIGN_CENTER, nullptr, 0);
}

void TSlideStrip::DrawPicture(TCell& c, int bx, int by) {
  const TLayout& l = layout_;
  const TThumbnail* t = c.Thumb.get();
  fl_color(kBox);
  fl_rectf(bx, by, l.BoxW, l.BoxH);
  const pack::TRgbImage& picture = t->Picture;
  // Never above 1, so small thumbnails are not enlarged. A 160x213 picture in a 160x120 box scales
  // by about 0.563, giving 90x120.
  const double scale =
      std::min({1.0, static_cast<double>(l.BoxW) / picture.Width, static_cast<double>(l.BoxH) / picture.Height});
  const int iw = std::max(1, static_cast<int>(picture.Width * scale + 0.5));
  const int ih = std::max(1, static_cast<int>(picture.Height * scale + 0.5));
  // The scaled copy is made again only when its size changes, as when the layout does.
  if (!c.Image || c.Image->w() != iw || c.Image->h() != ih) {
    // The image is dropped before Rgb is replaced because it draws from Rgb's buffer.
    c.Image.reset();
    c.Rgb = ShownRgb(picture, iw, ih);
    c.Image = std::make_unique<Fl_RGB_Image>(c.Rgb.data(), iw, ih, 3);
  }
  const int ix = bx + (l.BoxW - iw) / 2, iy = by + (l.BoxH - ih) / 2;
  c.Image->draw(ix, iy);
  fl_color(kBoxLine);
  // A one-pixel outline just outside the picture.
  fl_rect(ix - 1, iy - 1, iw + 2, ih + 2);
}

void TSlideStrip::DrawCellText(int index, const TCell& c, int cx, int boxBottom) {
  // Number and name; the caption under them.
  const TLayout& l = layout_;
  const TThumbnail* t = c.Thumb.get();
  const int textX = cx + kCellInset, textW = l.CellW - 2 * kCellInset;
  // The baseline of the first line: 6 pixels under the box, then a text line less 4 pixels.
  int ty = boxBottom + 6 + kTextH - 4;
  const std::string number = std::to_string(index + 1);
  fl_font(FL_HELVETICA_BOLD, 12);
  fl_color(index == selected_ ? kAccent : kDim);
  fl_draw(number.c_str(), textX, ty);
  // The name starts 6 pixels after the number and is cut to the width left.
  const int numberW = static_cast<int>(fl_width(number.c_str())) + 6;
  fl_font(FL_HELVETICA, 13);
  fl_color(t && t->Broken ? kErrorText : kText);
  const std::string name = Elide(c.Item.Name, textW - numberW);
  fl_draw(name.c_str(), static_cast<int>(name.size()), textX + numberW, ty);
  ty += kTextH;
  const std::string caption = CaptionLine(c.Item.Caption);
  if (!caption.empty()) {
    fl_font(FL_HELVETICA_ITALIC, 12);
    fl_color(kDim);
    const std::string shown = Elide(caption, textW);
    fl_draw(shown.c_str(), static_cast<int>(shown.size()), textX, ty);
  }
}

// A bar in the gap before slide `at` (after the last of its row when `at`
// starts a row below, or is the end).
void TSlideStrip::DrawInsertionMark(int at) {
  const TLayout& l = layout_;
  int cx = 0, cy = 0, cw = 0, ch = 0, barX = 0;
  // Inside a row, the bar goes in the gap to the left of cell `at`.
  if (at < Count() && at % l.Columns != 0) {
    CellBox(at, cx, cy, cw, ch);
    barX = cx - l.GapX / 2 - 2;
  } else if (at < Count() && (at == 0 || l.Columns == 1)) {
    CellBox(at, cx, cy, cw, ch);
    if (l.Columns == 1) {
      // One column: a line above the cell.
      fl_color(kAccent);
      fl_rectf(cx, cy - kGapY / 2 - 2, cw, 4);
      return;
    }
    // Left of the first cell, at most 8 pixels out and never past the grid's left margin.
    barX = cx - std::min(l.Left, 8);
  } else {
    // Otherwise (a row's start after the first, or the end) the bar goes to the right of the cell
    // before.
    CellBox(at - 1, cx, cy, cw, ch);
    if (l.Columns == 1) {
      fl_color(kAccent);
      fl_rectf(cx, cy + ch + kGapY / 2 - 2, cw, 4);
      return;
    }
    barX = cx + cw + std::max(l.GapX / 2 - 2, 0);
  }
  fl_color(kAccent);
  // A 4-pixel bar the height of a cell, with 10-pixel caps at its top and bottom.
  fl_rectf(barX, cy, 4, ch);
  fl_rectf(barX - 3, cy, 10, 3);
  fl_rectf(barX - 3, cy + ch - 3, 10, 3);
}

}  // namespace show::maker
