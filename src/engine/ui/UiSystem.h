#pragma once
// The interface module. Once per frame, after Update, the timed sequences
// and the tweens (AfterUpdate, order 45), it
//   1. lays out every enabled canvas (sortOrder, then enabling order) into a
//      flat list of graphics in drawing order (inactive subtrees are skipped
//      outright, so hidden panels cost nothing);
//   2. routes the primary pointer (Engine::Input) to the topmost graphic
//      under it that is a raycast target and whose groups block raycasts,
//      and from there to its PointerHandler (see PointerHandler.h);
//   3. submits the visible graphics to Draw2D (skipping those whose alpha,
//      with their groups', is 0).
// Nothing here allocates per frame once the lists have grown to the UI's size.
#include <vector>

#include "engine/Module.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Canvas;
class Graphic;
class GameObject;
class Runtime;

class UiSystem final : public Module {
 public:
  explicit UiSystem(Runtime& runtime);
  ~UiSystem() override;
  static UiSystem* Current();

  void AfterUpdate() override;
  std::string StatsReport() override;

  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);

  // The topmost raycast target under a screen point in the last layout
  // (null when none); for tests and tools.
  Graphic* RaycastTopmost(const Vec2& screen) const;
  // The handler that has the current press, if any.
  PointerHandler* pressed() const { return _press.Get(); }
  size_t drawnLastFrame() const { return _drawn; }

 private:
  struct Entry {
    Ref<Graphic> graphic;  // a handler may destroy it while the list is in use
    RectFrame frame;
    float alpha;
    bool raycast;
  };
  void Layout();
  void Walk(GameObject* go, const RectFrame& parent, float alpha, bool blocks);
  void Route();
  void Draw();
  static PointerHandler* HandlerOf(Graphic* hit);
  static bool Usable(const Ref<PointerHandler>& h);

  UiSystem* _previous = nullptr;
  std::vector<Ref<Canvas>> _canvases;
  std::vector<Ref<Canvas>> _ordered;
  std::vector<Entry> _entries;
  Ref<PointerHandler> _press;
  bool _over = false;
  Vec2 _pressPosition{0.0f};
  size_t _drawn = 0;
};

}  // namespace Engine
