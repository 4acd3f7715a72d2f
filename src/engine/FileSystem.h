#pragma once
// Files in the player's persistent data directory and elsewhere. Writes are
// atomic: the text goes to a temporary file in the same directory, is
// flushed to disk, and then replaces the target by a rename, so a crash or a
// power loss leaves either the old or the new content, never a mix.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class FileSystem {
 public:
  // The per-user data directory: --data-dir, or the platform's preference
  // path for this game. Created on first use. Always ends without a slash.
  static const std::string& PersistentDataPath();
  static void SetPersistentDataPath(const std::string& path);

  static bool FileExists(const std::string& path);
  static bool DirectoryExists(const std::string& path);
  static bool CreateDirectories(const std::string& path, std::string* error = nullptr);
  // Size in bytes of a regular file; false when there is none.
  static bool FileSize(const std::string& path, uint64_t& size);
  // False (with a reason) when the file is missing or unreadable.
  static bool ReadText(const std::string& path, std::string& out, std::string* error = nullptr);
  // The temporary file has a name of its own for every write (process id and
  // a counter), so two writers of one file never remove each other's.
  // `flush` false skips the flushes to disk (the file and the rename are
  // still atomic and survive the process being killed, not a power cut):
  // for a write made often in play, where a flush would hold the frame. In a
  // browser the folder is stored to IndexedDB either way (what survives a
  // closed tab).
  static bool WriteTextAtomic(const std::string& path, const std::string& text, std::string* error = nullptr,
                              bool flush = true);
  // Without the heap, for a small file rewritten often in play: the whole
  // file into `buf` (false when it is missing, unreadable or not shorter
  // than `cap`), and `text` written to `tmp` and renamed over `path`, not
  // flushed (as WriteTextAtomic with `flush` false; the caller names the
  // temporary file, and the folder must exist).
  static bool ReadSmall(const char* path, char* buf, size_t cap, size_t& size);
  static bool ReplaceUnflushed(const char* path, const char* tmp, const char* text, size_t size);
  // Adds `text` at the end of an existing file and flushes it to disk, without
  // reading or rewriting what is there; a file that does not end with a
  // newline gets one first. A write that fails part way (a full disk) is cut
  // back, so the file keeps exactly what it had. False (with a reason) when
  // the file is missing or cannot be written.
  static bool AppendLines(const std::string& path, const std::string& text, std::string* error = nullptr);
  static bool Delete(const std::string& path, std::string* error = nullptr);

  // Moves a damaged file aside without ever replacing anything: the first
  // copy is <path>.bad, later ones <path>.bad.2, <path>.bad.3, ... Only the
  // kMaxKeptCopies newest are kept; older ones are removed once the new copy
  // is in place. False (with a reason, and the file untouched) when the file
  // cannot be moved; callers must then not write over it. `keptAs` receives
  // the copy's file name (no directory).
  static constexpr int kMaxKeptCopies = 5;
  static bool KeepAside(const std::string& path, std::string* error = nullptr, std::string* keptAs = nullptr);
  // The same, but copies the file and leaves it in place (a file of which
  // only a part is damaged, the rest still in use).
  static bool KeepCopy(const std::string& path, std::string* error = nullptr, std::string* keptAs = nullptr);
  // The kept copies of `path`, oldest first (full paths).
  static std::vector<std::string> KeptCopies(const std::string& path);

  // Claims the data directory for this process with an advisory lock on
  // <dir>/cubedrive.lock, held until exit (a killed process loses it at
  // once). False with the reason in `error` when another process holds it
  // or when it cannot be taken at all (a read-only directory, a folder in
  // the lock file's place): either way the game must not run there. Also
  // removes the temporary files of writes that a killed process left behind.
  static bool LockDataDirectory(const std::string& dir, std::string* error);

  // Test hook: the next atomic write stops after writing the temporary file,
  // as if the process died before the rename. Returns false like a failure.
  static void SimulateCrashBeforeRename(bool value);
  // Test hook: every Delete fails, as on a file the system will not let go of.
  static void SimulateDeleteFailure(bool value);
};

}  // namespace Engine
