#pragma once
// How far a pop-up must slide to cross the whole screen: the screen's width
// or height measured in the units of the pop-up's parent (canvas units under
// a scaled canvas). On a screen as wide as the canvas' reference resolution
// this is exactly the screen's pixel size.
namespace Engine {
class GameObject;
}

namespace UI {

float ScreenWidthFor(const Engine::GameObject* popup);
float ScreenHeightFor(const Engine::GameObject* popup);

}  // namespace UI
