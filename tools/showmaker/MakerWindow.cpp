#include "tools/showmaker/MakerWindow.h"

// showpack's headers before FLTK's: FLTK brings in Xlib, whose macros (None,
// Status) would clash with names in them.
#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowFolder.h"

namespace show::maker {
// A folder's pictures come without captions (Xlib defines None).
constexpr pack::TCaptionFrom kNoCaptions = pack::TCaptionFrom::None;
}  // namespace show::maker

#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace show::maker {

using pack::EShowPack;
using pack::TShowProject;

namespace {

constexpr int kWidth = 980, kHeight = 660;
constexpr int kMargin = 16;
constexpr int kFontSize = 13;
constexpr int kFieldHeight = 28;
const Fl_Color kAccent = fl_rgb_color(0x35, 0x84, 0xE4);
const Fl_Color kErrorText = fl_rgb_color(0xC0, 0x1C, 0x28);
const Fl_Color kPanel = fl_rgb_color(0xFF, 0xFF, 0xFF);
const Fl_Color kWindow = fl_rgb_color(0xF2, 0xF2, 0xF5);
const Fl_Color kHeading = fl_rgb_color(0x5E, 0x5C, 0x64);

// The picture kinds showpack reads, for the file chooser's filter.
const char* const kPictureFilter =
    "Pictures\t*.{jpg,jpeg,jpe,png,bmp,gif,tif,tiff,webp,heic,heif,hif,JPG,JPEG,PNG,BMP,GIF,TIF,TIFF,WEBP,HEIC}\n"
    "All files\t*";

// The system's own chooser (the desktop's dialog where FLTK finds one).
std::vector<std::string> NativeChoose(TChoose kind) {
  Fl_Native_File_Chooser chooser;
  switch (kind) {
    case TChoose::Pictures:
      chooser.type(Fl_Native_File_Chooser::BROWSE_MULTI_FILE);
      chooser.title("Add pictures");
      chooser.filter(kPictureFilter);
      break;
    case TChoose::Folder:
      chooser.type(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
      chooser.title("Add every picture of a folder");
      break;
    case TChoose::OpenDescription:
      chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
      chooser.title("Open a show");
      chooser.filter("Show descriptions\t*.json\nAll files\t*");
      break;
    case TChoose::SaveDescription:
      chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
      chooser.title("Save the show as");
      chooser.filter("Show descriptions\t*.json");
      chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM | Fl_Native_File_Chooser::USE_FILTER_EXT);
      break;
    case TChoose::BuildFolder:
      chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_DIRECTORY);
      chooser.title("Build the show into the folder");
      break;
  }
  std::vector<std::string> out;
  if (chooser.show() != 0) return out;
  for (int i = 0; i < chooser.count(); ++i) out.emplace_back(chooser.filename(i));
  return out;
}

TSaveAnswer AskBox(const std::string& question) {
  switch (fl_choice("%s", "Cancel", "Save", "Don't save", question.c_str())) {
    case 1: return TSaveAnswer::Save;
    case 2: return TSaveAnswer::Discard;
    default: return TSaveAnswer::Cancel;
  }
}

// Callbacks into the window's member functions.
template <auto F>
void Call(Fl_Widget* w, void*) {
  (static_cast<TMakerWindow*>(w->window())->*F)();
}

void StyleText(Fl_Widget* w) {
  w->labelsize(kFontSize);
  w->labelcolor(kHeading);
}

Fl_Input* TextField(int x, int y, int w, const char* label) {
  auto* in = new Fl_Input(x, y + 18, w, kFieldHeight, label);
  in->align(FL_ALIGN_TOP_LEFT);
  StyleText(in);
  in->textsize(kFontSize + 1);
  in->when(FL_WHEN_CHANGED);
  return in;
}

Fl_Choice* ChoiceField(int x, int y, int w, const char* label, const char* items) {
  auto* c = new Fl_Choice(x, y + 18, w, kFieldHeight, label);
  c->align(FL_ALIGN_TOP_LEFT);
  StyleText(c);
  c->textsize(kFontSize + 1);
  c->add(items);
  return c;
}

Fl_Button* ToolButton(int x, int y, int w, const char* label) {
  auto* b = new Fl_Button(x, y, w, 32, label);
  b->labelsize(kFontSize);
  b->box(FL_GTK_UP_BOX);
  b->clear_visible_focus();
  return b;
}

