#pragma once
// One place for the small rewards the game gives for an action: the click of
// a button, a shake of the camera's view. Interface buttons call Click from
// their click handlers; blocks and the vehicle call Shake. Both only look and
// sound: nothing in play reads them.
namespace Feedback {

// The button sound and the button-click haptic kind (each respects its
// switch and its cool-down).
void Click();
// Adds `trauma` (0..1, capped) to the game camera's shake.
void Shake(float trauma);

}  // namespace Feedback
