// A set of changes to the file system that is made as a whole or not at
// all: folders made, files written under hidden temporary names beside
// their places (from bytes, or as links), then put into place together, a
// file they replace set aside until the end. Unless kept, the object takes
// everything back when it goes: the files put into place, in reverse order
// (a replaced file comes back byte for byte), the temporary files, and the
// folders it made while they are empty. Taking back does as much as it can
// and reports nothing, so that it never hides the error that caused it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace show {

// A step of a transaction that failed: the path it was about, what could
// not be done ("cannot create", "cannot put into place", ...), and the
// system's reason (empty when there is none). what() reads
// "PATH: STEP: REASON", which callers pass on as their own error or build
// their own message from the parts. A reason from an errno value is the
// system's text for it (SysErrorMessage), the same on every path.
class EFileStep : public std::runtime_error {
 public:
  EFileStep(std::string path, std::string step, std::string reason);
  const std::string& Path() const { return path_; }
  const std::string& Step() const { return step_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_, step_, reason_;
};

// Someone who must know the temporary names of a transaction while they
// exist, as a program that removes them when the user interrupts it. Hold
// and Release bracket each creation and each placing, so that an interrupt
// waits until the name is remembered, or the file is in place.
class TTempWatch {
 public:
  virtual ~TTempWatch() = default;
  virtual void Hold() = 0;
  virtual void Release() = 0;
  // Returns a slot for Forget; -1 when none is free.
  virtual int Remember(const std::string& temp) = 0;
  virtual void Forget(int slot) = 0;
};

class TFileTransaction {
 public:
  explicit TFileTransaction(TTempWatch* watch = nullptr);
  ~TFileTransaction();
  TFileTransaction(const TFileTransaction&) = delete;
  TFileTransaction& operator=(const TFileTransaction&) = delete;

  // Makes the folder (its name may end with a separator) and those missing
  // above it. Throws EFileStep naming the folder that could not be made
  // ("cannot create the folder"), or the folder itself when something else
  // is there ("not a folder").
  void MakeFolder(const std::string& folder);

  // A new empty file to be put at path, open for writing. Throws EFileStep
  // ("cannot create").
  TAtomicFile& Create(const std::string& path);
  // Writes to a file of Create; throws EFileStep ("cannot write").
  static void Write(TAtomicFile& file, const void* data, size_t size);
  // Closes a file of Create, reporting a write error that only shows now
  // (EFileStep, "cannot write").
  static void Close(TAtomicFile& file);
  // Create, Write and Close in one.
  void AddBytes(const std::string& path, std::span<const uint8_t> bytes);
  // A symbolic link to target, to be put at path. Throws EFileStep ("cannot
  // create the link").
  void AddLink(const std::string& path, const std::string& target);

  // Puts the files into place in the order they were added; a file already
  // there is set aside first. A folder in the way is never replaced. Throws
  // EFileStep ("cannot put into place", "cannot replace"); what was placed
  // before stays until the object goes or Keep.
  void PutIntoPlace();
  // Ends the transaction as done: the files set aside go (a failed deletion
  // leaves a hidden name nothing uses), the folders stay.
  void Keep();

  // The final paths of the files, in the order they were added.
  std::vector<std::string> Paths() const;

 private:
  struct TEntry;
  void TakeBack() noexcept;
  void Place(TEntry& entry);

  TTempWatch* watch_;
  std::vector<std::string> made_;  // folders made, in order
  std::vector<std::unique_ptr<TEntry>> entries_;
  bool kept_ = false;
};

}  // namespace show