// A white card with a heading, the settings of one kind in it.
Fl_Group* Card(int x, int y, int w, int h, const char* heading) {
  auto* g = new Fl_Group(x, y, w, h);
  g->box(FL_BORDER_BOX);
  g->color(kPanel);
  auto* title = new Fl_Box(x + 12, y + 8, w - 24, 20, heading);
  title->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  title->labelfont(FL_HELVETICA_BOLD);
  title->labelsize(kFontSize + 2);
  return g;
}

std::string BaseName(const std::string& path) { return ExtractFileName(path); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The saver breaks lines at "\r\n", as Windows writes them; a text box
// shows a "\r" as a mark. Boxes hold "\n" alone.
std::string ShownLines(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}
std::string StoredLines(const std::string& text) {
  std::string out;
  for (char c : ShownLines(text)) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

}  // namespace

// ---- The slide list --------------------------------------------------------------

TSlideList::TSlideList(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {}

std::vector<std::string> DroppedFiles(const std::string& text) {
  std::vector<std::string> files;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '/') {
      files.push_back(line);
      continue;
    }
    // file://HOST/PATH, the host empty or this machine's name (RFC 8089).
    if (line.rfind("file://", 0) != 0) continue;
    const size_t slash = line.find('/', 7);
    if (slash == std::string::npos) continue;
    std::string path;
    for (size_t i = slash; i < line.size(); ++i) {
      if (line[i] == '%' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 && HexDigit(line[i + 2]) >= 0) {
        path += static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
        i += 2;
      } else {
        path += line[i];
      }
    }
    files.push_back(path);
  }
  return files;
}

int TSlideList::handle(int event) {
  switch (event) {
    // Files dragged from a file manager arrive as a paste of their URIs.
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE: return 1;
    case FL_DND_LEAVE: return 1;
    case FL_PASTE:
      if (OnDrop) OnDrop(DroppedFiles(Fl::event_text() ? std::string(Fl::event_text(), Fl::event_length()) : ""));
      return 1;
    default: break;
  }
  if (event == FL_KEYBOARD) {
    const int key = Fl::event_key();
    if ((Fl::event_state() & FL_CTRL) && (key == FL_Up || key == FL_Down)) {
      if (OnMove) OnMove(key == FL_Up ? -1 : 1);
      return 1;
    }
    if (key == FL_Delete) {
      if (OnRemove) OnRemove();
      return 1;
    }
  }
  return Fl_Hold_Browser::handle(event);
}

// ---- The build on its thread --------------------------------------------------------

// What the worker thread and the window share. The worker writes under the
// mutex and wakes the window's loop; the window reads on its own thread.
struct TMakerWindow::TBuildJob {
  std::thread Worker;
  std::atomic<bool> Cancel{false};
  std::mutex Lock;
  size_t Number = 0, Count = 0;
  uint64_t BytesDone = 0, BytesTotal = 0;
  std::string File;
  bool Done = false;
  std::string Error;
  std::string Folder;
  std::vector<std::string> Written;  // the show's files, its saver last
};

// ---- The window ------------------------------------------------------------------------

