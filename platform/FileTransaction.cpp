/*
 * Carries out a file-system transaction in which each added file is an entry holding its final
 * path and its temporary name. PutIntoPlace renames the entries in the order they were added,
 * first moving any file already at the path aside. The destructor either undoes everything through
 * TakeBack or, after Keep, only deletes what was set aside. Each creation and each placing runs
 * inside a hold of the watch. Each temporary name is remembered when made and forgotten once
 * placed or removed. MakeFolder records the folders it created, so that TakeBack can remove them.
 */
#include "platform/FileTransaction.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/FilePath.h"
#include "platform/SysUtils.h"

namespace show {

namespace fs = std::filesystem;

namespace {

// Holds the watch's interrupts while it lives.
class THeld {
 public:
  // A null watch is allowed; the destructor releases the hold on a throw too, so a failing step
  // never leaves interrupts held.
  explicit THeld(TTempWatch* watch) : watch_(watch) {
    if (watch_) watch_->Hold();
  }
  ~THeld() {
    if (watch_) watch_->Release();
  }
  THeld(const THeld&) = delete;
  THeld& operator=(const THeld&) = delete;

 private:
  TTempWatch* watch_;
};

std::string StepText(const std::string& path, const std::string& step, const std::string& reason) {
  return path + ": " + step + (reason.empty() ? "" : ": " + reason);
}

}  // namespace

EFileStep::EFileStep(std::string path, std::string step, std::string reason)
    : std::runtime_error(StepText(path, step, reason)),
      path_(std::move(path)),
      step_(std::move(step)),
      reason_(std::move(reason)) {}

// A file of the transaction: written (File) or a link (under Temp until
// placed), and once placed the file it replaced, kept aside.
struct TFileTransaction::TEntry {
  std::string Path;
  std::unique_ptr<TAtomicFile> File;  // null for a link
  std::string Temp;
  // Stays -1 without a watch or when the watch had no free slot.
  int Slot = -1;
  bool Placed = false;
  std::string Aside;  // empty: nothing was replaced
};

TFileTransaction::TFileTransaction(TTempWatch* watch) : watch_(watch) {}

TFileTransaction::~TFileTransaction() {
  // Without Keep, every change is undone.
  if (!kept_) {
    TakeBack();
    return;
  }
  for (const auto& e : entries_) {
    if (!e->Aside.empty()) RemoveFile(e->Aside);
    if (e->Placed) continue;
    // After Keep, entries never placed are still dropped: the watch forgets them, and a link's
    // temporary name is removed here.
    if (watch_) watch_->Forget(e->Slot);
    if (!e->File) RemoveFile(e->Temp);
  }
}

void TFileTransaction::MakeFolder(const std::string& folder) {
  std::string top = folder;
  if (!top.empty() && !std::strchr(kPathDelimiters, top.back())) top += static_cast<char>(fs::path::preferred_separator);
  std::vector<std::string> missing;
  std::error_code ec;
  // Walks upward, collecting names until one exists: for "/a/b/c" with only /a present it collects
  // "/a/b/c/" and "/a/b/", and the loop below makes them parent first.
  for (std::string f = top; !f.empty() && !fs::exists(PathOf(WithoutLastSeparator(f)), ec); f = ParentFolder(f))
    missing.push_back(f);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const bool made = fs::create_directory(PathOf(*it), ec);
    if (ec) throw EFileStep(WithoutLastSeparator(*it), "cannot create the folder", ec.message());
    // create_directory gives false when the folder appeared meanwhile, so only folders this call
    // made are recorded for TakeBack.
    if (made) made_.push_back(*it);
  }
  // Catches a file, not a folder, standing at the requested name.
  if (!fs::is_directory(PathOf(top), ec)) throw EFileStep(WithoutLastSeparator(top), "not a folder", "");
}

TAtomicFile& TFileTransaction::Create(const std::string& path) {
  auto entry = std::make_unique<TEntry>();
  entry->Path = path;
  entry->File = std::make_unique<TAtomicFile>(path);
  int err;
  {
    const THeld held(watch_);
    err = entry->File->Open();
    // Remembering inside the hold means an interrupt cannot come between creating the temporary
    // file and the watch knowing its name.
    if (err == 0 && watch_) entry->Slot = watch_->Remember(entry->File->TempPath());
  }
  // Thrown after the hold is released; the dropped entry's TAtomicFile removes its temporary file
  // as it goes.
  if (err != 0) throw EFileStep(path, "cannot create", SysErrorMessage(err));
  entry->Temp = entry->File->TempPath();
  entries_.push_back(std::move(entry));
  return *entries_.back()->File;
}

