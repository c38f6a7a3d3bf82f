#include "tools/showpack/ShowBuild.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/Cp1252.h"
#include "platform/FileTransaction.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "showsaver/showfiles/UninstallEntry.h"
#include "tools/showpack/ShowContainer.h"
#include "tools/showpack/ShowDecode.h"
#include "tools/showpack/ShowImages.h"
#include "tools/showpack/ShowLetters.h"
#include "tools/showpack/ShowProgress.h"
#include "tools/showpack/ShowSystem.h"
#include "tools/showsetup/SetupPayload.h"

namespace show::pack {

namespace fs = std::filesystem;

namespace {

// The transaction's refusals as showpack's own, in the same words.
template <class F>
decltype(auto) AsShowPack(F&& step) {
  try {
    return step();
  } catch (const EFileStep& e) {
    throw EShowPack(e.what());
  }
}

void Write(TAtomicFile& file, const void* data, size_t size) {
  AsShowPack([&] { TFileTransaction::Write(file, data, size); });
}

// Reports the error of a write that only showed at the end.
void Close(TAtomicFile& file) {
  AsShowPack([&] { TFileTransaction::Close(file); });
}

// A program the show is given: where it lies and, where the show holds a
// copy, its bytes.
struct TProgramFile {
  std::string Path;
  Bytes Copy;
};

// The build's temporary files, removed when the user interrupts it.
class TInterruptWatch : public TTempWatch {
 public:
  void Hold() override { held_ = std::make_unique<TInterruptsHeld>(); }
  void Release() override { held_.reset(); }
  int Remember(const std::string& temp) override { return RememberTemp(temp); }
  void Forget(int slot) override { ForgetTemp(slot); }

 private:
  std::unique_ptr<TInterruptsHeld> held_;
};

// The show's files in its folder: written under temporary names, put into
// place together when everything was written, or gone with the folders made
// for them (and any file they replaced back) when the build fails or the
// user interrupts it.
class TPendingFiles {
 public:
  explicit TPendingFiles(std::string folder) : folder_(std::move(folder)), files_(&watch_) {}

  // Makes the output folder, named as the user gave it in a refusal.
  void MakeFolder(const std::string& given) {
    try {
      files_.MakeFolder(folder_);
    } catch (const EFileStep& e) {
      if (e.Step() == "not a folder") throw EShowPack(given + ": not a folder");
      throw EShowPack(given + ": " + e.Step() + ": " + e.Reason());
    }
  }

  TAtomicFile& Create(const std::string& name) {
    return AsShowPack([&]() -> TAtomicFile& { return files_.Create(folder_ + name); });
  }

  // The program as the show's file `name`: a copy of its bytes, or a link
  // to it.
  void AddProgram(const TProgramFile& program, const std::string& name) {
    if (ShowCopiesPrograms) {
      TAtomicFile& file = Create(name);
      Write(file, program.Copy.data(), program.Copy.size());
      Close(file);
      return;
    }
    AsShowPack([&] { files_.AddLink(folder_ + name, program.Path); });
  }

  // Puts every file into place, in the order they were made, and keeps them
  // with the folders made for them.
  void Commit() {
    AsShowPack([&] { files_.PutIntoPlace(); });
    files_.Keep();
  }

  std::vector<std::string> Finals() const { return files_.Paths(); }