TMakerWindow::TMakerWindow() : Fl_Double_Window(kWidth, kHeight), project_(pack::NewProject("My show")) {
  // The build's thread wakes the loop through Fl::awake, which needs
  // FLTK's lock taken once on this thread.
  static const bool locked = (Fl::lock(), true);
  (void)locked;
  Choose = NativeChoose;
  AskSave = AskBox;
  color(kWindow);
  size_range(kWidth, kHeight, kWidth, kHeight);

  // Toolbar.
  const int barY = 12;
  int x = kMargin;
  auto* open = ToolButton(x, barY, 80, "Open...");
  open->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    if (!win->RequestClose()) return;
    const auto picked = win->Choose(TChoose::OpenDescription);
    if (!picked.empty()) win->OpenFile(picked[0]);
  });
  x += 86;
  ToolButton(x, barY, 70, "Save")->callback(Call<&TMakerWindow::Save>);
  x += 76;
  ToolButton(x, barY, 90, "Save As...")->callback(Call<&TMakerWindow::SaveAs>);
  x += 110;
  ToolButton(x, barY, 120, "Add Pictures...")->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    win->AddPictures(win->Choose(TChoose::Pictures));
  });
  x += 126;
  ToolButton(x, barY, 110, "Add Folder...")->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    const auto picked = win->Choose(TChoose::Folder);
    if (!picked.empty()) win->AddFolder(picked[0]);
  });
  BuildButton = ToolButton(kWidth - kMargin - 130, barY, 130, "Build Show...");
  BuildButton->color(kAccent);
  BuildButton->labelcolor(FL_WHITE);
  BuildButton->labelfont(FL_HELVETICA_BOLD);
  BuildButton->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    const auto picked = win->Choose(TChoose::BuildFolder);
    if (!picked.empty()) win->StartBuild(picked[0]);
  });

  // The slides.
  const int top = 58;
  const int leftW = 400;
  const int bottom = kHeight - 44;
  Card(kMargin, top, leftW, bottom - top - 8, "Slides");
  slidesHeading_ = new Fl_Box(kMargin + 120, top + 8, leftW - 132, 20);
  slidesHeading_->align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
  StyleText(slidesHeading_);
  SlideList = new TSlideList(kMargin + 12, top + 36, leftW - 24, bottom - top - 200);
  SlideList->textsize(kFontSize + 1);
  SlideList->box(FL_BORDER_BOX);
  SlideList->selection_color(kAccent);
  static const int kColumns[] = {32, 190, 0};
  SlideList->column_widths(kColumns);
  SlideList->column_char('\t');
  // Long captions are cut at the list's edge rather than scrolled to.
  SlideList->has_scrollbar(Fl_Browser_::VERTICAL);
  SlideList->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->ShowSelection(); });
  SlideList->OnMove = [this](int by) { MoveSelected(by); };
  SlideList->OnRemove = [this] { RemoveSelected(); };
  SlideList->OnDrop = [this](const std::vector<std::string>& files) { AddPaths(files); };
  const int rowY = SlideList->y() + SlideList->h() + 8;
  ToolButton(kMargin + 12, rowY, 90, "Remove")->callback(Call<&TMakerWindow::RemoveSelected>);
  ToolButton(kMargin + 108, rowY, 90, "Move Up")->callback([](Fl_Widget* w, void*) {
    static_cast<TMakerWindow*>(w->window())->MoveSelected(-1);
  });
  ToolButton(kMargin + 204, rowY, 100, "Move Down")->callback([](Fl_Widget* w, void*) {
    static_cast<TMakerWindow*>(w->window())->MoveSelected(1);
  });
  auto* sort = new Fl_Menu_Button(kMargin + 310, rowY, 78, 32, "Sort");
  sort->labelsize(kFontSize);
  sort->box(FL_GTK_UP_BOX);
  sort->textsize(kFontSize);
  sort->clear_visible_focus();
  sort->add("By file name", 0, [](Fl_Widget* w, void*) {
    static_cast<TMakerWindow*>(w->window())->Sort(pack::TSortBy::Name);
  });
  sort->add("By time taken", 0, [](Fl_Widget* w, void*) {
    static_cast<TMakerWindow*>(w->window())->Sort(pack::TSortBy::Time);
  });
  CaptionInput = new Fl_Multiline_Input(kMargin + 12, rowY + 62, leftW - 24, 52, "Caption of the selected slide");
  CaptionInput->align(FL_ALIGN_TOP_LEFT);
  StyleText(CaptionInput);
  CaptionInput->textsize(kFontSize + 1);
  CaptionInput->when(FL_WHEN_CHANGED);
  CaptionInput->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->OnFieldChanged(w); });
  Fl_Group::current()->end();

  // The show.
  const int rightX = kMargin + leftW + 12;
  const int rightW = kWidth - rightX - kMargin;
  const int showH = 196;
  Card(rightX, top, rightW, showH, "Show");
  const int cx = rightX + 12, colW = (rightW - 36) / 2;
  NameInput = TextField(cx, top + 34, rightW - 24, "Name");
  IntervalInput = new Fl_Spinner(cx, top + 34 + 66, 90, kFieldHeight, "Seconds per slide");
  IntervalInput->align(FL_ALIGN_TOP_LEFT);
  StyleText(IntervalInput);
  IntervalInput->textsize(kFontSize + 1);
  IntervalInput->range(1, 60);
  IntervalInput->step(1);
  OrderChoice = ChoiceField(cx + 150, top + 34 + 48, 150, "Order", "In order|Random");
  FitChoice = ChoiceField(cx + 320, top + 34 + 48, 180, "Pictures", "Fit to the screen|Actual size");
  BackgroundButton = new Fl_Button(cx, top + 34 + 114, 160, kFieldHeight, "Background colour");
  BackgroundButton->align(FL_ALIGN_RIGHT);
  StyleText(BackgroundButton);
  BackgroundButton->box(FL_BORDER_BOX);
  BackgroundButton->clear_visible_focus();
  BackgroundButton->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    const auto c = static_cast<uint32_t>(win->Project().Settings.BackColor);
    uchar r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    if (fl_color_chooser("Background colour", r, g, b, 1))
      win->SetBackground(static_cast<TColor>(r | (g << 8) | (b << 16)));
  });
  BackgroundButton->size(60, kFieldHeight);
  Fl_Group::current()->end();

  // The title screen.
  const int titleY = top + showH + 12;
  Card(rightX, titleY, rightW, bottom - titleY - 8, "Title screen");
  TitleCheck = new Fl_Check_Button(cx, titleY + 34, 300, 24, "Show the title screen before the slides");
  TitleCheck->labelsize(kFontSize + 1);
  DescriptionInput = new Fl_Multiline_Input(cx, titleY + 82, rightW - 24, 84, "Description");
  DescriptionInput->align(FL_ALIGN_TOP_LEFT);
  StyleText(DescriptionInput);
  DescriptionInput->textsize(kFontSize + 1);
  DescriptionInput->when(FL_WHEN_CHANGED);
  UrlInput = TextField(cx, titleY + 172, rightW - 24, "Web address");
  CompanyInput = TextField(cx, titleY + 222, colW, "Company");
  CopyrightInput = TextField(cx + colW + 12, titleY + 222, colW, "Copyright");
  Fl_Group::current()->end();

  for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{NameInput, IntervalInput, OrderChoice, FitChoice, TitleCheck,
                                                         DescriptionInput, UrlInput, CompanyInput, CopyrightInput})
    w->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->OnFieldChanged(w); });

  // The status line.
  status_ = new Fl_Box(kMargin, bottom, kWidth - 2 * kMargin, 36);
  status_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  status_->labelsize(kFontSize);
  ProgressBar = new Fl_Progress(kWidth - kMargin - 320, bottom + 8, 220, 20);
  ProgressBar->selection_color(kAccent);
  ProgressBar->color(fl_rgb_color(0xDE, 0xDD, 0xDA));
  ProgressBar->labelsize(kFontSize - 1);
  ProgressBar->hide();
  CancelButton = new Fl_Button(kWidth - kMargin - 90, bottom + 4, 90, 28, "Cancel");
  CancelButton->labelsize(kFontSize);
  CancelButton->box(FL_GTK_UP_BOX);
  CancelButton->callback(Call<&TMakerWindow::CancelBuild>);
  CancelButton->hide();
  end();

  callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w);
    // Esc does not close a main window.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    if (win->RequestClose()) win->hide();
  });
  ShowProject();
  Report("Add pictures to begin, or open a show.", false);
}

