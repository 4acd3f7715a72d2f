#pragma once
// The preferences store: typed integer and string values under string keys,
// kept in <data dir>/prefs.json. Changes are written at the end of the frame
// in which they happen (and by Save()), each write atomic. A prefs.json that
// cannot be read as a JSON object of integers and strings is moved aside as
// prefs.json.bad with one warning, and the game starts with an empty store.
#include <string>

namespace Engine {

class Prefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static bool HasKey(const std::string& key);
  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // Writes now if anything changed; false (with a warning) on failure.
  static bool Save();
  static bool IsDirty();

  // A copy of prefs.json as it is on disk, beside it as a damaged file's
  // would be (prefs.json.bad, then .bad.2, ...), with one warning giving
  // `reason`: for a file the game is about to reset in part, so that what it
  // held can still be recovered by hand. False when there is no file or it
  // cannot be copied (also warned).
  static bool KeepCopy(const std::string& reason);

  // (Re)reads the store from <data dir>/prefs.json. Called at start-up;
  // tests call it after changing the data directory.
  static void Load();
  static std::string FilePath();
};

}  // namespace Engine
