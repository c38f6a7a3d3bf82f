// Whole files in and out: reading with a size limit, and replacing a file
// atomically (a reader sees the old content or the new, never a part); the
// entries of a folder and their deletion. Errors are errno values, so that
// each caller raises its own exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace show {

// Writes all size bytes to the descriptor, retrying short writes and EINTR.
// Returns 0 or the errno of the failed write.
int WriteAll(int fd, const void* data, size_t size);

struct TReadLimits {
  size_t MaxBytes = SIZE_MAX;
  // A file holding more than MaxBytes fails with EFBIG, or with Truncate
  // delivers its first MaxBytes.
  bool Truncate = false;
  // Anything but a regular file fails with EINVAL (a named pipe would wait
  // for a writer); otherwise it is read to its end.
  bool RegularOnly = false;
};

// Reads the file at path into out, to its end even where it grows while
// read. A folder fails with EISDIR. Returns 0 or an errno value; out is
// cleared on failure.
int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, const TReadLimits& limits = {});

// The hidden temporary name beside path that atomic writes use:
// FOLDER/.NAME.XXXXXX, the X to be replaced by mkstemp or at random.
std::string TemporaryTemplate(const std::string& path);

// Tries make(name) with names of TemporaryTemplate(path), the X replaced at
// random, until it gives anything but EEXIST, at most 100 times. Returns
// make's last result (0: done); name holds the name it was last given.
int MakeUnderTemporaryName(const std::string& path, const std::function<int(const std::string&)>& make,
                           std::string& name);

// A new file under a temporary name in the folder of path, put into place by
// Commit. Until then it is removed when the object goes. The new file gets
// the permissions of the file it replaces, or 0644 less the umask.
class TAtomicFile {
 public:
  explicit TAtomicFile(std::string path);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Creates the temporary file; returns 0 or an errno value.
  int Open();
  int Write(const void* data, size_t size);
  // Flushes to disk and closes; returns the first error of the writes that
  // only shows here.
  int Close();
  // Renames the closed file over path.
  int Commit();

  const std::string& Path() const { return path_; }
  const std::string& TempPath() const { return temp_; }

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// The whole write: temporary file, content, flush, rename. Returns 0 or an
// errno value; path is untouched on failure.
int WriteFileAtomic(const std::string& path, const void* data, size_t size);

// ---- Folders -----------------------------------------------------------------

// The extension of the system's programs: ".exe" on Windows, none on Linux.
extern const char* const ProgramExt;

// The names of the entries in folder (which ends with a separator), without
// the folder, in the order the system gives them; "." and ".." are left out.
// Empty when the folder cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);

// Whether path is a file a user sees in the folder as one of its files: on
// Linux a plain file or a symbolic link (the entry itself, not what it
// points at); on Windows a file that is no folder and that the system does
// not hide (neither a hidden nor a system file).
bool IsPlainFile(const std::string& path);

// Whether two names in one folder name the same entry: on Linux when they
// are equal; on Windows also when they differ in case only (of any letter,
// "Фото" and "ФОТО" too), as the system compares names.
bool SameFileName(const std::string& a, const std::string& b);

// What lies at a path (a link followed): a folder or not, and whether it
// may be replaced: on Linux its owner's write bit and the user's right to
// write it, on Windows no read-only mark.
struct TPathInfo {
  bool Folder = false;
  bool Writable = false;
};
// Looks at path. Returns 0, or the errno value of the system's reason that
// nothing could be seen there (ENOENT or ENOTDIR: nothing is there).
int LookAtPath(const std::string& path, TPathInfo& info);

// Deletes one file: a link as a link, never its target; a folder (as one
// that took a file's place meanwhile) is not deleted. Returns 0 or the errno
// value of the system's reason.
int RemoveFile(const std::string& path);

// The user's folder for programs' own data, without a separator at its
// end: on Linux $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; on Windows %LOCALAPPDATA%. Empty when the system does
// not tell.
std::string UserDataFolder();

#ifndef _WIN32
// A folder for this session's locks and status that only this user can
// write to: $XDG_RUNTIME_DIR when it is an absolute path, else
// /tmp/showsaver-UID, made with mode 0700 and refused unless it is a real
// folder of this user's that nobody else may enter. Empty when there is none.
std::string UserRuntimeFolder();
#endif

// Opens /dev/null on whichever of standard input, output and error the
// starting program left closed (an idle daemon may start its command so).
// Otherwise the program's next files would take those numbers, and a line
// meant for stderr, its own or a library's, would land in a show file, a
// lock or the display connection. Nothing to do on Windows.
void OpenStandardFilesIfClosed();

}  // namespace show
