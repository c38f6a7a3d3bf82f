// The name under which the desktop shows a file, and that name joined to the
// file's folder. There is no shell that hides extensions here, so the display
// name is the file-name part of the path.
#pragma once

#include <string>

namespace show {

std::string GetDisplayName(const std::string& path);
// ExtractFilePath(path) + GetDisplayName(path).
std::string GetDisplayPath(const std::string& path);

}  // namespace show
