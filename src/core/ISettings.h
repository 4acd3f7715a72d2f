#pragma once

namespace BaseCore {

// A section of the settings that may keep values in the preferences store.
class ISettings {
 public:
  virtual ~ISettings() = default;
  virtual void Save() = 0;
  virtual void Load() = 0;
  virtual void Reset() = 0;
};

}  // namespace BaseCore