TMakerWindow::~TMakerWindow() {
  Fl::remove_check(PollBuildCb, this);
  if (job_) {
    job_->Cancel = true;
    if (job_->Worker.joinable()) job_->Worker.join();
  }
}

int TMakerWindow::handle(int event) {
  if (event == FL_SHORTCUT && (Fl::event_state() & FL_CTRL)) {
    switch (Fl::event_key()) {
      case 's':
        (Fl::event_state() & FL_SHIFT) ? SaveAs() : Save();
        return 1;
      case 'o':
        if (RequestClose()) {
          const auto picked = Choose(TChoose::OpenDescription);
          if (!picked.empty()) OpenFile(picked[0]);
        }
        return 1;
      default: break;
    }
  }
  return Fl_Double_Window::handle(event);
}

std::string TMakerWindow::Folder() const { return path_.empty() ? "" : ExtractFilePath(ExpandFileName(path_)); }

void TMakerWindow::Report(const std::string& text, bool error) {
  message_ = text;
  error_ = error;
  // A message from the core starts with its field; the line reads as a
  // sentence.
  std::string line = text;
  if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
  status_->copy_label(line.c_str());
  status_->labelcolor(error ? kErrorText : kHeading);
  status_->labelfont(error ? FL_HELVETICA_BOLD : FL_HELVETICA);
  status_->redraw();
}

