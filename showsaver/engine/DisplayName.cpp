/*
 * Takes a path's file-name part as display name, and rejoins it to its folder.
 */
#include "showsaver/engine/DisplayName.h"

#include "platform/SysUtils.h"

namespace show {

std::string GetDisplayName(const std::string& path) { return ExtractFileName(path); }

std::string GetDisplayPath(const std::string& path) { return ExtractFilePath(path) + GetDisplayName(path); }

}  // namespace show
