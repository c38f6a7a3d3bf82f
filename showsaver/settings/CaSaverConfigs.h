// The settings dialog of showsaver: lets the user change the image size, the
// interval, the order, the sound and the transition effects of the installed
// show, and writes the show's settings file back on OK.
#pragma once

#include <array>
#include <map>
#include <string>

#include "platform/Desktop.h"
#include "platform/fltk/Controls.h"
#include "showsaver/settings/ErrorReport.h"
#include "showsaver/settings/SaverConfigRules.h"
#include "showsaver/showfiles/EffectNames.h"
#include "showsaver/showfiles/SaverSettings.h"

class Fl_Choice;
class Fl_Input;

namespace show {

// The form is built and FormCreate runs (loading the settings file named
// after the program) when it is constructed; nothing is shown until show().
// Message boxes, the error reports included, go to boxes. owner (0: none)
// owns the dialog once it is shown and is activated when it closes.
class TCaSaverConfig : public TDialogWindow, private TConfigView {
 public:
  explicit TCaSaverConfig(TMessageBoxes& boxes = ScreenMessageBoxes(), TWindowId owner = 0);
  ~TCaSaverConfig() override;

  // The controls, in creation order.
  TPanel* Panel3;
  TLabel* Label4;
  TLabel* Label10;
  TLabel* Label11;
  TUpDown* udInterval;
  TBuddyEdit* edtInterval;
  Fl_Choice* cboImageSize;
  TPanel* Panel11;
  TPanel* Panel4;
  TRadioButton* rdoSeqNor;
  TRadioButton* rdoSeqRnd;
  TPanel* Panel12;
  TPanel* Panel2;
  TPanel* pnlSound;
  TRadioButton* rdoSoundOn;
  TRadioButton* rdoSoundOff;
  TPanel* Panel6;
  TPanel* Panel1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label5;
  TBuddyEdit* edtA;
  TBuddyEdit* edtB;
  TBuddyEdit* edtC;
  TPushButton* btnOK;
  TPushButton* btnCancel;

  // The form's component of that name ("btnOK", "CheckBox7"), or nullptr.
  Fl_Widget* FindComponent(const std::string& name) const;

  // Centres the dialog on the screen, shows it and takes its owner.
  void show() override;
  // Runs FormClose and hides the dialog; the message loop then ends.
  void Close() { FController.Close(); }
  bool Closed() const { return FController.Closed(); }

  // Event handlers.
  void FormCreate();
  void FormClose() override;
  void btnOKClick() { FController.btnOKClick(); }
  void btnCancelClick() { Close(); }

  // Set before show(): the dialog carries _NET_WM_STATE_SKIP_TASKBAR, as
  // every top-level window of a program hidden from the task bar.
  bool SkipTaskbar = false;

  const std::string& FileName() const { return FController.File().FileName(); }
  // The dialog's copy of the record (all zero until loaded).
  const TSaverSettings& Settings() const { return FController.File().Settings(); }

 protected:
  // Run once the native window exists: the owner owns the dialog.
  void CreateParams();

 private:
  // The controls of the form's table, in its order.
  void BuildControls();
  template <class T>
  T* Component(const char* name) const;

  // TConfigView
  void ShowChoices(const TConfigChoices& choices) override;
  std::array<bool, kEffectCount> CheckedEffects() const override;
  TConfigChoices ReadChoices() override;
  void EndForm() override;

  TWindowId FOwner;
  // The file's name (fixed when the form is made), the dialog's copy of the
  // record, and the handlers of OK and Cancel.
  TConfigController FController;
  std::array<Fl_Check_Button*, kEffectCount> FEffectBoxes{};
  std::map<std::string, Fl_Widget*> FComponents;
};

}  // namespace show
