#include "tools/showmaker/MakerSystem.h"

namespace show::maker {

void UseProgramIcon() {}

}  // namespace show::maker
