/*
 * Converts between the show's settings record and the dialog's choices and runs the dialog's load,
 * OK and close steps. TSettingsFile names the file after the program's display path with ".epc"
 * and, if a load failed for any reason but absence, refuses to save over it. TConfigController
 * shows the loaded choices on opening. On OK it demands at least one effect, stores the choices
 * into the record and saves, closing only when the save succeeds.
 */
#include "showsaver/settings/SaverConfigRules.h"


#include <algorithm>
#include <cerrno>

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "showsaver/engine/DisplayName.h"

namespace show {

const char* const NoEffectMessage = "You didn't check any transition effect!";
const char* const NoEffectCaption = "Oops!";

int IntervalPosition(int32_t interval) {
  // Only the low 16 bits count, read as a signed number.
  const int16_t low = static_cast<int16_t>(static_cast<uint32_t>(interval) & 0xFFFFu);
  // Example: 0x0001000A keeps 10; 0x0000FFFF reads as -1 and is clamped up to kIntervalMin.
  return std::clamp<int>(low, kIntervalMin, kIntervalMax);
}

int TypedInterval(const std::string& text, int previous) {
  int32_t v;
  // Text that is not a whole number, or lies outside the range, keeps the previous value.
  if (ParseWholeNumber(text.c_str(), v) && v >= kIntervalMin && v <= kIntervalMax) return v;
  return previous;
}

TConfigChoices ChoicesOf(const TSaverSettings& settings) {
  TConfigChoices c;
  // Any nonzero FitToScreen selects item 1.
  c.ImageSize = settings.FitToScreen != 0 ? 1 : 0;
  c.Interval = IntervalPosition(settings.Interval);
  c.Sequential = settings.Sequential != 0;
  c.SoundEnabled = settings.HasSound != 0;
  c.SoundOn = settings.SoundOn != 0;
  for (int k = 0; k < kEffectCount; ++k) c.Effects[k] = settings.Effects[k] != 0;
  c.Url = FixedText(settings.Url);
  c.Company = FixedText(settings.Company);
  c.Copyright = FixedText(settings.Copyright);
  return c;
}

bool NoEffectChecked(const std::array<bool, kEffectCount>& effects) {
  for (const bool checked : effects)
    if (checked) return false;
  return true;
}

// HasSound and the three texts are not written, so they keep the values the file held.
void StoreChoices(const TConfigChoices& c, TSaverSettings& settings) {
  settings.FitToScreen = c.ImageSize == 1 ? 1 : 0;
  settings.Interval = static_cast<int16_t>(c.Interval);  // sign-extended
  settings.Sequential = c.Sequential ? 1 : 0;
  settings.SoundOn = c.SoundOn ? 1 : 0;
  for (int k = 0; k < kEffectCount; ++k) settings.Effects[k] = c.Effects[k] ? 1 : 0;
}

TSettingsFile::TSettingsFile()
    : fileName_(ChangeFileExt(GetDisplayPath(ExeName()), ".epc")), settings_(ZeroSettings()) {}

void TSettingsFile::Load() {
  try {
    LoadSettingsFile(fileName_, settings_);
  } catch (...) {
    // Missing is the one harmless reason: anything else (no access, a
    // folder of that name, a lock) means a file of settings may be there.
    TPathInfo there;
    const int err = LookAtPath(fileName_, there);
    // ENOENT and ENOTDIR mean nothing is there; the exception is rethrown so LoadAndShow reports
    // it.
    unreadable_ = err != ENOENT && err != ENOTDIR;
    throw;
  }
}

void TSettingsFile::Save() {
  if (unreadable_)
    throw Exception("Cannot save the settings: the file \"" + fileName_ +
                    "\" could not be read when this dialog opened, and saving would replace the show's other "
                    "settings");
  SaveSettingsFile(fileName_, settings_);
}

TConfigController::TConfigController(TConfigView& view, TMessageBoxes& boxes) : view_(view), boxes_(boxes) {}

void TConfigController::LoadAndShow() {
  try {
    file_.Load();
    view_.ShowChoices(ChoicesOf(file_.Settings()));
  } catch (const std::exception& e) {
    // The dialog still opens, with its design values.
    ShowException(boxes_, e);
  }
}

void TConfigController::btnOKClick() {
  // Checked first, so an empty set of effects leaves the record untouched and the dialog open.
  if (NoEffectChecked(view_.CheckedEffects())) {
    boxes_.MessageBox(NoEffectMessage, NoEffectCaption, TMessageIcon::miNone);
    return;
  }
  // The record changes before Save; after a failed save the dialog's copy holds the user's
  // choices.
  StoreChoices(view_.ReadChoices(), file_.Settings());
  try {
    file_.Save();
  } catch (const std::exception& e) {
    // The dialog stays open with the user's choices; the file is as it was.
    ShowException(boxes_, e);
    return;
  }
  Close();
}

void TConfigController::Close() {
  // Makes a second Close run nothing; closed_ is set before EndForm, so a close that EndForm's
  // hiding triggers returns here.
  if (closed_) return;
  view_.FormClose();
  closed_ = true;
  view_.EndForm();
}

}  // namespace show
