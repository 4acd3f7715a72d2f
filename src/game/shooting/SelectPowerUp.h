#pragma once
// The power-up choice panel. When the boost manager calls for an offer it
// draws up to _amount of the vehicle's upgradable power-ups at random,
// weighted by their offer weights, on a worker thread of the task pool while
// play goes on; on the first frame after the draw it pauses play (a pause
// hold, see GameController::HoldPause), fills one card per offer (icon, name,
// level) and pops the panel in on real time. The first tap on a card after
// the pop-in closes the panel and, once it has shrunk, resumes play and
// raises OnUpdateBonus for that power-up: one level per offer, whatever the
// number of taps. A draw that finds nothing, or fails, shows nothing and
// leaves play running.
//
// Lives on an object of the play panel that stays active while the panel is
// hidden (its sequences run there); start-up registers it as
// Controllers::SelectPowerUp from its _selectPowerUp reference. The cards'
// buttons bind to ActivePowerUp(slot). Play ending (lost, exited, won, a
// reload) closes an open panel at once and grants nothing; so does the
// component being disabled.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace Engine {
class GameObject;
class Image;
class Label;
class Sprite;
class Transform;
}  // namespace Engine

namespace Game {

class BonusController;

class SelectPowerUp : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> _transformRoot;         // panel content; scaled 0 -> 1 to pop in
  std::vector<Engine::Ref<Engine::Image>> _buttons;      // offer icons, one per slot
  std::vector<Engine::Ref<Engine::Label>> _bonusNames;   // name per slot, same order
  std::vector<Engine::Ref<Engine::Label>> _bonusLevels;  // level per slot (optional)
  std::vector<Engine::Ref<Engine::GameObject>>
      _cards;  // what is hidden for an unused slot (default: the icon's object)
  Engine::Ref<Engine::GameObject> _panel;
  int _amount = 3;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Called by the boost manager. Ignored while a draw or the panel is under
  // way, and while this component is inactive.
  void ShowPanel();
  // Bound to the offer buttons: the slot that was tapped.
  void ActivePowerUp(int index) { HidePanel(index); }
  // Closes the panel and applies slot `bonusIndex` once it has shrunk.
  // Ignored during the pop-in and once closing.
  void HidePanel(int bonusIndex);

  // The weighted draw without repetition over `baseBonuses` (in the player's
  // order), on the calling thread.
  std::vector<BonusController*> GenerateBonuses(const std::vector<BonusController*>& baseBonuses);
  // One weighted pick: the index whose share of the total the random number
  // falls in; 0 when every weight is 0.
  int Choose(const std::vector<float>& probs);

  // True from the start of a draw until the choice is applied (or the draw
  // gave nothing).
  bool InProcess() const { return _inProcess; }
  // True while the panel is on screen (from the pause to the end of closing).
  bool IsShown() const { return _shown; }
  const std::vector<BonusController*>& Offers() const { return _bonuses; }
  // Panels opened and choices applied since start (the --stats line).
  int OffersShown() const { return _offersShown; }
  int OffersTaken() const { return _offersTaken; }

  // The draw itself: up to `amount` indices into `weights`, in the order
  // drawn, each at most once. Throws std::invalid_argument on a weight it
  // cannot draw from (negative or not finite). Pure: it touches only its
  // arguments, so it can run on a worker thread.
  static std::vector<int> DrawOffers(const std::vector<float>& weights, int amount, Engine::Rng& rng);
  static int ChooseWith(const std::vector<float>& probs, Engine::Rng& rng);
  // What PrepareBonuses runs on the worker; tests swap it to make a draw fail.
  std::function<std::vector<int>(const std::vector<float>&, int, Engine::Rng&)> _draw = &SelectPowerUp::DrawOffers;

  static void Reflect(Engine::ClassBuilder<SelectPowerUp>& b);

 private:
  Engine::Sequence PrepareBonuses();
  void SetButtonImages();
  // Hides the panel and lets go of the pause; `apply` raises the chosen bonus.
  void FinishClose(bool apply, int bonusIndex);
  // Play ended or is being rebuilt: an open panel closes, granting nothing.
  void Abort();
  Engine::Sprite* IconFor(const std::string& name);

  std::vector<BonusController*> _bonuses;
  std::vector<Engine::Ref<BonusController>> _offerRefs;  // the same, checked on the main thread
  bool _inProcess = false;
  bool _shown = false;
  bool _closing = false;
  int _offersShown = 0;
  int _offersTaken = 0;
  Engine::Rng _random;
  std::vector<std::string> _warnedIcons;
};

}  // namespace Game
