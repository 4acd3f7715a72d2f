/*
 * Deactivates its own object on waking when the debug panel is not enabled.
 */
#include "ui/DebugBuildOnly.h"

#include "engine/GameObject.h"
#include "engine/debug/DebugPanel.h"

namespace Game::UI {

CD_REGISTER_COMPONENT(DebugBuildOnly);

void DebugBuildOnly::Awake() {
  if (!Engine::DebugPanel::Enabled()) gameObject()->SetActive(false);
}

}  // namespace Game::UI
