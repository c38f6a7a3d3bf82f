/*
 * Gives showmaker its POSIX parts: sound through SDL, no program icon, and the user's pictures
 * folder, which is the XDG pictures folder named in user-dirs.dirs, else ~/Pictures, else home.
 */
#include "tools/showmaker/MakerSystem.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sdl/SdlSound.h"

namespace show::maker {

std::unique_ptr<TSoundBackend> MakeSoundBackend() { return std::make_unique<TSdlSoundBackend>(); }

void UseProgramIcon() {}

namespace {

// HOME when set and not empty, else the password entry's home folder; empty when neither has one.
std::string Home() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

// XDG_PICTURES_DIR of user-dirs.dirs: a line such as
// XDG_PICTURES_DIR="$HOME/Bilder", the folder in double quotes, absolute
// or after $HOME/.
std::string XdgPictures(const std::string& home) {
  std::string config;
  // A relative XDG_CONFIG_HOME is ignored, so ~/.config is used.
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && c[0] == '/') config = c;
  else if (!home.empty()) config = home + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(dirs, line)) {
    if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With home /home/u, "$HOME/Bilder" becomes /home/u/Bilder; a value still relative is skipped.
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return "";
}

}  // namespace

std::string UserPicturesFolder() {
  const std::string home = Home();
  for (const std::string& folder : {XdgPictures(home), home.empty() ? std::string() : home + "/Pictures"})
    if (IsFolder(folder)) return folder;
  // Neither candidate is a folder: home, which may be empty.
  return home;
}

}  // namespace show::maker