 private:
  std::string folder_;
  TInterruptWatch watch_;
  TFileTransaction files_;
};

// A program of the show: given, or found next to this tool.
TProgramFile ProgramFile(const std::string& given, const char* program, const char* option) {
  std::string path = given;
  if (path.empty()) {
    const std::string own = OwnFolder();
    path = own + program;
    if (own.empty() || !FileExists(path))
      throw EShowPack(std::string(option) + ": no " + program + " next to showpack (" + path + "); give " + option +
                      " PATH");
  }
  if (!FileExists(path)) throw EShowPack(std::string(option) + ": \"" + path + "\" is not a file");
  if (!IsRunnable(path)) throw EShowPack(std::string(option) + ": \"" + path + "\" is not executable");
  TProgramFile file{ExpandFileName(path), {}};
  if (ShowCopiesPrograms) file.Copy = ReadWholeFile(file.Path, option);
  return file;
}

// The picture as the container stores it, and its extension there,
// decoded as the saver will decode the stored bytes. `field` names the
// slide for a file that cannot be read, `name` the picture in every other
// refusal.
Bytes PreparePicture(const TSlideSource& src, TColor background, const TPhotoOptions& photos,
                     const std::string& field, const std::string& name, std::string& ext) {
  Bytes bytes = ReadWholeFile(src.Image, field);
  const TImageKind kind = DetectImageKind(bytes);
  if (kind == TImageKind::Jpeg) {
    // Stored byte for byte unless it must be turned or shrunk; a ".jpeg"
    // file keeps its five-letter kind.
    ext = LowerCase(ExtractFileExt(src.Image)) == ".jpeg" ? ".jpeg" : ".jpg";
    Bytes stored = PrepareJpeg(bytes, photos, name);
    CheckStored(stored, ext, name);
    return stored;
  }
  // Any other kind is decoded once, fitted to the largest size.
  TDecodedPicture decoded = DecodePicture(bytes, {name, background, photos.MaxWidth, photos.MaxHeight});
  if (!decoded) RefusePicture(decoded, name);
  const TRgbImage& image = decoded.Picture;
  if (image.Width <= 0 || image.Height <= 0) throw EShowPack(name + ": the image has no pixels");
  const bool shrunk = image.Width != decoded.FullWidth || image.Height != decoded.FullHeight;
  // A BMP that keeps its size was decoded just now by the saver's own
  // reader: it is stored as it is. Shrunk, it stays a BMP, of 24 bits.
  if (kind == TImageKind::Bmp && !shrunk) {
    ext = ".bmp";
    return bytes;
  }
  // Any other kind is made a JPEG (or, lossless, a BMP). A PNG that keeps
  // its size is encoded at quality 92, as it always was.
  ext = src.Lossless || kind == TImageKind::Bmp ? ".bmp" : ".jpg";
  Bytes stored = ext == ".bmp" ? EncodeBmp24(image)
                               : EncodeJpeg(image, kind == TImageKind::Png && !shrunk ? 92 : photos.Quality);
  CheckStored(stored, ext, name);
  return stored;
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

// The name of the folder the pictures were given in (for a pattern, that of
// the folder it lies in); "Pictures" when it has none a show could take.
std::string GivenFolderName(const TBuildOptions& options) {
  fs::path where = fs::absolute(PathOf(options.Description)).lexically_normal();
  if (IsPattern(options.Description) || !where.has_filename()) where = where.parent_path();
  while (IsPattern(Utf8Of(where.filename()))) where = where.parent_path();
  const std::string name = Utf8Of(where.filename());
  return name.empty() || name[0] == '.' || name[0] == '-' ? "Pictures" : name;
}

// The show's name made from the folder's: in Latin letters where the show's
// code page lacks them, as captions made from file names are. A letter with
// no Latin form ("?") leaves the name as it is, for its refusal to name the
// letter.
std::string NameFromFolder(const std::string& folderName) {
  bool changed = false;
  const std::string plain = PlainLetters(folderName, &changed);
  if (!changed || std::count(plain.begin(), plain.end(), '?') != std::count(folderName.begin(), folderName.end(), '?'))
    return folderName;
  return plain;
}

// The plan of a show made of a folder or pattern of pictures; errors name
// the pictures given and the option that changes them, not the fields of
// the description made for them.
TShowPlan FolderPlan(const TBuildOptions& options) {
  const std::string folderName = GivenFolderName(options);
  std::string note;
  if (options.Name.empty()) {
    const std::string name = NameFromFolder(folderName);
    try {
      CheckShowName(name, options.Description + ": the folder's name");
    } catch (const EShowPack& e) {
      throw EShowPack(std::string(e.what()) + "; give --name NAME");
    }
    if (name != folderName)
      note = options.Description + ": the show's name made from the folder's name had letters the show's code page "
                                   "(Windows-1252) cannot hold, written in Latin letters: \"" + name +
             "\" (give --name NAME for another)";
  } else {
    CheckShowName(options.Name, "--name");
  }
  TShowPlan plan;
  try {
    plan = ParseDescription(FolderDescription(options), "", TPicturesGiven::OnCommandLine);
  } catch (const EShowPack& e) {
    // The folder's own refusals name it already, after an empty field.
    const std::string what = e.what();
    if (what.rfind(": ", 0) == 0) throw EShowPack(what.substr(2));
    throw EShowPack(options.Description + ": " + what);
  }
  if (!note.empty()) plan.Notes.insert(plan.Notes.begin(), note);
  return plan;
}

uint64_t FileSize(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(PathOf(path), ec);
  return ec ? 0 : static_cast<uint64_t>(size);
}

}  // namespace

Json FolderDescription(const TBuildOptions& options) {
  const std::string name = options.Name.empty() ? NameFromFolder(GivenFolderName(options)) : options.Name;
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

namespace {

// What a build needs, all checked before anything is written.
struct TBuildInputs {
  TShowPlan Plan;
  TProgramFile Saver, Uninstaller;  // the programs the show is given
  std::string SoundExt;             // as the settings record holds it
  Bytes Sound;                      // the sound file's bytes; empty: none
  std::string Folder;               // the output folder, ending with a separator
  // With --setup: the stub and the Windows programs the setup carries
  // (empty when the show's own copies are, on Windows).
  std::string SetupStub, SetupSaver, SetupUninstaller;
};

// The Windows programs a setup is made from, checked before anything is
// written.
void CheckSetupInputs(const TBuildOptions& options, TBuildInputs& in) {
  std::string folder = options.WindowsPrograms;
  if (folder.empty()) {
    folder = OwnFolder();
    if (!ShowCopiesPrograms && !folder.empty()) folder += "../share/showsaver/windows/";
  } else if (!std::strchr(kPathDelimiters, folder.back())) {
    folder += static_cast<char>(fs::path::preferred_separator);
  }
  std::vector<std::string> needed = {"showsetup.exe"};
  if (!ShowCopiesPrograms) needed.insert(needed.end(), {"showsaver.scr", "showuninst.exe"});
  for (const std::string& program : needed)
    if (folder.empty() || !FileExists(folder + program))
      throw EShowPack("--setup: no " + program + " in " + (folder.empty() ? "showpack's folder" : folder) +
                      "; give --windows FOLDER, the folder of the Windows build's programs");
  const std::string& name = in.Plan.FileName;
  if (!setup::IsSetupShowName(name))
    throw EShowPack("--setup: \"" + name + "\" cannot name a show on Windows (no \\ / : * ? \" < > | [ and no dot or "
                    "blank at the end)");
  in.SetupStub = ExpandFileName(folder + "showsetup.exe");
  try {
    setup::CheckSetupStub(in.SetupStub);
  } catch (const setup::ESetupWrite& e) {
    throw EShowPack(std::string("--setup: ") + e.what());
  }
  if (!ShowCopiesPrograms) {
    in.SetupSaver = ExpandFileName(folder + "showsaver.scr");
    in.SetupUninstaller = ExpandFileName(folder + "showuninst.exe");
  }
}

TBuildInputs CheckInputs(const TBuildOptions& options) {
  TBuildInputs in;
  in.Plan = options.Plan         ? *options.Plan
            : options.FromFolder ? FolderPlan(options)
                                 : ReadDescription(options.Description);
  using TPrograms = TBuildOptions::TPrograms;
  if (options.Programs != TPrograms::Both && (options.Setup || options.Register))
    throw EShowPack("a show without its programs can neither be registered nor made a setup");
  if (options.Programs != TPrograms::ShowOnly) in.Saver = ProgramFile(options.Saver, SaverProgram, "--saver");
  if (options.Programs == TPrograms::Both)
    in.Uninstaller = ProgramFile(options.Uninstaller, UninstallerProgram, "--uninstaller");
  in.SoundExt = FixedText(in.Plan.Settings.SoundExt);
  if (!in.Plan.SoundFile.empty()) {
    const std::string lower = LowerCase(in.SoundExt);
    if (lower == ".epc" || lower == ".epi" || lower == ".scr")
      throw EShowPack("sound: the extension \"" + in.SoundExt + "\" is one of the show's own files");
    if (!SaverPlaysSound(in.SoundExt))
      throw EShowPack("sound (" + in.Plan.SoundFile + "): the saver plays .mp3, .wav, .mid and .rmi files, not \"" +
                      in.SoundExt + "\"");
    in.Sound = ReadWholeFile(in.Plan.SoundFile, "sound");
  }
  if (options.OutDir.empty()) throw EShowPack("-o: no output folder given");
  in.Folder = options.OutDir;
  if (!std::strchr(kPathDelimiters, in.Folder.back())) in.Folder += static_cast<char>(fs::path::preferred_separator);
  if (options.Register && in.Folder.find('"') != std::string::npos)
    throw EShowPack("--register: the folder name holds a '\"', which the uninstall command cannot quote");
  if (options.Setup) CheckSetupInputs(options, in);
  return in;
}

// A build whose caller asked it to stop ends as one that failed.
void CheckCancelled(const TBuildOptions& options) {
  if (options.Cancel && options.Cancel->load())
    throw EShowPack(options.OutDir + ": the build was cancelled; nothing was written");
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
  TProgress progress(options.Progress, count, totalBytes, options.Terminal);
  // Every picture is checked, so that one refusal names all that cannot be
  // shown; after the first, nothing more is written.
  std::vector<std::string> refused;
  uint64_t bytesDone = 0;
  for (size_t i = 0; i < count; ++i) {
    CheckInterrupted();
    CheckCancelled(options);
    const TSlideSource& src = plan.Slides[i];
    progress.Begin(i + 1, ExtractFileName(src.Image));
    if (options.OnPicture) options.OnPicture(i + 1, count, bytesDone, totalBytes, src.Image);
    std::string ext;
    const std::string field = "slides[" + std::to_string(i) + "].image";
    // A folder's pictures are named by their paths alone.
    const std::string name = options.FromFolder ? src.Image : field + " (" + src.Image + ")";
    Bytes picture;
    try {
      picture = PreparePicture(src, plan.Settings.BackColor, options.Photos, field, name, ext);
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
    const uint64_t bytes = FileSize(src.Image);
    progress.Step(bytes);
    bytesDone += bytes;
  }
  if (options.OnPicture) options.OnPicture(count + 1, count, bytesDone, totalBytes, "");
  if (!refused.empty()) throw EShowPack(PicturesRefused(refused));
  progress.Done();
  writer.Finish();
  Close(file);
}

// The settings record, the sound and the two programs.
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
  if (!in.Uninstaller.Path.empty()) pending.AddProgram(in.Uninstaller, std::string("showuninst") + ProgramExt);
  // The saver last: the show runs only once everything else is in place.
  if (!in.Saver.Path.empty()) pending.AddProgram(in.Saver, name + ".scr");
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
        std::string where = Utf8Of(fs::absolute(PathOf(in.Folder)).lexically_normal());
        if (!std::strchr(kPathDelimiters, where.back())) where += static_cast<char>(fs::path::preferred_separator);
        reg.WriteString("UninstallString", "\"" + where + "showuninst" + ProgramExt + "\" \"" + name + "\"");
        // What the uninstaller may remove besides the show's own files.
        std::string files;
        for (const std::string& path : pending.Finals()) files += Utf8Of(PathOf(path).filename()) + "\n";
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

// NAME-setup.exe from the show in place: its files, then the saver and the
// uninstaller (on Windows the show's copies, on Linux the Windows programs
// in place of the links), after the stub. The same show gives the same
// setup on both systems. Returns its path.
std::string WriteSetup(const TBuildInputs& in, const std::vector<std::string>& written) {
  const TSaverSettings& s = in.Plan.Settings;
  const setup::TSetupInfo info{in.Plan.FileName, in.Plan.DisplayName, Cp1252ToUtf8(FixedText(s.Company)),
                               Cp1252ToUtf8(FixedText(s.Url)), ""};
  const std::string saverName = in.Plan.FileName + ".scr";
  const std::string uninstallerName = std::string("showuninst") + ProgramExt;
  std::string saver = in.SetupSaver, uninstaller = in.SetupUninstaller;
  std::vector<setup::TSetupSource> files;
  for (const std::string& path : written) {
    const std::string name = Utf8Of(PathOf(path).filename());
    if (name == saverName) {
      if (ShowCopiesPrograms) saver = path;
    } else if (name == uninstallerName) {
      if (ShowCopiesPrograms) uninstaller = path;
    } else {
      files.push_back({name, path});
    }
  }
  files.push_back({saverName, saver});
  files.push_back({setup::kSetupUninstaller, uninstaller});
  const std::string output = in.Folder + in.Plan.FileName + "-setup.exe";
  try {
    setup::WriteSetupProgram(in.SetupStub, info, files, output);
  } catch (const setup::ESetupWrite& e) {
    throw EShowPack(std::string(e.what()) + " (the show itself is complete in " + in.Folder + ")");
  }
  return output;
}

}  // namespace

bool SaverPlaysSound(const std::string& ext) {
  const std::string lower = LowerCase(ext);
  return lower == ".mp3" || lower == ".wav" || lower == ".mid" || lower == ".rmi";
}

std::vector<std::string> BuildShow(const TBuildOptions& options) {
  // Everything that can be checked without writing comes first.
  const TBuildInputs in = CheckInputs(options);
  if (options.Notes)
    for (const std::string& note : in.Plan.Notes) *options.Notes << "showpack: " << note << "\n";
  TPendingFiles pending(in.Folder);
  pending.MakeFolder(options.OutDir);
  WriteContainer(pending, in, options);
  WriteShowFiles(pending, in);
  CheckCancelled(options);
  RegisterAndCommit(pending, in, options.Register);
  std::vector<std::string> written = pending.Finals();
  if (options.Setup) written.push_back(WriteSetup(in, written));
  return written;
}

}  // namespace show::pack
