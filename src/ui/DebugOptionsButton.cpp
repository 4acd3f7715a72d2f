/*
 * Lets an event bound in data open the debug panel.
 */
#include "ui/DebugOptionsButton.h"

#include "engine/debug/DebugPanel.h"

namespace Game::UI {

CD_REGISTER_COMPONENT(DebugOptionsButton);

void DebugOptionsButton::Open() { Engine::DebugPanel::Open(); }

}  // namespace Game::UI