void TMakerWindow::ShowTitle() {
  std::string title = (modified_ ? "*" : "") + (path_.empty() ? pack::ProjectName(project_) : BaseName(path_));
  title += " - Show Maker";
  copy_label(title.c_str());
}

void TMakerWindow::Changed() {
  if (!modified_) {
    modified_ = true;
    ShowTitle();
  }
}

void TMakerWindow::ShowSlides() {
  const int keep = SlideList->value();
  SlideList->clear();
  for (size_t i = 0; i < project_.Slides.size(); ++i) {
    // "@." keeps an '@' in a name from being read as a format.
    std::string line = std::to_string(i + 1) + "\t@." + BaseName(project_.Slides[i].Image);
    const std::string caption = pack::CaptionText(project_, i);
    if (!caption.empty()) {
      std::string oneLine = caption.substr(0, caption.find_first_of("\r\n"));
      line += "\t@C39@i@." + oneLine;
    }
    SlideList->add(line.c_str());
  }
  if (keep > 0) SlideList->value(std::min(keep, SlideList->size()));
  const std::string count =
      std::to_string(project_.Slides.size()) + " of " + std::to_string(pack::kMaxSlides) + " slides";
  slidesHeading_->copy_label(count.c_str());
}

void TMakerWindow::ShowSelection() {
  const int i = Selected();
  if (i < 0) {
    CaptionInput->value("");
    CaptionInput->deactivate();
  } else {
    CaptionInput->activate();
    CaptionInput->value(ShownLines(pack::CaptionText(project_, static_cast<size_t>(i))).c_str());
  }
}

void TMakerWindow::ShowProject() {
  const TSaverSettings& s = project_.Settings;
  NameInput->value(pack::ProjectName(project_).c_str());
  IntervalInput->value(static_cast<int32_t>(s.Interval));
  OrderChoice->value(s.Sequential ? 0 : 1);
  FitChoice->value(s.FitToScreen ? 0 : 1);
  SetBackground(s.BackColor);
  TitleCheck->value(s.ShowTitle != 0);
  DescriptionInput->value(ShownLines(pack::RecordText(s.Description)).c_str());
  UrlInput->value(pack::RecordText(s.Url).c_str());
  CompanyInput->value(pack::RecordText(s.Company).c_str());
  CopyrightInput->value(pack::RecordText(s.Copyright).c_str());
  SlideList->value(0);
  ShowSlides();
  if (!project_.Slides.empty()) SlideList->value(1);
  ShowSelection();
  ShowTitle();
}

void TMakerWindow::PutField(Fl_Input* input, char* field, size_t size, const char* what) {
  try {
    pack::PutRecordText(field, size, StoredLines(input->value()), what);
    Changed();
    if (error_) Report("", false);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
  }
}

void TMakerWindow::OnFieldChanged(Fl_Widget* w) {
  TSaverSettings& s = project_.Settings;
  if (w == CaptionInput) {
    const int i = Selected();
    if (i < 0) return;
    try {
      pack::SetCaptionText(project_, static_cast<size_t>(i), StoredLines(CaptionInput->value()));
      Changed();
      if (error_) Report("", false);
      ShowSlides();
    } catch (const EShowPack& e) {
      Report(std::string(e.what()) + ".", true);
    }
  } else if (w == NameInput) {
    PutField(NameInput, s.Name, 100, "the name");
    ShowTitle();
  } else if (w == IntervalInput) {
    s.Interval = static_cast<int32_t>(IntervalInput->value());
    Changed();
  } else if (w == OrderChoice) {
    s.Sequential = OrderChoice->value() == 0;
    Changed();
  } else if (w == FitChoice) {
    s.FitToScreen = FitChoice->value() == 0;
    Changed();
  } else if (w == TitleCheck) {
    s.ShowTitle = TitleCheck->value() != 0;
    Changed();
  } else if (w == DescriptionInput) {
    PutField(DescriptionInput, s.Description, sizeof s.Description, "the description");
  } else if (w == UrlInput) {
    PutField(UrlInput, s.Url, sizeof s.Url, "the web address");
  } else if (w == CompanyInput) {
    PutField(CompanyInput, s.Company, sizeof s.Company, "the company");
  } else if (w == CopyrightInput) {
    PutField(CopyrightInput, s.Copyright, sizeof s.Copyright, "the copyright");
  }
}

