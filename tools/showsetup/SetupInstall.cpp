#include "tools/showsetup/SetupInstall.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "showsaver/showfiles/UninstallEntry.h"

namespace show::setup {

namespace fs = std::filesystem;

namespace {

std::string Errno(int err) { return std::strerror(err); }

// Paths are UTF-8 on every system; std::filesystem takes them as such only
// from a u8string (a plain string is the ANSI code page on Windows).
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string WithoutLastSeparator(std::string folder) {
  while (folder.size() > 1 && std::strchr(kPathDelimiters, folder.back()) && folder[folder.size() - 2] != ':')
    folder.pop_back();
  return folder;
}

// The folder above path's folder, ending with a separator; empty at the top.
std::string ParentFolder(const std::string& folder) {
  const std::string without = WithoutLastSeparator(folder);
  return without == folder ? std::string() : ExtractFilePath(without);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(PathOf(path), ec);
}

// Whether the file at path holds exactly these bytes.
bool HoldsBytes(const std::string& path, std::span<const uint8_t> bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(PathOf(path), ec) || fs::file_size(PathOf(path), ec) != bytes.size() || ec) return false;
  std::vector<uint8_t> old;
  return ReadWholeFile(path, old) == 0 && std::equal(old.begin(), old.end(), bytes.begin(), bytes.end());
}

// A free hidden name beside path, for keeping the file there aside.
std::string AsideName(const std::string& path) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 pick(std::random_device{}());
  for (;;) {
    std::string name = TemporaryTemplate(path);
    for (size_t i = name.size() - 6; i < name.size(); ++i) name[i] = kLetters[pick() % (sizeof kLetters - 1)];
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(PathOf(name), ec))) return name;
  }
}

// One run of the installation and what it changed, taken back when the
// object goes before Keep(): the entry, then the files in reverse order,
// then the folders it made.
class TInstallRun {
 public:
  explicit TInstallRun(HKEY root) : root_(root) {}
  ~TInstallRun() {
    if (!keep_) TakeBack();
    // Files kept aside go once the run is kept; a failed deletion leaves a
    // hidden name that no show uses.
    if (keep_)
      for (const TPlaced& p : placed_)
        if (!p.Aside.empty()) RemoveFile(p.Aside);
  }
  TInstallRun(const TInstallRun&) = delete;
  TInstallRun& operator=(const TInstallRun&) = delete;

