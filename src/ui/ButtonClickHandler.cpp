/*
 * Registers the empty click component with the engine.
 */
#include "ui/ButtonClickHandler.h"

namespace Game::UI {
CD_REGISTER_COMPONENT(ButtonClickHandler);
}  // namespace Game::UI
