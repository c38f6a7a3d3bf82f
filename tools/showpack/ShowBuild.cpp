#include "tools/showpack/ShowBuild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "showsaver/showfiles/UninstallEntry.h"
#include "tools/showpack/ShowContainer.h"
#include "tools/showpack/ShowFormats.h"
#include "tools/showpack/ShowImages.h"
#include "tools/showpack/ShowProgress.h"

namespace show::pack {

namespace fs = std::filesystem;

std::string OwnFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  return self.parent_path().string() + "/";
}

namespace {

std::string Errno(int err) { return std::strerror(err); }

// The temporary files of a build in progress, in fixed slots that a signal
// handler may read: an interrupted build removes them too.
constexpr int kSlots = 16;
char gTempPaths[kSlots][4096];
volatile sig_atomic_t gTempUsed[kSlots];

int Remember(const std::string& temp) {
  if (temp.size() >= sizeof gTempPaths[0]) return -1;
  for (int i = 0; i < kSlots; ++i)
    if (!gTempUsed[i]) {
      std::memcpy(gTempPaths[i], temp.c_str(), temp.size() + 1);
      gTempUsed[i] = 1;
      return i;
    }
  return -1;
}

void Forget(int slot) {
  if (slot >= 0) gTempUsed[slot] = 0;
}

constexpr int kCleanUpSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveTempsAndDie(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (gTempUsed[i]) ::unlink(gTempPaths[i]);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Holds back the clean-up signals while a temporary file is made and its name
// remembered, so that none is left behind by a signal in between.
class TCleanUpHeld {
 public:
  TCleanUpHeld() {
    sigset_t stop;
    sigemptyset(&stop);
    for (int sig : kCleanUpSignals) sigaddset(&stop, sig);
    ::sigprocmask(SIG_BLOCK, &stop, &old_);
  }
  ~TCleanUpHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  TCleanUpHeld(const TCleanUpHeld&) = delete;
  TCleanUpHeld& operator=(const TCleanUpHeld&) = delete;

 private:
  sigset_t old_;
};

// Files written under temporary names in the output folder, renamed into
// place together. Whatever is not renamed is removed when the object goes.
class TPendingFiles {
 public:
  explicit TPendingFiles(std::string folder) : folder_(std::move(folder)) {}
  ~TPendingFiles() {
    for (auto& f : files_) {
      Forget(f.Slot);
      if (!f.File && !f.Done) ::unlink(f.Temp.c_str());
    }
  }
  TPendingFiles(const TPendingFiles&) = delete;
  TPendingFiles& operator=(const TPendingFiles&) = delete;

  // A new empty file under a hidden temporary name. The signals that
  // remove the temporary files wait until its name is remembered.
  TAtomicFile& Create(const std::string& name) {
    auto file = std::make_unique<TAtomicFile>(folder_ + name);
    int err, slot = -1;
    {
      TCleanUpHeld held;
      err = file->Open();
      if (err == 0) slot = Remember(file->TempPath());
    }
    if (err != 0) throw EShowPack(folder_ + name + ": cannot create: " + Errno(err));
    TAtomicFile& out = *file;
    files_.push_back({std::move(file), out.TempPath(), slot, {}, false});
    return out;
  }

  void Link(const std::string& target, const std::string& name) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 rng(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temp = TemporaryTemplate(folder_ + name);
      for (size_t i = temp.size() - 6; i < temp.size(); ++i) temp[i] = kChars[rng() % (sizeof kChars - 1)];
      TCleanUpHeld held;
      if (::symlink(target.c_str(), temp.c_str()) == 0) {
        const int slot = Remember(temp);
        files_.push_back({nullptr, temp, slot, folder_ + name, false});
        return;
      }
      if (errno != EEXIST) throw EShowPack(folder_ + name + ": cannot create the link: " + Errno(errno));
    }
    throw EShowPack(folder_ + name + ": cannot create the link");
  }

  // Renames every file into place, in the order they were made.
  void Commit() {
    for (auto& f : files_) {
      const int err = f.File ? f.File->Commit() : ::rename(f.Temp.c_str(), f.LinkFinal.c_str()) != 0 ? errno : 0;
      if (err != 0) throw EShowPack(Final(f) + ": cannot put into place: " + Errno(err));
      Forget(f.Slot);
      f.Done = true;
    }
  }

  std::vector<std::string> Finals() const {
    std::vector<std::string> out;
    for (auto& f : files_) out.push_back(Final(f));
    return out;
  }

 private:
  struct TFile {
    std::unique_ptr<TAtomicFile> File;  // null for a link
    std::string Temp;
    int Slot = -1;
    std::string LinkFinal;
    bool Done = false;
  };
  static const std::string& Final(const TFile& f) { return f.File ? f.File->Path() : f.LinkFinal; }
  std::string folder_;
  std::vector<TFile> files_;
};

void Write(TAtomicFile& file, const void* data, size_t size) {
  if (const int err = file.Write(data, size)) throw EShowPack(file.Path() + ": cannot write: " + Errno(err));
}

// Reports the error of a write that only showed at the end.
void Close(TAtomicFile& file) {
  if (const int err = file.Close()) throw EShowPack(file.Path() + ": cannot write: " + Errno(err));
}

// Folders this build created, removed again (when still empty) unless the
// build completes.
class TCreatedFolders {
 public:
  ~TCreatedFolders() {
    if (keep_) return;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
  }
  void Make(const std::string& folder) {
    fs::path p = fs::absolute(folder).lexically_normal();
    std::vector<fs::path> missing;
    for (fs::path q = p; !q.empty() && !fs::exists(q); q = q.parent_path()) {
      missing.push_back(q);
      if (q == q.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST)
        throw EShowPack(folder + ": cannot create the folder: " + Errno(errno));
      made_.push_back(it->string());
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw EShowPack(folder + ": not a folder");
  }
  void Keep() { keep_ = true; }

 private:
  std::vector<std::string> made_;
  bool keep_ = false;
};

// The program a link points at: given, or found next to this tool.
std::string ProgramPath(const std::string& given, const char* program, const char* option) {
  std::string path = given;
  if (path.empty()) {
    const std::string own = OwnFolder();
    path = own + program;
    if (own.empty() || !FileExists(path))
      throw EShowPack(std::string(option) + ": no " + program + " next to showpack (" + path + "); give " + option +
                      " PATH");
  }
  if (!FileExists(path)) throw EShowPack(std::string(option) + ": \"" + path + "\" is not a file");
  if (::access(path.c_str(), X_OK) != 0) throw EShowPack(std::string(option) + ": \"" + path + "\" is not executable");
  return ExpandFileName(path);
}

// The picture as the container stores it, and its extension there. `field`
// names the slide for a file that cannot be read, `name` the picture in
// every other refusal.
Bytes PreparePicture(const TSlideSource& src, TColor background, const TPhotoOptions& photos,
                     const std::string& field, const std::string& name, std::string& ext) {
  Bytes bytes = ReadWholeFile(src.Image, field);
  const TImageKind kind = DetectImageKind(bytes);
  if (IsConvertedKind(kind)) {
    // Made a JPEG (or, lossless, a BMP) as a PNG is, after shrinking.
    TRgbImage image = DecodeConverted(kind, bytes, background, name);
    int32_t w = 0, h = 0;
    FitSize(image.Width, image.Height, photos, w, h);
    if (w != image.Width || h != image.Height) image = Shrink(image, w, h);
    ext = src.Lossless ? ".bmp" : ".jpg";
    return src.Lossless ? EncodeBmp24(image) : EncodeJpeg(image, photos.Quality);
  }
  const TImageInfo info = CheckImage(bytes, name);
  switch (info.Kind) {
    case TImageKind::Jpeg:
      // Stored byte for byte unless it must be turned or shrunk; a ".jpeg"
      // file keeps its five-letter kind.
      ext = LowerCase(ExtractFileExt(src.Image)) == ".jpeg" ? ".jpeg" : ".jpg";
      return PrepareJpeg(bytes, photos, name);
    case TImageKind::Bmp:
      ext = ".bmp";
      return ShrinkBmp(bytes, photos, name);
    case TImageKind::Png: {
      ext = src.Lossless ? ".bmp" : ".jpg";
      int32_t w = 0, h = 0;
      FitSize(info.Width, info.Height, photos, w, h);
      if (w == info.Width && h == info.Height) return ConvertPng(bytes, src.Lossless, background, name);
      const TRgbImage small = Shrink(FlattenPng(bytes, background, name), w, h);
      return src.Lossless ? EncodeBmp24(small) : EncodeJpeg(small, photos.Quality);
    }
    default:
      break;
  }
  throw EShowPack(name + ": not a picture showpack reads (" + PictureKinds + ")");
}

// The refusal for pictures that cannot be shown: the one picture's own
// message, or a count and the first few in one line.
std::string PicturesRefused(const std::vector<std::string>& refused) {
  if (refused.size() == 1) return refused[0];
  constexpr size_t kNamed = 5;
  std::string text = std::to_string(refused.size()) + " pictures cannot be shown: ";
  for (size_t i = 0; i < refused.size() && i < kNamed; ++i) text += (i ? "; " : "") + refused[i];
  if (refused.size() > kNamed) text += "; and " + std::to_string(refused.size() - kNamed) + " more";
  return text;
}

// The plan of a show made of a folder or pattern of pictures; errors name
// the pictures given.
TShowPlan FolderPlan(const TBuildOptions& options) {
  try {
    return ParseDescription(FolderDescription(options), "");
  } catch (const EShowPack& e) {
    std::string text = options.Description + ": " + e.what();
    if (std::string(e.what()).rfind("name", 0) == 0) text += "; give --name NAME";
    throw EShowPack(text);
  }
}

uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

Json FolderDescription(const TBuildOptions& options) {
  std::string name = options.Name;
  if (name.empty()) {
    // The folder's own name (for a pattern, that of the folder it lies in).
    fs::path where = fs::absolute(options.Description).lexically_normal();
    if (IsPattern(options.Description) || !where.has_filename()) where = where.parent_path();
    while (IsPattern(where.filename().string())) where = where.parent_path();
    name = where.filename().string();
    if (name.empty() || name[0] == '.' || name[0] == '-') name = "Pictures";
  }
  Json slides;
  slides["from"] = options.Description;
  slides["sort"] = options.Sort == TSortBy::Time ? "time" : "name";
  slides["captions"] = options.Captions == TCaptionFrom::FileName      ? "file-name"
                       : options.Captions == TCaptionFrom::Description ? "description"
                                                                       : "none";
  Json d;
  d["name"] = name;
  d["effects"] = "all";
  d["slides"] = slides;
  return d;
}

void RemoveTempFilesOnSignals() {
  for (int sig : kCleanUpSignals) ::signal(sig, RemoveTempsAndDie);
}

namespace {

// What a build needs, all checked before anything is written.
struct TBuildInputs {
  TShowPlan Plan;
  std::string Saver, Uninstaller;  // the programs the links point at
  std::string SoundExt;            // as the settings record holds it
  Bytes Sound;                     // the sound file's bytes; empty: none
  std::string Folder;              // the output folder, ending with '/'
};

TBuildInputs CheckInputs(const TBuildOptions& options) {
  TBuildInputs in;
  in.Plan = options.FromFolder ? FolderPlan(options) : ReadDescription(options.Description);
  in.Saver = ProgramPath(options.Saver, "showsaver", "--saver");
  in.Uninstaller = ProgramPath(options.Uninstaller, "showuninst", "--uninstaller");
  in.SoundExt = FixedText(in.Plan.Settings.SoundExt);
  if (!in.Plan.SoundFile.empty()) {
    const std::string lower = LowerCase(in.SoundExt);
    if (lower == ".epc" || lower == ".epi" || lower == ".scr")
      throw EShowPack("sound: the extension \"" + in.SoundExt + "\" is one of the show's own files");
    // The saver picks its player by the extension alone and stays silent
    // for any other.
    if (lower != ".mp3" && lower != ".wav" && lower != ".mid" && lower != ".rmi")
      throw EShowPack("sound (" + in.Plan.SoundFile + "): the saver plays .mp3, .wav, .mid and .rmi files, not \"" +
                      in.SoundExt + "\"");
    in.Sound = ReadWholeFile(in.Plan.SoundFile, "sound");
  }
  if (options.OutDir.empty()) throw EShowPack("-o: no output folder given");
  in.Folder = options.OutDir;
  if (in.Folder.back() != '/') in.Folder += '/';
  if (options.Register && in.Folder.find('"') != std::string::npos)
    throw EShowPack("--register: the folder name holds a '\"', which the uninstall command cannot quote");
  return in;
}

// The container, picture by picture, with the progress line.
void WriteContainer(TPendingFiles& pending, const TBuildInputs& in, const TBuildOptions& options) {
  const TShowPlan& plan = in.Plan;
  const std::string name = plan.FileName;
  TAtomicFile& file = pending.Create(name + ".epi");
  TContainerWriter writer([&](const void* d, size_t n) { Write(file, d, n); });
  const size_t count = plan.Slides.size();
  uint64_t totalBytes = 0;
  for (const TSlideSource& src : plan.Slides) totalBytes += FileSize(src.Image);
  TProgress progress(options.Progress, count, totalBytes);
  // Every picture is checked, so that one refusal names all that cannot be
  // shown; after the first, nothing more is written.
  std::vector<std::string> refused;
  for (size_t i = 0; i < count; ++i) {
    const TSlideSource& src = plan.Slides[i];
    progress.Begin(i + 1, ExtractFileName(src.Image));
    std::string ext;
    const std::string field = "slides[" + std::to_string(i) + "].image";
    // A folder's pictures are named by their paths alone.
    const std::string name = options.FromFolder ? src.Image : field + " (" + src.Image + ")";
    Bytes picture;
    try {
      picture = PreparePicture(src, plan.Settings.BackColor, options.Photos, field, name, ext);
      // Decoded as the saver will decode the stored bytes.
      CheckStored(picture, ext, name);
    } catch (const EShowPack& e) {
      refused.push_back(e.what());
    }
    if (refused.empty()) {
      try {
        writer.Add(picture, ext);
      } catch (const EShowPack& e) {
        throw EShowPack(name + ": " + e.what());
      }
    }
    progress.Step(FileSize(src.Image));
  }
  if (!refused.empty()) throw EShowPack(PicturesRefused(refused));
  progress.Done();
  writer.Finish();
  Close(file);
}

// The settings record, the sound and the two links.
void WriteShowFiles(TPendingFiles& pending, const TBuildInputs& in) {
  const std::string name = in.Plan.FileName;
  {
    TAtomicFile& file = pending.Create(name + ".epc");
    Write(file, &in.Plan.Settings, sizeof in.Plan.Settings);
    Close(file);
  }
  if (!in.Plan.SoundFile.empty()) {
    TAtomicFile& file = pending.Create(name + in.SoundExt);
    Write(file, in.Sound.data(), in.Sound.size());
    Close(file);
  }
  pending.Link(in.Uninstaller, "showuninst");
  // The program last: the show runs only once everything else is in place.
  pending.Link(in.Saver, name + ".scr");
}

// Writes the uninstall entry (when asked) and puts the files into place; a
// new entry goes again when the files cannot be put into place.
void RegisterAndCommit(TPendingFiles& pending, const TBuildInputs& in, bool doRegister) {
  const std::string name = in.Plan.FileName;
  bool registered = false;
  bool keyExisted = false;
  TRegistry reg;
  if (doRegister) {
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    keyExisted = reg.KeyExists(std::string(UninstallKey) + name);
    registered = true;
  }
  auto forget = [&] {
    if (registered && !keyExisted) {
      reg.CloseKey();
      if (reg.OpenKey(UninstallKey, false)) reg.DeleteKey(name);
    }
  };
  try {
    if (registered) {
      if (!reg.OpenKey(std::string(UninstallKey) + name, true))
        throw EShowPack("--register: cannot create the uninstall entry in " + RegistryFolder());
      try {
        reg.WriteString("DisplayName", in.Plan.DisplayName);
        std::string where = fs::absolute(in.Folder).lexically_normal().string();
        if (where.back() != '/') where += '/';
        reg.WriteString("UninstallString", "\"" + where + "showuninst\" \"" + name + "\"");
        // What the uninstaller may remove besides the show's own files.
        std::string files;
        for (const std::string& path : pending.Finals()) files += fs::path(path).filename().string() + "\n";
        reg.WriteString(InstalledFilesValue, files);
      } catch (const Exception& e) {
        throw EShowPack(std::string("--register: ") + e.what());
      }
    }
    pending.Commit();
  } catch (...) {
    forget();
    throw;
  }
}

}  // namespace

std::vector<std::string> BuildShow(const TBuildOptions& options) {
  // Everything that can be checked without writing comes first.
  const TBuildInputs in = CheckInputs(options);
  if (options.Notes)
    for (const std::string& note : in.Plan.Notes) *options.Notes << "showpack: " << note << "\n";
  TCreatedFolders created;
  created.Make(options.OutDir);
  TPendingFiles pending(in.Folder);
  WriteContainer(pending, in, options);
  WriteShowFiles(pending, in);
  RegisterAndCommit(pending, in, options.Register);
  created.Keep();
  return pending.Finals();
}

}  // namespace show::pack
