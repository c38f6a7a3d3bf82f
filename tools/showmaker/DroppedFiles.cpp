// The files of a drop on the slide strip (see SlideStrip.h).
#include "tools/showmaker/SlideStrip.h"

#include <algorithm>
#include <cctype>

namespace show::maker {

namespace {

bool IsWindowsPath(const std::string& path) {
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/');
  return drive || path.rfind("\\\\", 0) == 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::string> DroppedFiles(const std::string& text) {
  std::vector<std::string> files;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // A plain path: "/home/me/a.jpg"; on Windows "C:\Photos\a.jpg" or a
    // share's "\\server\Photos\a.jpg".
    if (line[0] == '/' || IsWindowsPath(line)) {
      files.push_back(line);
      continue;
    }
    // file://HOST/PATH, the host empty or this machine's name (RFC 8089).
    if (line.rfind("file://", 0) != 0) continue;
    const size_t slash = line.find('/', 7);
    if (slash == std::string::npos) continue;
    std::string path;
    for (size_t i = slash; i < line.size(); ++i) {
      if (line[i] == '%' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 && HexDigit(line[i + 2]) >= 0) {
        path += static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
        i += 2;
      } else {
        path += line[i];
      }
    }
    // file:///C:/Photos/a.jpg names C:/Photos/a.jpg.
    if (IsWindowsPath(path.substr(std::min<size_t>(1, path.size())))) path.erase(0, 1);
    files.push_back(path);
  }
  return files;
}

}  // namespace show::maker
