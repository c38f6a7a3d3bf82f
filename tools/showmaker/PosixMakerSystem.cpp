#include "tools/showmaker/MakerSystem.h"

#include "platform/sdl/SdlSound.h"

namespace show::maker {

std::unique_ptr<TSoundBackend> MakeSoundBackend() { return std::make_unique<TSdlSoundBackend>(); }

void UseProgramIcon() {}

}  // namespace show::maker