void TMakerWindow::SetBackground(TColor color) {
  const auto c = static_cast<uint32_t>(color);
  if (project_.Settings.BackColor != color) {
    project_.Settings.BackColor = color;
    Changed();
  }
  // A system colour (top byte set) shows as grey: its value is the
  // system's.
  BackgroundButton->color((c >> 24) ? FL_GRAY : fl_rgb_color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  BackgroundButton->redraw();
}

void TMakerWindow::Select(int index) {
  SlideList->value(index < 0 ? 0 : index + 1);
  ShowSelection();
}

void TMakerWindow::AddPictures(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  size_t added = 0;
  try {
    for (const std::string& path : paths) {
      pack::AddSlide(project_, ExpandFileName(path));
      ++added;
    }
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
  }
  if (added == 0) return;
  Changed();
  ShowSlides();
  Select(static_cast<int>(project_.Slides.size()) - 1);
  if (!error_) Report("Added " + std::to_string(added) + (added == 1 ? " picture." : " pictures."), false);
}

void TMakerWindow::AddFolder(const std::string& folder) { AddPaths({folder}); }

void TMakerWindow::AddPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> pictures, notes;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
      pictures.push_back(path);
      continue;
    }
    // A folder's pictures in the order showpack gives them.
    std::vector<pack::TFolderPicture> found;
    try {
      found = pack::ListPictures(path, pack::TSortBy::Name, kNoCaptions, "", &notes);
    } catch (const EShowPack& e) {
      // Its messages name the folder after a field, which here is none.
      std::string what = e.what();
      if (what.rfind(": ", 0) == 0) what.erase(0, 2);
      Report(what + ".", true);
      return;
    }
    for (const auto& picture : found) pictures.push_back(picture.Path);
  }
  AddPictures(pictures);
  if (!error_ && !notes.empty()) Report(notes.front(), false);
}

void TMakerWindow::Sort(pack::TSortBy by) {
  if (project_.Slides.size() < 2) return;
  const int i = Selected();
  const std::string selected = i < 0 ? "" : project_.Slides[static_cast<size_t>(i)].Image;
  pack::SortSlides(project_, by);
  Changed();
  ShowSlides();
  // The selection stays on its picture.
  for (size_t k = 0; k < project_.Slides.size(); ++k)
    if (project_.Slides[k].Image == selected) Select(static_cast<int>(k));
}

void TMakerWindow::RemoveSelected() {
  const int i = Selected();
  if (i < 0) return;
  pack::RemoveSlide(project_, static_cast<size_t>(i));
  Changed();
  ShowSlides();
  const int left = static_cast<int>(project_.Slides.size());
  Select(left == 0 ? -1 : std::min(i, left - 1));
}

void TMakerWindow::MoveSelected(int by) {
  const int i = Selected();
  const int to = i + by;
  if (i < 0 || to < 0 || to >= static_cast<int>(project_.Slides.size())) return;
  pack::MoveSlide(project_, static_cast<size_t>(i), static_cast<size_t>(to));
  Changed();
  ShowSlides();
  Select(to);
}

