#pragma once
// Files in the player's persistent data directory and elsewhere. Writes are
// atomic: the text goes to a temporary file in the same directory, is
// flushed to disk, and then replaces the target by a rename, so a crash or a
// power loss leaves either the old or the new content, never a mix.
#include <string>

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
  // False (with a reason) when the file is missing or unreadable.
  static bool ReadText(const std::string& path, std::string& out, std::string* error = nullptr);
  static bool WriteTextAtomic(const std::string& path, const std::string& text, std::string* error = nullptr);
  static bool Delete(const std::string& path, std::string* error = nullptr);
  // Moves a damaged file aside as path + suffix (replacing an older one).
  static bool KeepAside(const std::string& path, const std::string& suffix, std::string* error = nullptr);

  // Test hook: the next atomic write stops after writing the temporary file,
  // as if the process died before the rename. Returns false like a failure.
  static void SimulateCrashBeforeRename(bool value);
};

}  // namespace Engine
