#pragma once
// Where the economy's records live on disk, and a small object store that
// keeps any reflected record either as a JSON file in the save directory or
// as a JSON string in the preferences store.
//
// A record is named by its type's full name, as "Data.CurrencyData", followed
// by a saving identifier with nothing in between: the currency record with
// identifier "Currency.Coin" lives in <data dir>/data/Data.CurrencyDataCurrency.Coin.json,
// or in the preferences under "Data.CurrencyDataCurrency.Coin".
//
// The currency and upgrade assets take their file paths from here and read
// and write through Engine::SaveFile. The store's own operations never throw:
// a failure logs one warning "Error: " + the reason and gives false, leaving
// the object and the stored entry as they were. Main thread only.
#include <string>
#include <typeinfo>

#include "engine/Reflection.h"
#include "engine/SaveFile.h"

namespace Data {

class ObjectSaver {
 public:
  enum class SaveType : int { JSON = 0, Preferences = 1 };

  // The persistent data directory + "/data/" (ends with a slash).
  static std::string GetSavingPathDirectory();

  // Creates the save directory if needed and returns the file of (T, savingId).
  template <class T> static std::string GetSavingPathFile(const std::string& savingId) {
    return FilePath(TypeFullName<T>(), savingId);
  }

  template <class T> static bool ObjectExist(SaveType saveType, const std::string& savingId) {
    return EntryExists(saveType, TypeFullName<T>(), savingId);
  }

  // Replaces the entry with the object's JSON form.
  template <class T> static bool SaveObject(const T& object, SaveType saveType, const std::string& savingId) {
    std::string text;
    try {
      text = Engine::JsonText::Write(object);
    } catch (const std::exception& e) {
      Warn(e.what());
      return false;
    }
    return WriteEntry(saveType, TypeFullName<T>(), savingId, text);
  }

  // Overwrites the object's fields present in the entry. A missing entry is
  // a failure like a malformed one (callers check ObjectExist first).
  template <class T> static bool LoadObject(T& object, SaveType saveType, const std::string& savingId) {
    std::string text;
    if (!ReadEntry(saveType, TypeFullName<T>(), savingId, text)) return false;
    T loaded = object;
    try {
      Engine::JsonText::Read(text, loaded);
    } catch (const std::exception& e) {
      Warn(e.what());
      return false;
    }
    object = std::move(loaded);
    return true;
  }

  // False without a warning when there is no entry.
  template <class T> static bool DeleteObject(SaveType saveType, const std::string& savingId) {
    if (!ObjectExist<T>(saveType, savingId)) return false;
    return DeleteEntry(saveType, TypeFullName<T>(), savingId);
  }

  // Loads the object when its entry exists; otherwise creates the entry from
  // the object's current values.
  template <class T> static void InitObject(T& object, SaveType saveType, const std::string& instanceID) {
    if (ObjectExist<T>(saveType, instanceID)) LoadObject(object, saveType, instanceID);
    else SaveObject(object, saveType, instanceID);
  }

  // Stores `newValue` into `lastValue` (usually a field of `object`) and saves
  // the object, unless the two are already equal.
  template <class T, class V>
  static void OnModifyValue(const T& object, V& lastValue, const V& newValue, SaveType saveType,
                            const std::string& instanceID) {
    if (lastValue == newValue) return;
    lastValue = newValue;
    SaveObject(object, saveType, instanceID);
  }

  // "Data::CurrencyData" written as "Data.CurrencyData".
  template <class T> static std::string TypeFullName() { return DottedName(typeid(T)); }

 private:
  static std::string DottedName(const std::type_info& type);
  static std::string FilePath(const std::string& typeName, const std::string& savingId);
  static bool EntryExists(SaveType saveType, const std::string& typeName, const std::string& savingId);
  static bool WriteEntry(SaveType saveType, const std::string& typeName, const std::string& savingId,
                         const std::string& text);
  static bool ReadEntry(SaveType saveType, const std::string& typeName, const std::string& savingId, std::string& text);
  static bool DeleteEntry(SaveType saveType, const std::string& typeName, const std::string& savingId);
  static void Warn(const std::string& message);
};

}  // namespace Data