bool TMakerWindow::OpenFile(const std::string& path) {
  try {
    project_ = pack::LoadProject(path);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  path_ = path;
  modified_ = false;
  ShowProject();
  Report("Opened " + path + ".", false);
  return true;
}

bool TMakerWindow::SaveTo(const std::string& path) {
  try {
    pack::SaveProject(project_, path);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  path_ = path;
  modified_ = false;
  ShowTitle();
  Report("Saved " + path + ".", false);
  return true;
}

bool TMakerWindow::Save() { return path_.empty() ? SaveAs() : SaveTo(path_); }

bool TMakerWindow::SaveAs() {
  const auto picked = Choose(TChoose::SaveDescription);
  if (picked.empty()) return false;
  std::string path = picked[0];
  if (LowerCase(ExtractFileExt(path)) != ".json") path += ".json";
  return SaveTo(path);
}

bool TMakerWindow::RequestClose() {
  if (job_) {
    // A build cut short leaves nothing behind.
    CancelBuild();
    job_->Worker.join();
    FinishBuild();
  }
  if (!modified_) return true;
  const std::string name = path_.empty() ? pack::ProjectName(project_) : BaseName(path_);
  switch (AskSave("Save the changes to \"" + name + "\" before closing?")) {
    case TSaveAnswer::Save: return Save();
    case TSaveAnswer::Discard: return true;
    case TSaveAnswer::Cancel: break;
  }
  return false;
}

// ---- Building --------------------------------------------------------------------------

bool TMakerWindow::Building() const { return job_ != nullptr; }

void TMakerWindow::PollBuildCb(void* window) { static_cast<TMakerWindow*>(window)->PollBuild(); }

bool TMakerWindow::StartBuild(const std::string& folder) {
  if (job_) return false;
  auto plan = std::make_shared<pack::TShowPlan>();
  try {
    *plan = pack::ProjectPlan(project_, Folder());
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  job_ = std::make_unique<TBuildJob>();
  job_->Folder = folder;
  pack::TBuildOptions options;
  options.Description = path_.empty() ? pack::ProjectName(project_) : path_;
  options.Plan = plan.get();
  options.OutDir = folder;
  options.Saver = Saver;
  options.Uninstaller = Uninstaller;
  options.Cancel = &job_->Cancel;
  TBuildJob* job = job_.get();
  options.OnPicture = [job](size_t number, size_t count, uint64_t done, uint64_t total, const std::string& file) {
    {
      std::lock_guard<std::mutex> hold(job->Lock);
      job->Number = number;
      job->Count = count;
      job->BytesDone = done;
      job->BytesTotal = total;
      job->File = file;
    }
    Fl::awake();
  };
  job_->Worker = std::thread([job, options, plan] {
    std::string error;
    std::vector<std::string> written;
    try {
      written = pack::BuildShow(options);
    } catch (const std::exception& e) {
      error = e.what();
    }
    {
      std::lock_guard<std::mutex> hold(job->Lock);
      job->Error = error;
      job->Written = std::move(written);
      job->Done = true;
    }
    Fl::awake();
  });
  Fl::add_check(PollBuildCb, this);
  BuildButton->deactivate();
  ProgressBar->minimum(0);
  ProgressBar->maximum(1);
  ProgressBar->value(0);
  ProgressBar->label("");
  ProgressBar->show();
  CancelButton->show();
  status_->size(ProgressBar->x() - status_->x() - 8, status_->h());
  CancelButton->activate();
  Report("Building the show in " + folder + "...", false);
  return true;
}

void TMakerWindow::CancelBuild() {
  if (!job_) return;
  job_->Cancel = true;
  CancelButton->deactivate();
  Report("Cancelling the build...", false);
}

void TMakerWindow::PollBuild() {
  if (!job_) return;
  bool done;
  std::string file;
  double part;
  std::string line;
  {
    std::lock_guard<std::mutex> hold(job_->Lock);
    done = job_->Done;
    part = job_->BytesTotal ? static_cast<double>(job_->BytesDone) / static_cast<double>(job_->BytesTotal) : 0.0;
    if (job_->Count && job_->Number <= job_->Count)
      line = "Picture " + std::to_string(job_->Number) + " of " + std::to_string(job_->Count) + ": " +
             BaseName(job_->File);
  }
  if (done) {
    job_->Worker.join();
    FinishBuild();
    return;
  }
  ProgressBar->value(static_cast<float>(part));
  if (!line.empty() && !job_->Cancel) Report(line, false);
}

void TMakerWindow::FinishBuild() {
  Fl::remove_check(PollBuildCb, this);
  const std::unique_ptr<TBuildJob> job = std::move(job_);
  ProgressBar->hide();
  CancelButton->hide();
  status_->size(w() - 2 * kMargin, status_->h());
  redraw();
  BuildButton->activate();
  if (!job->Error.empty()) Report(job->Error + (job->Error.back() == '.' ? "" : "."), !job->Cancel);
  else if (job->Written.empty()) Report("The show is built in " + job->Folder + ".", false);
  // The saver is what an idle daemon runs: "NAME.scr /s".
  else Report("The show is built: " + job->Written.back() + " (run it with /s to see it).", false);
}

}  // namespace show::maker
