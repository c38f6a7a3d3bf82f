#include "showsaver/engine/CaScreenSaverMain.h"

#include "platform/SysUtils.h"
#include "showsaver/engine/DisplayName.h"
#include "showsaver/showfiles/CaUnpackImages.h"

namespace show {

// What the binding reads before the engine part is built: the engine copies
// the record and already draws the title screen while it is constructed.
struct TCaScreenSaverMain::TLoaded {
  std::unique_ptr<TCaUnpackImages> images;
  std::unique_ptr<TSaverSettings> settings;
  std::string imagesFile;
};

namespace {

// LoadSettings, LoadImages and the preview's change, in this order.
TCaScreenSaverMain::TLoaded LoadShow(bool preview, bool muted) {
  TCaScreenSaverMain::TLoaded loaded;
  loaded.settings = std::make_unique<TSaverSettings>(ZeroSettings());
  const std::string settingsFile = ChangeFileExt(ExeName(), ".epc");
  if (FileExists(settingsFile))
    NamingErrors(settingsFile, [&] { LoadSettingsFile(settingsFile, *loaded.settings); });
  loaded.imagesFile = ChangeFileExt(ExeName(), ".epi");
  if (FileExists(loaded.imagesFile)) {
    loaded.images = std::make_unique<TCaUnpackImages>();
    NamingErrors(loaded.imagesFile, [&] { loaded.images->Open(loaded.imagesFile); });
  }
  // The preview always fits the pictures to the screen; the file is not changed.
  if (preview) loaded.settings->FitToScreen = 1;
  if (muted) loaded.settings->SoundOn = 0;
  return loaded;
}

}  // namespace

TCaScreenSaverMain::TCaScreenSaverMain(TCanvas& ACanvas, const TRect& ABounds, bool APreview)
    : TCaScreenSaverMain(ACanvas, ABounds, APreview, LoadShow(APreview, false), TShowContext()) {}

TCaScreenSaverMain::TCaScreenSaverMain(TCanvas& ACanvas, const TRect& ABounds, bool APreview, bool AMuted,
                                       const TShowContext& AContext)
    : TCaScreenSaverMain(ACanvas, ABounds, APreview, LoadShow(APreview, AMuted), AContext) {}

TCaScreenSaverMain::TCaScreenSaverMain(TCanvas& ACanvas, const TRect& ABounds, bool APreview, TLoaded loaded,
                                       const TShowContext& AContext)
    : TCbScreenSaver(ACanvas, ABounds, *loaded.settings, APreview, AContext),
      FImages(std::move(loaded.images)),
      FImagesFile(std::move(loaded.imagesFile)),
      FLoadedSettings(*loaded.settings) {}

TCaScreenSaverMain::~TCaScreenSaverMain() = default;

TGraphic* TCaScreenSaverMain::GetImage(int32_t Index) {
  // Without a container there is no picture: the slide shows its background
  // and caption.
  if (!FImages) return nullptr;
  return &FImages->GetImage(Index);
}

std::string TCaScreenSaverMain::SlotName(int32_t slot) const {
  if (slot == 0) return TCbScreenSaver::SlotName(slot);
  return FImagesFile + ", " + TCbScreenSaver::SlotName(slot);
}

void TCaScreenSaverMain::GetSoundFileName(std::string& name) {
  const std::string display = GetDisplayPath(ExeName());
  name = ChangeFileExt(display, FixedText(FLoadedSettings.SoundExt));
}

}  // namespace show
