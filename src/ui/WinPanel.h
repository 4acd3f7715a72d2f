#pragma once
// Shown after the level's last stage is won: the pop-up drops in from above
// (0.3 s, out-back, real time) and the coins earned in the level (the run's
// counter, _currency, not yet claimed into the bank) count up from 0 on
// _coinsText over _countSeconds of real time; its next button binds to
// Click_NextLevel.
#include <string>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "ui/Panel.h"

namespace Engine {
class GameObject;
class Label;
}  // namespace Engine
namespace Data {
class CurrencySO;
}

class WinPanel : public UI::Panel {
 public:
  Engine::Ref<Engine::GameObject> _winPopup;
  Engine::Ref<Engine::Label> _coinsText;  // optional
  Data::CurrencySO* _currency = nullptr;  // optional: the run's coins
  float _countSeconds = 0.9f;

  void Click_NextLevel();
  void Update() override;
  // The amount shown now and the one the count ends on.
  double ShownCoins() const { return _shown; }
  double EarnedCoins() const { return _earned; }

  static void Reflect(Engine::ClassBuilder<WinPanel>& b);

 protected:
  void OnShowed() override;

 private:
  void ShowCoins(double amount);
  double _earned = 0;
  double _shown = 0;
  float _countTime = -1;
  std::string _text;
};
