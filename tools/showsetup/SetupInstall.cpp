#include "tools/showsetup/SetupInstall.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/FilePath.h"
#include "platform/FileTransaction.h"
#include "platform/Files.h"
#include "showsaver/showfiles/UninstallEntry.h"

namespace show::setup {

namespace fs = std::filesystem;

namespace {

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

// One run of the installation and what it changed, taken back when the
// object goes before Keep(): the entry, then the files in reverse order
// (a replaced one back), then the folders it made.
class TInstallRun {
 public:
  explicit TInstallRun(HKEY root) : root_(root) {}
  ~TInstallRun() {
    if (!keep_) TakeBackEntry();
  }
  TInstallRun(const TInstallRun&) = delete;
  TInstallRun& operator=(const TInstallRun&) = delete;

  // Makes the folder and those missing above it.
  void MakeFolder(const std::string& folder) {
    Step([&] { files_.MakeFolder(folder); });
  }

  // Writes the file under a temporary name beside its place.
  void Prepare(const std::string& path, std::span<const uint8_t> bytes) {
    if (HoldsBytes(path, bytes)) return;  // nothing to write
    Step([&] { files_.AddBytes(path, bytes); });
  }

  // Puts the prepared files into place in their order; a file there goes
  // aside first, so that it can come back.
  void PlaceAll() {
    Step([&] { files_.PutIntoPlace(); });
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

  void Keep() {
    keep_ = true;
    files_.Keep();
  }

 private:
  struct TOldValue {
    std::string Name;
    bool Existed;
    std::string Text;
  };

  // The transaction's refusals as the installation's own.
  template <class F>
  static void Step(F&& step) {
    try {
      step();
    } catch (const EFileStep& e) {
      throw EInstallFailed(e.what());
    }
  }

  template <class F>
  void Write(F&& write) {
    try {
      write();
    } catch (const Exception& e) {
      throw EInstallFailed(KeyLocation(root_, EntryKey(name_)) + ": " + e.what());
    }
  }

  // Done as far as it goes: an error in taking back must not hide the one
  // that made the run fail. The files and folders follow when files_ goes.
  void TakeBackEntry() noexcept {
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
  }

  HKEY root_;
  bool keep_ = false;
  TFileTransaction files_;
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
