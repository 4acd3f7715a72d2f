#pragma once
// Small contracts of the economy's data types. Nothing in the game implements
// them yet; they are kept so that future item kinds (unlockable skins,
// resettable records) share one shape.
namespace Data {

// A record that loads itself and saves itself.
class IData {
 public:
  virtual ~IData() = default;
  virtual void Initialize() = 0;
  virtual void Save() = 0;
};

// Marks a data asset.
class IAsset {
 public:
  virtual ~IAsset() = default;
};

// Runs once when the owner is created.
class IAwake {
 public:
  virtual ~IAwake() = default;
  virtual void Awake() = 0;
};

// Puts the record with this id back to its start values.
class IResetData {
 public:
  virtual ~IResetData() = default;
  virtual void ResetData(int id) = 0;
};

class IUnlock {
 public:
  virtual ~IUnlock() = default;
  virtual void Unlock() = 0;
};

// Checks designer values.
class IValidate {
 public:
  virtual ~IValidate() = default;
  virtual void Validate() = 0;
};

}  // namespace Data
