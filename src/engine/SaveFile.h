#pragma once
// Save files: small JSON documents in the player's data directory that map a
// key to one typed value, for example
//   {"Currency.TotalCoins": {"Count": 250.0}}
// in <data dir>/data/Data.CurrencyDataCurrency.TotalCoins.json.
//
// The value is anything designer data can hold (numbers, strings, enums,
// records with a static Reflect, arrays of them). A record is written as one
// JSON object of its reflected fields in declaration order, base class first.
//
// Writes are atomic (temporary file in the same directory, then a rename), so
// a crash in the middle of a save leaves the previous file. A file that is not
// a JSON object, or whose value under the key cannot be read, is kept aside as
// <file>.bad with one warning, and the load returns the default. A record may
// reject values it cannot have been saved with (a tampered file) by declaring
//   bool ValidateLoaded(std::string& problem) const;
// which is then handled like a damaged file.
//
// Used by the economy's currency and upgrade assets; everything runs on the
// main thread.
#include <string>

#include "engine/Reflection.h"

namespace Engine {

// The JSON object serializer: a value's reflected form as JSON text and back.
class JsonText {
 public:
  template <class T> static std::string Write(const T& value) { return Write(TypeOf<T>(), &value); }
  // Overwrites the fields present in `text` and leaves the others; members
  // the record does not have are ignored. Throws std::runtime_error with a
  // readable message when the text is not JSON or a member has the wrong
  // type; `value` may then be partly overwritten (load into a copy).
  template <class T> static void Read(const std::string& text, T& value, const std::string& source = "") {
    Read(TypeOf<T>(), text, &value, source);
  }

  static std::string Write(const TypeDesc* type, const void* value);
  static void Read(const TypeDesc* type, const std::string& text, void* value, const std::string& source);
};

class SaveFile {
 public:
  // The value under `key` in the file at `path`; `defaultValue` when the file
  // or the key is absent, or the file is damaged (then kept aside, warned).
  template <class T> static T Load(const std::string& key, const std::string& path, const T& defaultValue) {
    T value = defaultValue;
    if (!LoadInto(TypeOf<T>(), key, path, &value, ValidatorOf<T>())) return defaultValue;
    return value;
  }

  // Creates or replaces `key` in the file, keeping the file's other keys.
  // False with one warning when the file cannot be written; the file on disk
  // is then unchanged.
  // `flush` false: see FileSystem::WriteTextAtomic.
  template <class T>
  static bool Save(const std::string& key, const T& value, const std::string& path, bool flush = true) {
    return SaveFrom(TypeOf<T>(), key, path, &value, flush);
  }

  // The same for two keys in one write: both are in the file afterwards, or
  // neither changed (a record and the mark of the journal that wrote it).
  template <class A, class B>
  static bool SaveBoth(const std::string& keyA, const A& a, const std::string& keyB, const B& b,
                       const std::string& path) {
    const Entry entries[] = {{keyA, TypeOf<A>(), &a}, {keyB, TypeOf<B>(), &b}};
    return SaveEntries(path, entries, 2);
  }

  // Replaces the number of `key`'s one member in place, without the heap
  // (the run counter saved in play): the file as Save wrote it, where `key`
  // holds a record of that member alone. False, with nothing written, when
  // the file is not in that form or cannot be written (the caller then saves
  // the ordinary way, which reads and writes the whole document); no flush.
  static bool SaveNumberInPlace(const std::string& key, const char* member, double value, const std::string& path);

  // Whether the file holds the key (a damaged file holds nothing; it is not
  // moved aside by this query).
  static bool HasKey(const std::string& key, const std::string& path);

  using Validator = bool (*)(const void* value, std::string& problem);
  static bool LoadInto(const TypeDesc* type, const std::string& key, const std::string& path, void* value,
                       Validator validate);
  static bool SaveFrom(const TypeDesc* type, const std::string& key, const std::string& path, const void* value,
                       bool flush = true);
  struct Entry {
    const std::string& key;
    const TypeDesc* type;
    const void* value;
  };
  static bool SaveEntries(const std::string& path, const Entry* entries, size_t count, bool flush = true);

 private:
  template <class T> static Validator ValidatorOf() {
    if constexpr (requires(const T& t, std::string& p) {
                    { t.ValidateLoaded(p) } -> std::same_as<bool>;
                  }) {
      return [](const void* v, std::string& problem) { return static_cast<const T*>(v)->ValidateLoaded(problem); };
    } else {
      return nullptr;
    }
  }
};

}  // namespace Engine