  // Makes the folder and those missing above it.
  void MakeFolder(const std::string& folder) {
    std::vector<std::string> missing;
    for (std::string f = folder; !f.empty() && !IsFolder(f); f = ParentFolder(f)) missing.push_back(f);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      std::error_code ec;
      if (!fs::create_directory(PathOf(*it), ec) && ec)
        throw EInstallFailed(WithoutLastSeparator(*it) + ": cannot create the folder: " + ec.message());
      made_.push_back(*it);
    }
  }

  // Writes the file under a temporary name beside its place.
  void Prepare(const std::string& path, std::span<const uint8_t> bytes) {
    if (HoldsBytes(path, bytes)) return;  // nothing to write
    auto file = std::make_unique<TAtomicFile>(path);
    int err = file->Open();
    if (err != 0) throw EInstallFailed(path + ": cannot create: " + Errno(err));
    err = file->Write(bytes.data(), bytes.size());
    const int closed = file->Close();
    if (err == 0) err = closed;
    if (err != 0) throw EInstallFailed(path + ": cannot write: " + Errno(err));
    pending_.push_back(std::move(file));
  }

  // Puts the prepared files into place in their order; a file there goes
  // aside first, so that it can come back.
  void PlaceAll() {
    for (auto& file : pending_) {
      TPlaced placed{file->Path(), {}};
      std::error_code ec;
      const fs::file_status there = fs::symlink_status(PathOf(placed.Path), ec);
      // A folder is the user's, never a file of the show to replace.
      if (fs::is_directory(there))
        throw EInstallFailed(placed.Path + ": cannot put into place: a folder of that name is in the way");
      if (fs::exists(there)) {
        placed.Aside = AsideName(placed.Path);
        fs::rename(PathOf(placed.Path), PathOf(placed.Aside), ec);
        if (ec) throw EInstallFailed(placed.Path + ": cannot replace: " + ec.message());
      }
      if (const int err = file->Commit()) {
        if (!placed.Aside.empty()) fs::rename(PathOf(placed.Aside), PathOf(placed.Path), ec);
        throw EInstallFailed(placed.Path + ": cannot put into place: " + Errno(err));
      }
      placed_.push_back(std::move(placed));
    }
    pending_.clear();
  }

  // The entry's key, opened (made when missing) in reg; its old state is
  // remembered.
  void OpenEntry(TRegistry& reg, const std::string& name) {
    name_ = name;
    reg.SetRootKey(root_);
    entryExisted_ = reg.KeyExists(EntryKey(name));
    if (!reg.OpenKey(EntryKey(name), true))
      throw EInstallFailed(KeyLocation(root_, EntryKey(name)) + ": cannot create the uninstall entry");
    entryOpened_ = true;
  }
  void WriteText(TRegistry& reg, const std::string& value, const std::string& text) {
    if (entryExisted_) oldTexts_.push_back({value, reg.ValueExists(value), reg.ReadString(value)});
    Write([&] { reg.WriteString(value, text); });
  }
  void WriteNumber(TRegistry& reg, const std::string& value, uint32_t number) {
    if (entryExisted_ && !reg.ValueExists(value)) oldTexts_.push_back({value, false, {}});
    Write([&] { reg.WriteInteger(value, number); });
  }

  void Keep() { keep_ = true; }

 private:
  struct TPlaced {
    std::string Path;
    std::string Aside;  // the file it replaced, kept aside; empty: none
  };
  struct TOldValue {
    std::string Name;
    bool Existed;
    std::string Text;
  };

  template <class F>
  void Write(F&& write) {
    try {
      write();
    } catch (const Exception& e) {
      throw EInstallFailed(KeyLocation(root_, EntryKey(name_)) + ": " + e.what());
    }
  }

  // Everything here is done as far as it goes: an error in taking back
  // must not hide the one that made the run fail.
  void TakeBack() noexcept {
    try {
      if (entryOpened_) {
        TRegistry reg;
        reg.SetRootKey(root_);
        if (!entryExisted_) {
          if (reg.OpenKey(UninstallKey, false)) reg.DeleteKey(name_);
          RemoveEmptyKeys(root_, UninstallKey);
        } else if (reg.OpenKey(EntryKey(name_), false)) {
          for (const TOldValue& old : oldTexts_) {
            if (!old.Existed)
              reg.DeleteValue(old.Name);
            else
              try {
                reg.WriteString(old.Name, old.Text);
              } catch (const Exception&) {
              }
          }
        }
      }
    } catch (...) {
    }
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
      std::error_code ec;
      if (it->Aside.empty())
        RemoveFile(it->Path);
      else
        fs::rename(PathOf(it->Aside), PathOf(it->Path), ec);
    }
    pending_.clear();  // their temporary files go
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      std::error_code ec;
      fs::remove(PathOf(*it), ec);  // only while empty
    }
  }

  HKEY root_;
  bool keep_ = false;
  std::vector<std::string> made_;
  std::vector<std::unique_ptr<TAtomicFile>> pending_;
  std::vector<TPlaced> placed_;
  std::string name_;
  bool entryOpened_ = false;
  bool entryExisted_ = false;
  std::vector<TOldValue> oldTexts_;
};

}  // namespace

std::string EntryKey(const std::string& name) { return std::string(UninstallKey) + name; }

bool ShowInstalled(const std::string& name, const TInstallPlace& place) {
  if (FileExists(place.Folder + name + ".scr")) return true;
  TRegistry reg;
  reg.SetRootKey(place.Root);
  return reg.KeyExists(EntryKey(name));
}

