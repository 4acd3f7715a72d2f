/*
 * Trigger handlers that react to the vehicle alone: VehicleOf filters each contact, then Obstacle
 * hands the hit to Player and raises its own event, while Finish raises the global boss start.
 */
#include "game/play/Obstacle.h"

#include "core/Const.h"
#include "core/Events.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/play/Player.h"

namespace Game {

CD_REGISTER_COMPONENT(Obstacle);
CD_REGISTER_COMPONENT(Finish);

namespace {
// The vehicle's own collider: a Player on its object and the "Player" tag.
Player* VehicleOf(Engine::Collider* other) {
  if (!other || other->gameObject()->tag() != BaseCore::Const::TAG_PLAYER) return nullptr;
  return other->gameObject()->GetComponent<Player>();
}
}  // namespace

void Obstacle::OnTriggerEnter(Engine::Collider* other) {
  Player* player = VehicleOf(other);
  if (!player) return;
  if (!player->HasShield()) {
    // Read before TakeDamage, which clears the flag. Touching an already destroyed vehicle
    // therefore raises nothing.
    const bool wasActive = player->IsActive();
    player->TakeDamage(_damage);
    if (wasActive) OnVehicleHit.Raise();
    return;
  }
  player->SpendShield();
  OnShieldContact.Raise();
}

void Finish::OnTriggerEnter(Engine::Collider* other) {
  if (VehicleOf(other)) BaseCore::Events::BossStart();
}

}  // namespace Game
