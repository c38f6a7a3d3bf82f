// TCaScreenSaverMain: the engine bound to the show files that lie beside the
// program under its base name: NAME.epc (settings), NAME.epi (pictures) and
// the sound file NAME + the show's sound extension.
#pragma once

#include <memory>
#include <string>

#include "showsaver/engine/CbScreenSaver.h"

namespace show {

class TCaUnpackImages;

class TCaScreenSaverMain : public TCbScreenSaver {
 public:
  // Loads the settings and the container found from ExeName(), then builds
  // the engine. Raises the file errors of a settings file or container that
  // exists but cannot be read, with Where() naming the file.
  TCaScreenSaverMain(TCanvas& ACanvas, const TRect& ABounds, bool APreview);
  // As above; with AMuted the show plays no sound whatever its settings say
  // (one of several windows of one show: only one of them plays).
  TCaScreenSaverMain(TCanvas& ACanvas, const TRect& ABounds, bool APreview, bool AMuted,
                     const TShowContext& AContext = TShowContext());

 public:
  // The files read before the engine part is built (defined in the .cpp).
  struct TLoaded;

 protected:
  ~TCaScreenSaverMain() override;

  TGraphic* GetImage(int32_t Index) override;
  void GetSoundFileName(std::string& name) override;
  // "NAME.epi, slide N" (the container's full path).
  std::string SlotName(int32_t slot) const override;

 private:
  TCaScreenSaverMain(TCanvas& ACanvas, const TRect& ABounds, bool APreview, TLoaded loaded,
                     const TShowContext& AContext);

  std::unique_ptr<TCaUnpackImages> FImages;
  std::string FImagesFile;
  TSaverSettings FLoadedSettings;
};

}  // namespace show
