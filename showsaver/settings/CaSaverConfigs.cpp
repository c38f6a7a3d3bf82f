#include "showsaver/settings/CaSaverConfigs.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <cstring>

#include "platform/Cp1252.h"
#include "platform/SysUtils.h"
#include "showsaver/engine/DisplayName.h"
#include "showsaver/host/SaverModes.h"
#include "platform/fltk/Controls.h"
#include "platform/fltk/FltkDisplay.h"
#include "showsaver/settings/SaverConfigLayout.h"

namespace show {

namespace {

template <class T>
void UseDialogTextFont(T* w) {
  UseDialogFont(w);
  w->textfont(DialogFont());
  w->textsize(kDialogFontSize);
}

}  // namespace

template <class T>
T* TCaSaverConfig::Add(T* control, const char* name) {
  FComponents[name] = control;
  return control;
}

TCaSaverConfig::TCaSaverConfig(TMessageBoxes& boxes)
    : TDialogWindow(kClientWidth, kClientHeight, "Screen Saver Settings"), FBoxes(boxes) {
  color(FlColor(clBtnFace));
  xclass("showsaver");
  size_range(kClientWidth, kClientHeight, kClientWidth, kClientHeight);  // fixed size
  callback([](Fl_Widget* w, void*) { static_cast<TCaSaverConfig*>(w)->Close(); });  // close box, Esc
  BuildControls();
  end();
  FormCreate();
}

TCaSaverConfig::~TCaSaverConfig() = default;

// Builds the controls in creation order, which is also their tab order: the
// later of two overlapping controls lies on top, so each small title panel
// covers the top edge of its group panel. Positions are given within the
// parent and turned into window coordinates here.
void TCaSaverConfig::BuildControls() {
  const Fl_Color panelColor = FlColor(kPanelColor);
  const Fl_Color editColor = FlColor(kEditColor);

  auto panel = [&](const char* name, int x, int y, int w, int h, const char* caption = nullptr) {
    Fl_Group::current(this);
    auto* p = Add(new TPanel(x, y, w, h, caption), name);  // the panel is now the current group
    p->color(panelColor);
    return p;
  };
  auto label = [&](const char* name, Fl_Group* parent, int x, int y, int w, int h, const char* caption) {
    return Add(new TLabel(parent->x() + x, parent->y() + y, w, h, caption), name);
  };
  auto radio = [&](const char* name, Fl_Group* parent, int x, int y, int w, int h, const char* caption) {
    auto* r = Add(new TRadioButton(parent->x() + x, parent->y() + y, w, h, caption), name);
    r->color(panelColor);
    return r;
  };
  auto edit = [&](const char* name, Fl_Group* parent, int x, int y, int w, int h) {
    auto* e = Add(new Fl_Input(parent->x() + x, parent->y() + y, w, h), name);
    e->readonly(1);
    e->color(editColor);
    UseDialogTextFont(e);
    return e;
  };

  Panel3 = panel("Panel3", 8, 16, 621, 45);
  Label4 = label("Label4", Panel3, 336, 16, 49, 15, "Intervals");
  Label10 = label("Label10", Panel3, 48, 16, 61, 15, "Image size");
  Label11 = label("Label11", Panel3, 440, 16, 50, 15, "Seconds");
  udInterval = Add(new TUpDown(Panel3->x() + 421, Panel3->y() + 12, 15, 23), "udInterval");
  edtInterval = Add(new TBuddyEdit(Panel3->x() + 392, Panel3->y() + 12, 29, 23), "edtInterval");
  UseDialogTextFont(edtInterval);
  udInterval->Min = 1;
  udInterval->Max = 60;
  udInterval->SetBuddy(edtInterval);
  udInterval->SetPosition(5);
  cboImageSize = Add(new Fl_Choice(Panel3->x() + 120, Panel3->y() + 13, 149, 23), "cboImageSize");
  UseDialogTextFont(cboImageSize);
  cboImageSize->add("Original");
  cboImageSize->add("Fit to screen");
  cboImageSize->value(-1);  // nothing selected until the settings are shown
  Panel3->end();

  Panel11 = panel("Panel11", 20, 8, 161, 17, "Size && Intervals");
  Panel11->end();

  Panel4 = panel("Panel4", 8, 76, 301, 45);
  rdoSeqNor = radio("rdoSeqNor", Panel4, 48, 16, 113, 17, "Normalize");
  rdoSeqRnd = radio("rdoSeqRnd", Panel4, 168, 16, 113, 17, "Randomize");
  rdoSeqNor->setonly();
  Panel4->end();

  Panel12 = panel("Panel12", 20, 68, 277, 17, "Sequence (Check order to your screen saver.)");
  Panel12->end();

  Panel2 = panel("Panel2", 8, 128, 621, 105);
  for (int k = 1; k <= kEffectCount; ++k) {
    const std::string name = "CheckBox" + std::to_string(k);
    auto* box = new TCheckBox(Panel2->x() + kEffectColumns[(k - 1) / 4], Panel2->y() + kEffectRows[(k - 1) % 4],
                              EffectBoxWidth(k), 17, EffectNames[k - 1]);  // the name of effect k
    box->color(panelColor);
    Add(box, name.c_str());
  }
  Panel2->end();

  pnlSound = panel("pnlSound", 312, 76, 317, 45);
  rdoSoundOn = radio("rdoSoundOn", pnlSound, 52, 16, 65, 17, "On");
  rdoSoundOff = radio("rdoSoundOff", pnlSound, 168, 16, 73, 17, "Off");
  rdoSoundOn->setonly();
  pnlSound->end();

  Panel6 = panel("Panel6", 324, 68, 293, 17, "Sound (Check sound on/off to your screen saver.)");
  Panel6->end();

  Panel1 = panel("Panel1", 8, 240, 621, 97);
  Label2 = label("Label2", Panel1, 80, 12, 23, 15, "URL");
  Label3 = label("Label3", Panel1, 16, 40, 88, 15, "Company name");
  Label5 = label("Label5", Panel1, 52, 68, 54, 15, "Copyright");
  edtA = edit("edtA", Panel1, 112, 8, 501, 23);
  edtB = edit("edtB", Panel1, 112, 36, 501, 23);
  edtC = edit("edtC", Panel1, 112, 64, 501, 23);
  Panel1->end();

  Fl_Group::current(this);
  btnOK = Add(new TPushButton(472, 344, 75, 25, "&OK"), "btnOK");
  btnOK->Default = true;
  UseDialogFont(btnOK);
  btnOK->callback([](Fl_Widget* w, void*) { static_cast<TCaSaverConfig*>(w->window())->btnOKClick(); });
  btnCancel = Add(new TPushButton(552, 344, 75, 25, "&Cancel"), "btnCancel");
  btnCancel->Cancel = true;
  UseDialogFont(btnCancel);
  btnCancel->callback([](Fl_Widget* w, void*) { static_cast<TCaSaverConfig*>(w->window())->btnCancelClick(); });
}

Fl_Widget* TCaSaverConfig::FindComponent(const std::string& name) const {
  const auto it = FComponents.find(name);
  return it == FComponents.end() ? nullptr : it->second;
}

void TCaSaverConfig::show() {
  const bool first = !shown();
  if (first) {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    position(sx + (sw - w()) / 2, sy + (sh - h()) / 2);
  }
  TDialogWindow::show();
  if (first) CreateParams();
}

void TCaSaverConfig::CreateParams() { OwnDialogWindow(*this, SettingsParent, SkipTaskbar); }

void TCaSaverConfig::FormCreate() {
  for (int k = 1; k <= kEffectCount; ++k)
    FEffectBoxes[k - 1] = dynamic_cast<Fl_Check_Button*>(FindComponent("CheckBox" + std::to_string(k)));
  // FFile names the program's display path with ".epc".
  try {
    LoadSettings();
    const TConfigChoices c = ChoicesOf(FFile.Settings());
    cboImageSize->value(c.ImageSize);
    udInterval->SetPosition(c.Interval);
    (c.Sequential ? rdoSeqNor : rdoSeqRnd)->setonly();
    if (c.SoundEnabled)
      pnlSound->activate();
    else
      pnlSound->deactivate();
    (c.SoundOn ? rdoSoundOn : rdoSoundOff)->setonly();
    for (int k = 0; k < kEffectCount; ++k) FEffectBoxes[k]->value(c.Effects[k]);
    edtA->value(Cp1252ToUtf8(c.Url).c_str());
    edtB->value(Cp1252ToUtf8(c.Company).c_str());
    edtC->value(Cp1252ToUtf8(c.Copyright).c_str());
  } catch (const std::exception& e) {
    // The dialog still opens, with its design values.
    ShowException(FBoxes, e);
  }
}

void TCaSaverConfig::LoadSettings() { FFile.Load(); }

void TCaSaverConfig::SaveSettings() { FFile.Save(); }

std::array<bool, kEffectCount> TCaSaverConfig::CheckedEffects() const {
  std::array<bool, kEffectCount> effects{};
  for (int k = 0; k < kEffectCount; ++k) effects[k] = FEffectBoxes[k]->value() != 0;
  return effects;
}

bool TCaSaverConfig::NoEffectChecked() const { return show::NoEffectChecked(CheckedEffects()); }

void TCaSaverConfig::btnOKClick() {
  if (NoEffectChecked()) {
    FBoxes.MessageBox(NoEffectMessage, NoEffectCaption, TMessageIcon::miNone);
    return;
  }
  TConfigChoices c;
  c.ImageSize = cboImageSize->value();
  c.Interval = udInterval->Position();
  c.Sequential = rdoSeqNor->value() != 0;
  c.SoundOn = rdoSoundOn->value() != 0;
  c.Effects = CheckedEffects();
  StoreChoices(c, FFile.Settings());
  try {
    SaveSettings();
  } catch (const std::exception& e) {
    // The dialog stays open with the user's choices; the file is as it was.
    ShowException(FBoxes, e);
    return;
  }
  Close();
}

void TCaSaverConfig::btnCancelClick() { Close(); }

void TCaSaverConfig::Close() {
  if (FClosed) return;
  FormClose();
  FClosed = true;
  hide();
}

void TCaSaverConfig::FormClose() { ActivateOwnerWindow(SettingsParent); }

}  // namespace show
