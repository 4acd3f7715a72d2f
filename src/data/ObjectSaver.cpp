/*
 * Maps a type name plus saving identifier to a storage place and does the untemplated half of the
 * store, so the header's templates only convert objects to and from text. EntryExists, WriteEntry,
 * ReadEntry and DeleteEntry pick the preferences or a file by save type, and both use the same
 * joined name. File errors are logged through Warn and come back as false, while the preferences
 * branches of write, read and delete report true.
 */
#include "data/ObjectSaver.h"

#include "engine/FileSystem.h"
#include "engine/JsonParse.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace Data {

using Engine::FileSystem;
using Engine::Prefs;

std::string ObjectSaver::GetSavingPathDirectory() { return FileSystem::PersistentDataPath() + "/data/"; }

// Walks the demangled name and swaps a "::" pair for one dot, skipping the second colon, so
// "A::B::C" becomes "A.B.C". The result is part of file names and preference keys, so changing it
// would leave existing entries unreachable.
std::string ObjectSaver::DottedName(const std::type_info& type) {
  std::string full;
  Engine::DemangledShortName(type, &full);
  std::string dotted;
  dotted.reserve(full.size());
  for (size_t i = 0; i < full.size(); ++i) {
    if (full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':') {
      dotted += '.';
      ++i;
    } else {
      dotted += full[i];
    }
  }
  return dotted;
}

std::string ObjectSaver::FilePath(const std::string& typeName, const std::string& savingId) {
  std::string dir = GetSavingPathDirectory();
  // Created on every call, so a directory deleted while the game runs comes
  // back at the next save; a failure shows up when the file is written.
  if (!FileSystem::DirectoryExists(dir)) FileSystem::CreateDirectories(dir);
  return dir + typeName + savingId + ".json";
}

bool ObjectSaver::EntryExists(SaveType saveType, const std::string& typeName, const std::string& savingId) {
  if (saveType == SaveType::Preferences) return Prefs::HasKey(typeName + savingId);
  return FileSystem::FileExists(FilePath(typeName, savingId));
}

bool ObjectSaver::WriteEntry(SaveType saveType, const std::string& typeName, const std::string& savingId,
                             const std::string& text) {
  if (saveType == SaveType::Preferences) {
    Prefs::SetString(typeName + savingId, text);
    return true;
  }
  std::string error;
  if (!FileSystem::WriteTextAtomic(FilePath(typeName, savingId), text, &error)) {
    Warn(error);
    return false;
  }
  return true;
}

bool ObjectSaver::ReadEntry(SaveType saveType, const std::string& typeName, const std::string& savingId,
                            std::string& text) {
  if (saveType == SaveType::Preferences) {
    text = Prefs::GetString(typeName + savingId, "");
    return true;
  }
  std::string error;
  uint64_t size = 0;
  // The size is checked before reading, so an oversized file is refused without being loaded into
  // memory. When the size cannot be had, ReadText still runs and reports the failure itself.
  if (FileSystem::FileSize(FilePath(typeName, savingId), size) && size > Engine::kMaxPlayerFileBytes) {
    Warn(FilePath(typeName, savingId) + " is larger than " + std::to_string(Engine::kMaxPlayerFileBytes) + " bytes");
    return false;
  }
  if (!FileSystem::ReadText(FilePath(typeName, savingId), text, &error)) {
    Warn(error);
    return false;
  }
  return true;
}

bool ObjectSaver::DeleteEntry(SaveType saveType, const std::string& typeName, const std::string& savingId) {
  if (saveType == SaveType::Preferences) {
    Prefs::DeleteKey(typeName + savingId);
    return true;
  }
  std::string error;
  if (!FileSystem::Delete(FilePath(typeName, savingId), &error)) {
    Warn(error);
    return false;
  }
  return true;
}

void ObjectSaver::Warn(const std::string& message) { Engine::Log::Warning("Error: " + message); }

}  // namespace Data
