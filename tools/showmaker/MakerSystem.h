// What showmaker asks of the system it runs on beyond showpack's core:
// PosixMakerSystem.cpp answers on Linux, Win32MakerSystem.cpp on Windows.
#pragma once

#include <memory>
#include <string>

#include "platform/SoundBackend.h"

namespace show::maker {

// The back end the show's music is heard through while it is made, as the
// saver plays it: SDL_mixer on Linux, the multimedia library on Windows.
std::unique_ptr<TSoundBackend> MakeSoundBackend();

// Gives the program's windows its icon (on Windows the icon among its
// resources; on Linux the desktop entry names it, so nothing is done).
void UseProgramIcon();

// The user's pictures folder (Linux: XDG_PICTURES_DIR of the user's
// user-dirs.dirs, else ~/Pictures; Windows: the known folder Pictures),
// else the home folder; empty when the system names neither.
std::string UserPicturesFolder();

}  // namespace show::maker