bool MayInstall(const TInstallPlace& place) {
  std::string folder = place.Folder;
  while (!folder.empty() && !IsFolder(folder)) folder = ParentFolder(folder);
  if (folder.empty()) return false;
  {
    // A file made and removed again: the folder's rights, as the system
    // applies them to this process.
    TAtomicFile probe(folder + "showsetup.probe");
    if (probe.Open() != 0) return false;
  }
  TRegistry reg;
  reg.SetRootKey(place.Root);
  // Opening the existing key for writing asks for the rights without
  // changing anything; where it is missing, the install makes it.
  return !reg.KeyExists(UninstallKey) || reg.OpenKey(UninstallKey, true);
}

uint32_t EstimatedSizeKb(const TSetupPayload& setup) {
  uint64_t bytes = 0;
  for (const TSetupFile& f : setup.Files) bytes += f.Bytes.size();
  return static_cast<uint32_t>(std::min<uint64_t>((bytes + 1023) / 1024, UINT32_MAX));
}

bool SettingsChanged(const TSetupPayload& setup, const TInstallPlace& place) {
  const std::string file = setup.Info.Name + ".epc";
  for (const TSetupFile& f : setup.Files)
    if (LowerCase(f.Name) == LowerCase(file)) return FileExists(place.Folder + file) && !HoldsBytes(place.Folder + file, f.Bytes);
  return false;
}

bool MarkDisplayName(HKEY root, const std::string& name, const std::string& suffix) {
  TRegistry reg;
  reg.SetRootKey(root);
  if (!reg.KeyExists(EntryKey(name)) || !reg.OpenKey(EntryKey(name), true)) return false;
  try {
    const std::string shown = reg.ValueExists("DisplayName") ? reg.ReadString("DisplayName") : name;
    if (shown.size() >= suffix.size() && shown.compare(shown.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
    reg.WriteString("DisplayName", shown + suffix);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

std::string InstallShow(const TSetupPayload& setup, const TInstallPlace& place, bool replace,
                        const std::string& nameSuffix) {
  const TSetupInfo& info = setup.Info;
  const std::string& name = info.Name;
  const std::string& folder = place.Folder;
  if (folder.empty() || !std::strchr(kPathDelimiters, folder.back()))
    throw EInstallFailed(folder + ": the folder's name must end with a separator");
  // The entry's command quotes the folder.
  if (folder.find('"') != std::string::npos)
    throw EInstallFailed(folder + ": the folder's name holds a '\"', which the uninstall command cannot quote");
  if (!replace && ShowInstalled(name, place))
    throw EShowExists("A show named \"" + name + "\" is installed in " + WithoutLastSeparator(folder) + " already.");

  TInstallRun run(place.Root);
  run.MakeFolder(folder);
  // The program last: the show runs only once everything else is in place.
  std::vector<const TSetupFile*> order;
  const TSetupFile* program = nullptr;
  for (const TSetupFile& f : setup.Files)
    if (LowerCase(f.Name) == LowerCase(name + ".scr"))
      program = &f;
    else
      order.push_back(&f);
  order.push_back(program);
  for (const TSetupFile* f : order) run.Prepare(folder + f->Name, f->Bytes);
  run.PlaceAll();

  TRegistry reg;
  run.OpenEntry(reg, name);
  const std::string scr = folder + name + ".scr";
  run.WriteText(reg, "DisplayName", (info.DisplayName.empty() ? name : info.DisplayName) + nameSuffix);
  if (!info.Publisher.empty()) run.WriteText(reg, "Publisher", info.Publisher);
  if (!info.Url.empty()) run.WriteText(reg, "URLInfoAbout", info.Url);
  if (!info.Version.empty()) run.WriteText(reg, "DisplayVersion", info.Version);
  run.WriteText(reg, "DisplayIcon", scr + ",0");
  run.WriteNumber(reg, "EstimatedSize", EstimatedSizeKb(setup));
  run.WriteNumber(reg, "NoModify", 1);
  run.WriteNumber(reg, "NoRepair", 1);
  run.WriteText(reg, "InstallLocation", WithoutLastSeparator(folder));
  run.WriteText(reg, "UninstallString", "\"" + folder + kSetupUninstaller + "\" \"" + name + "\"");
  std::string files;
  for (const TSetupFile& f : setup.Files) files += f.Name + "\n";
  run.WriteText(reg, InstalledFilesValue, files);
  run.Keep();
  return scr;
}

}  // namespace show::setup
