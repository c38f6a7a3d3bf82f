// The settings dialog's rules apart from any toolkit: which file it edits,
// how it loads and saves it, what its controls show of the record, what OK
// stores back, and the handlers of OK and Cancel. The FLTK form
// (CaSaverConfigs) and the Windows form (Win32SaverConfigs) both call them.
#pragma once

#include <array>
#include <string>

#include "showsaver/settings/ErrorReport.h"
#include "showsaver/showfiles/EffectNames.h"
#include "showsaver/showfiles/SaverSettings.h"

namespace show {

// The range of the interval's up-down.
constexpr int kIntervalMin = 1;
constexpr int kIntervalMax = 60;

// OK with no effect checked shows this box (one OK button, no icon).
extern const char* const NoEffectMessage;  // "You didn't check any transition effect!"
extern const char* const NoEffectCaption;  // "Oops!"

// What the dialog's controls hold.
struct TConfigChoices {
  int ImageSize = -1;      // item index of cboImageSize: 0 "Original", 1 "Fit to screen", -1 none
  int Interval = 5;        // position of udInterval, kIntervalMin to kIntervalMax
  bool Sequential = true;  // rdoSeqNor checked, else rdoSeqRnd
  bool SoundEnabled = true;  // pnlSound takes input
  bool SoundOn = true;       // rdoSoundOn checked, else rdoSoundOff
  std::array<bool, kEffectCount> Effects{};  // CheckBox1 to CheckBox20
  std::string Url, Company, Copyright;       // the read-only boxes, Windows-1252
};

// The position a stored interval shows: its low 16 bits read as a signed
// number, held to kIntervalMin..kIntervalMax.
int IntervalPosition(int32_t interval);

// The up-down's position after reading the text of its box: the text's value
// when it is a whole number in range, else the previous position.
int TypedInterval(const std::string& text, int previous);

// The controls' values for a record. A dialog whose file could not be read
// keeps the design values, TConfigChoices{}.
TConfigChoices ChoicesOf(const TSaverSettings& settings);

// True when none of the effect boxes is checked.
bool NoEffectChecked(const std::array<bool, kEffectCount>& effects);

// Stores the choices into the record, in this order: FitToScreen (1 for item
// 1, else 0), Interval (the position sign-extended to 32 bits), Sequential,
// SoundOn and Effects[0] to Effects[19] as 0 or 1. No other byte changes.
void StoreChoices(const TConfigChoices& choices, TSaverSettings& settings);

// The settings file the dialog edits and its copy of the record.
class TSettingsFile {
 public:
  // The program's display path with ".epc".
  TSettingsFile();

  const std::string& FileName() const { return fileName_; }
  TSaverSettings& Settings() { return settings_; }
  const TSaverSettings& Settings() const { return settings_; }

  // Reads the file into the record (the bytes present, at most the record's
  // size). Raises the platform's file-open error; when the file exists but
  // could not be read, saving is refused from then on.
  void Load();
  // Writes the whole record. Raises the platform's file-create error, or
  // refuses when the file existed but could not be read: saving would
  // replace the show's other settings with zeros.
  void Save();

 private:
  std::string fileName_;
  TSaverSettings settings_;
  bool unreadable_ = false;
};

// What the dialog's handlers ask of a form.
class TConfigView {
 public:
  virtual ~TConfigView() = default;
  // Shows the choices in the controls.
  virtual void ShowChoices(const TConfigChoices& choices) = 0;
  // The effect boxes' states, from effect 1 to effect 20.
  virtual std::array<bool, kEffectCount> CheckedEffects() const = 0;
  // What the controls hold now (the interval's position after taking its
  // box's text when that is valid); the read-only boxes are not asked.
  virtual TConfigChoices ReadChoices() = 0;
  // The owner window takes input again and comes to the front.
  virtual void FormClose() = 0;
  // Takes the dialog off the screen; its message loop then ends.
  virtual void EndForm() = 0;
};

// The dialog's handlers, apart from any toolkit: the form holds one and
// calls it from its controls' events. Message boxes, the error reports
// included, go to boxes.
class TConfigController {
 public:
  TConfigController(TConfigView& view, TMessageBoxes& boxes);

  // The end of FormCreate: reads the settings file and shows it. When the
  // file cannot be read, the standard error report says why and the
  // controls keep their design values.
  void LoadAndShow();
  // With no effect checked, the "Oops!" box, and the dialog stays open.
  // Otherwise stores the choices into the record and saves it whole; a
  // failed save gets the error report and the dialog stays open, else it
  // closes.
  void btnOKClick();
  // Runs FormClose once and ends the form; later calls do nothing. Cancel,
  // the close box and Esc come here.
  void Close();
  bool Closed() const { return closed_; }

  const TSettingsFile& File() const { return file_; }

 private:
  TConfigView& view_;
  TMessageBoxes& boxes_;
  TSettingsFile file_;
  bool closed_ = false;
};

}  // namespace show