void TFileTransaction::Write(TAtomicFile& file, const void* data, size_t size) {
  if (const int err = file.Write(data, size)) throw EFileStep(file.Path(), "cannot write", SysErrorMessage(err));
}

void TFileTransaction::Close(TAtomicFile& file) {
  if (const int err = file.Close()) throw EFileStep(file.Path(), "cannot write", SysErrorMessage(err));
}

void TFileTransaction::AddBytes(const std::string& path, std::span<const uint8_t> bytes) {
  TAtomicFile& file = Create(path);
  // Both errors of a failed write are tried for, the first one told.
  const int written = file.Write(bytes.data(), bytes.size());
  const int closed = file.Close();
  if (const int err = written ? written : closed) throw EFileStep(path, "cannot write", SysErrorMessage(err));
}

void TFileTransaction::AddLink(const std::string& path, const std::string& target) {
  auto entry = std::make_unique<TEntry>();
  entry->Path = path;
  std::error_code failed;
  int err;
  {
    const THeld held(watch_);
    err = MakeUnderTemporaryName(
        path,
        [&](const std::string& temp) {
          fs::create_symlink(PathOf(target), PathOf(temp), failed);
          // EEXIST makes MakeUnderTemporaryName try another name; any other failure stops it, with
          // the reason kept in failed.
          return !failed ? 0 : failed == std::errc::file_exists ? EEXIST : EIO;
        },
        entry->Temp);
    if (err == 0 && watch_) entry->Slot = watch_->Remember(entry->Temp);
  }
  // All 100 names were taken, so there is no system reason to give.
  if (err == EEXIST) throw EFileStep(path, "cannot create the link", "");
  if (err != 0) throw EFileStep(path, "cannot create the link", failed.message());
  entries_.push_back(std::move(entry));
}

void TFileTransaction::Place(TEntry& e) {
  const THeld held(watch_);
  std::error_code ec;
  // symlink_status looks at a link itself, so a link at the path is set aside as a link and not
  // followed.
  const fs::file_status there = fs::symlink_status(PathOf(e.Path), ec);
  // A folder is the user's, never a file to replace.
  if (fs::is_directory(there)) throw EFileStep(e.Path, "cannot put into place", "a folder of that name is in the way");
  if (fs::exists(there)) {
    std::string aside;
    MakeUnderTemporaryName(
        e.Path, [](const std::string& name) {
          std::error_code none;
          return fs::exists(fs::symlink_status(PathOf(name), none)) ? EEXIST : 0;
        },
        aside);
    fs::rename(PathOf(e.Path), PathOf(aside), ec);
    if (ec) throw EFileStep(e.Path, "cannot replace", ec.message());
    e.Aside = aside;
  }
  std::string why;
  if (e.File) {
    if (const int err = e.File->Commit()) why = SysErrorMessage(err);
  } else {
    fs::rename(PathOf(e.Temp), PathOf(e.Path), ec);
    if (ec) why = ec.message();
  }
  if (!why.empty()) {
    // The file set aside goes back, and Aside is cleared, so that TakeBack does not move it again.
    if (!e.Aside.empty()) fs::rename(PathOf(e.Aside), PathOf(e.Path), ec);
    e.Aside.clear();
    throw EFileStep(e.Path, "cannot put into place", why);
  }
  // Once in place the temporary name no longer exists, so the watch forgets it.
  if (watch_) watch_->Forget(e.Slot);
  e.Placed = true;
}

void TFileTransaction::PutIntoPlace() {
  // Stops at the first throw; entries placed before it stay marked for TakeBack.
  for (auto& e : entries_)
    if (!e->Placed) Place(*e);
}

void TFileTransaction::Keep() { kept_ = true; }

std::vector<std::string> TFileTransaction::Paths() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e->Path);
  return out;
}

void TFileTransaction::TakeBack() noexcept {
  // Reverse order matters when one path is added twice: the second placing sets the first file
  // aside, so restoring that one first and then removing the first file leaves nothing.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    TEntry& e = **it;
    std::error_code ec;
    if (e.Placed) {
      // No aside means nothing stood at the path before, so the placed file is deleted.
      if (e.Aside.empty())
        RemoveFile(e.Path);
      else
        fs::rename(PathOf(e.Aside), PathOf(e.Path), ec);
      continue;
    }
    if (watch_) watch_->Forget(e.Slot);
    if (e.File)
      e.File.reset();  // its temporary file goes
    else
      RemoveFile(e.Temp);
  }
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    std::error_code ec;
    // Removing a folder that is not empty fails into ec; reverse order removes the deeper folders
    // first.
    fs::remove(PathOf(*it), ec);  // only while empty
  }
}

}  // namespace show
