/*
 * Builds the FLTK settings dialog from the shared control table and carries values between its
 * controls and TConfigChoices for the controller. The constructor creates every control, keeping
 * each by name in FComponents, and closes the window's group. It then runs FormCreate, which
 * collects the effect boxes, shows the design values, and has the controller load the file and
 * show its choices. OK, Cancel and the close box all go through the controller, whose Close runs
 * FormClose (activating the owner) and then EndForm (hiding). show() centres the window only the
 * first time and, once the native window exists, hands it to its owner.
 */
#include "showsaver/settings/CaSaverConfigs.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>

#include "platform/Cp1252.h"
#include "platform/fltk/Controls.h"
#include "platform/fltk/FltkDisplay.h"
#include "showsaver/settings/SaverConfigForm.h"

namespace show {

namespace {

// Besides what UseDialogFont sets, gives the widget's typed or chosen text the dialog font and
// size; a template so it serves both the edit boxes and the drop-down list.
template <class T>
void UseDialogTextFont(T* w) {
  UseDialogFont(w);
  w->textfont(DialogFont());
  w->textsize(kDialogFontSize);
}

// The FLTK control of the design, at x, y in window coordinates, in the
// current group.
Fl_Widget* MakeControl(const TControlDesign& d, int x, int y) {
  const int w = d.Width, h = d.Height;
  // An empty caption becomes nullptr, so the widget gets no label at all.
  const char* caption = *d.Caption ? d.Caption : nullptr;
  switch (d.Kind) {
    case TControlKind::ckPanel: {
      auto* p = new TPanel(x, y, w, h, caption);
      p->color(FlColor(kPanelColor));
      p->end();  // its controls come later, each put into it by name
      return p;
    }
    case TControlKind::ckLabel: return new TLabel(x, y, w, h, caption);
    case TControlKind::ckUpDown: {
      auto* u = new TUpDown(x, y, w, h);
      // The range comes from kIntervalMin..kIntervalMax, the same bounds IntervalPosition clamps a
      // loaded interval to, not TUpDown's own defaults.
      u->Min = kIntervalMin;
      u->Max = kIntervalMax;
      return u;
    }
    case TControlKind::ckEdit: {
      // A text box an up-down can be bound to; otherwise a plain one.
      auto* e = new TBuddyEdit(x, y, w, h);
      // In the table, edtA, edtB and edtC are the coReadOnly boxes: they only show the show's
      // texts, which ReadChoices never reads back.
      if (d.Options & coReadOnly) {
        e->readonly(1);
        e->color(FlColor(kEditColor));
      }
      UseDialogTextFont(e);
      return e;
    }
    case TControlKind::ckDropDownList: {
      auto* c = new Fl_Choice(x, y, w, h);
      UseDialogTextFont(c);
      // Items are added in kImageSizeItems order, so the item index is TConfigChoices::ImageSize
      // (0 original, 1 fit to screen).
      for (const char* item : kImageSizeItems) c->add(item);
      return c;
    }
    case TControlKind::ckRadioButton: {
      auto* r = new TRadioButton(x, y, w, h, caption);
      r->color(FlColor(kPanelColor));
      return r;
    }
    case TControlKind::ckCheckBox: {
      auto* c = new TCheckBox(x, y, w, h, caption);
      c->color(FlColor(kPanelColor));
      return c;
    }
    case TControlKind::ckPushButton: {
      auto* b = new TPushButton(x, y, w, h, caption);
      // btnOK carries coDefault and btnCancel carries coCancel, so Enter and Esc press them.
      b->Default = (d.Options & coDefault) != 0;
      b->Cancel = (d.Options & coCancel) != 0;
      UseDialogFont(b);
      return b;
    }
  }
  // Reached only for a Kind outside the enum; the caller stores the null under the control's name.
  return nullptr;
}

}  // namespace

TCaSaverConfig::TCaSaverConfig(TMessageBoxes& boxes, TWindowId owner)
    : TDialogWindow(kClientWidth, kClientHeight, "Screen Saver Settings"), FOwner(owner), FController(*this, boxes) {
  color(FlColor(clBtnFace));
  xclass("showsaver");
  size_range(kClientWidth, kClientHeight, kClientWidth, kClientHeight);  // fixed size
  callback([](Fl_Widget* w, void*) { static_cast<TCaSaverConfig*>(w)->Close(); });  // close box, Esc
  // The new window is the current group here, and BuildControls leaves it current again, so end()
  // then stops later widgets from landing in the dialog.
  BuildControls();
  end();
  // Must follow BuildControls, since it looks controls up by name; a load error shows its message
  // box before the dialog is ever shown.
  FormCreate();
}

TCaSaverConfig::~TCaSaverConfig() = default;

// Casts without a check, so T must match the kind the table gives that name; an unknown name gives
// nullptr.
template <class T>
T* TCaSaverConfig::Component(const char* name) const {
  return static_cast<T*>(FindComponent(name));
}

// FLTK places every control in window coordinates and keeps a group's
// children in the order they are added, which is the order the focus takes
// and the order of drawing: the table's creation order.
void TCaSaverConfig::BuildControls() {
  // A panel must come before its controls in the table, because its children look it up in
  // FComponents as filled so far.
  for (const TControlDesign& d : ConfigControls()) {
    Fl_Group* parent = d.Parent ? Component<Fl_Group>(d.Parent) : this;
    Fl_Group::current(parent);
    // Example: Label4 lies in Panel3 at 336, 16 and Panel3 sits on the form at 8, 16, so Label4 is
    // placed at 344, 32 in the window.
    const int x = (d.Parent ? parent->x() : 0) + d.Left, y = (d.Parent ? parent->y() : 0) + d.Top;
    FComponents[d.Name] = MakeControl(d, x, y);
  }
  Fl_Group::current(this);
  // A second pass, because udInterval comes before its buddy edtInterval in the table and could
  // not find it during creation.
  for (const TControlDesign& d : ConfigControls())
    if (d.Buddy) Component<TUpDown>(d.Name)->SetBuddy(Component<TBuddyEdit>(d.Buddy));

  Panel3 = Component<TPanel>("Panel3");
  Label4 = Component<TLabel>("Label4");
  Label10 = Component<TLabel>("Label10");
  Label11 = Component<TLabel>("Label11");
  udInterval = Component<TUpDown>("udInterval");
  edtInterval = Component<TBuddyEdit>("edtInterval");
  cboImageSize = Component<Fl_Choice>("cboImageSize");
  Panel11 = Component<TPanel>("Panel11");
  Panel4 = Component<TPanel>("Panel4");
  rdoSeqNor = Component<TRadioButton>("rdoSeqNor");
  rdoSeqRnd = Component<TRadioButton>("rdoSeqRnd");
  Panel12 = Component<TPanel>("Panel12");
  Panel2 = Component<TPanel>("Panel2");
  pnlSound = Component<TPanel>("pnlSound");
  rdoSoundOn = Component<TRadioButton>("rdoSoundOn");
  rdoSoundOff = Component<TRadioButton>("rdoSoundOff");
  Panel6 = Component<TPanel>("Panel6");
  Panel1 = Component<TPanel>("Panel1");
  Label2 = Component<TLabel>("Label2");
  Label3 = Component<TLabel>("Label3");
  Label5 = Component<TLabel>("Label5");
  edtA = Component<TBuddyEdit>("edtA");
  edtB = Component<TBuddyEdit>("edtB");
  edtC = Component<TBuddyEdit>("edtC");
  btnOK = Component<TPushButton>("btnOK");
  btnCancel = Component<TPushButton>("btnCancel");
  // window() is the top-level window holding the button, which is this dialog.
  btnOK->callback([](Fl_Widget* w, void*) { static_cast<TCaSaverConfig*>(w->window())->btnOKClick(); });
  btnCancel->callback([](Fl_Widget* w, void*) { static_cast<TCaSaverConfig*>(w->window())->btnCancelClick(); });
}

// FComponents[d.Name] overwrites, so a name used twice finds the later control.
Fl_Widget* TCaSaverConfig::FindComponent(const std::string& name) const {
  const auto it = FComponents.find(name);
  return it == FComponents.end() ? nullptr : it->second;
}

void TCaSaverConfig::show() {
  // Read before showing, since shown() turns true once TDialogWindow::show() has run.
  const bool first = !shown();
  if (first) {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    // Example: on a 1920 by 1080 screen at 0, 0 the 636 by 374 dialog goes to 642, 353.
    position(sx + (sw - w()) / 2, sy + (sh - h()) / 2);
  }
  TDialogWindow::show();
  if (first) CreateParams();
}

void TCaSaverConfig::CreateParams() { OwnDialogWindow(*this, FOwner, SkipTaskbar); }

void TCaSaverConfig::FormCreate() {
  for (int k = 1; k <= kEffectCount; ++k)
    FEffectBoxes[k - 1] = dynamic_cast<Fl_Check_Button*>(FindComponent("CheckBox" + std::to_string(k)));
  ShowChoices(TConfigChoices{});  // the design values, kept when the file cannot be read
  // The controller's file names the program's display path with ".epc".
  FController.LoadAndShow();
}

// setonly checks one radio button and clears the others of its group. A show without sound greys
// pnlSound, yet one of its buttons is still set.
void TCaSaverConfig::ShowChoices(const TConfigChoices& c) {
  cboImageSize->value(c.ImageSize);
  udInterval->SetPosition(c.Interval);
  (c.Sequential ? rdoSeqNor : rdoSeqRnd)->setonly();
  if (c.SoundEnabled)
    pnlSound->activate();
  else
    pnlSound->deactivate();
  (c.SoundOn ? rdoSoundOn : rdoSoundOff)->setonly();
  for (int k = 0; k < kEffectCount; ++k) FEffectBoxes[k]->value(c.Effects[k]);
  // The record's texts are Windows-1252; FLTK shows UTF-8.
  edtA->value(Cp1252ToUtf8(c.Url).c_str());
  edtB->value(Cp1252ToUtf8(c.Company).c_str());
  edtC->value(Cp1252ToUtf8(c.Copyright).c_str());
}

std::array<bool, kEffectCount> TCaSaverConfig::CheckedEffects() const {
  std::array<bool, kEffectCount> effects{};
  for (int k = 0; k < kEffectCount; ++k) effects[k] = FEffectBoxes[k]->value() != 0;
  return effects;
}

// Only what the user can change is read: SoundEnabled and the three texts keep their defaults, and
// StoreChoices does not write them.
TConfigChoices TCaSaverConfig::ReadChoices() {
  TConfigChoices c;
  c.ImageSize = cboImageSize->value();
  // Position() first takes the buddy's typed text when it is a valid number.
  c.Interval = udInterval->Position();
  c.Sequential = rdoSeqNor->value() != 0;
  c.SoundOn = rdoSoundOn->value() != 0;
  c.Effects = CheckedEffects();
  return c;
}

void TCaSaverConfig::FormClose() { ActivateOwnerWindow(FOwner); }

void TCaSaverConfig::EndForm() { hide(); }

}  // namespace show
