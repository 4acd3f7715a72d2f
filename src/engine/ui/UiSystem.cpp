/*
 * Rebuilds a flat list of graphics in drawing order on every AfterUpdate and uses that one list
 * for both pointer hits and drawing. Layout fills it by walking the canvas trees, Route searches
 * it from the end and Draw goes through it from the start, so the three must run in that order.
 * Handlers called by Route may destroy objects, which is why entries and the current press are
 * held as Ref and checked again before use. The press itself lasts between frames in _press, _over
 * and _pressPosition.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine {

namespace {
UiSystem* g_current = nullptr;
ModuleRegistrar s_registrar("ui", 45, [](Runtime& rt) { return std::make_unique<UiSystem>(rt); });
}  // namespace

UiSystem::UiSystem(Runtime&) {
  // Remembers the system that was current so the destructor can put it back; nested systems must
  // therefore be destroyed in reverse order of creation.
  _previous = g_current;
  g_current = this;
  _entries.reserve(256);
}

UiSystem::~UiSystem() { g_current = _previous; }

UiSystem* UiSystem::Current() { return g_current; }

void UiSystem::AddCanvas(Canvas* canvas) {
  Ref<Canvas> ref(canvas);
  if (std::find(_canvases.begin(), _canvases.end(), ref) == _canvases.end()) _canvases.push_back(ref);
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
  Ref<Canvas> ref(canvas);
  _canvases.erase(std::remove(_canvases.begin(), _canvases.end(), ref), _canvases.end());
}

void UiSystem::AfterUpdate() {
  Layout();
  Route();
  Draw();
}

void UiSystem::Layout() {
  _entries.clear();
  // Dead references have to go before the sort below, which dereferences every canvas it compares.
  _canvases.erase(std::remove_if(_canvases.begin(), _canvases.end(), [](const Ref<Canvas>& c) { return !c; }),
                  _canvases.end());
  // The sort works on a copy, so _canvases keeps the order of adding, which decides between
  // canvases of equal sortOrder.
  _ordered = _canvases;
  // Insertion sort: stable, and unlike std::stable_sort it needs no buffer
  // (a handful of canvases, every frame).
  for (size_t i = 1; i < _ordered.size(); ++i)
    for (size_t j = i; j > 0 && _ordered[j]->sortOrder < _ordered[j - 1]->sortOrder; --j)
      std::swap(_ordered[j], _ordered[j - 1]);
  for (const Ref<Canvas>& c : _ordered) {
    if (!c->isActiveAndEnabled()) continue;
    GameObject* root = c->gameObject();
    RectFrame frame = c->RootFrame();
    // The canvas object itself may carry graphics and groups (a backdrop).
    Walk(root, frame, 1.0f, true);
  }
}

namespace {
bool IsCanvas(const GameObject* go) {
  for (size_t i = 0, n = go->componentCount(); i < n; ++i)
    if (go->componentAt(i)->uiRole() & Component::kUiCanvas) return true;
  return false;
}
}  // namespace

void UiSystem::Walk(GameObject* go, const RectFrame& parent, float alpha, bool blocks) {
  if (!go->activeInHierarchy()) return;
  // One pass over the node's components, told apart by the role each UI
  // class sets at construction (no casts): its rectangle, groups, graphics
  // and buttons.
  const RectTransform* rect = nullptr;
  bool isCanvas = false;
  // Marks where this object's own graphics begin. They are pushed with placeholder values and
  // filled in after the loop, once the rectangle and all groups are known.
  size_t firstGraphic = _entries.size();
  for (size_t i = 0, n = go->componentCount(); i < n; ++i) {
    Component* c = go->componentAt(i);
    const uint8_t role = c->uiRole();
    if (role == 0) continue;
    if (role & Component::kUiCanvas) isCanvas = true;
    if (role & Component::kUiRect) {
      if (!rect) rect = static_cast<const RectTransform*>(c);
      continue;
    }
    if (!c->enabled()) continue;
    if (role & Component::kUiGroup) {
      auto* group = static_cast<CanvasGroup*>(c);
      // Opacity multiplies down the tree: a group at 0.5 inside another at 0.5 gives its graphics
      // 0.25.
      alpha *= Clamp01(group->alpha);
      // Once an ancestor group has stopped raycasts, a group further down cannot turn them on
      // again.
      blocks = blocks && group->blocksRaycasts;
    } else if (role & Component::kUiGraphic) {
      _entries.push_back({Ref<Graphic>(static_cast<Graphic*>(c)), RectFrame{}, 1.0f, true});
    } else if (role & Component::kUiButton) {
      static_cast<Button*>(c)->RefreshTransition();
    }
  }
  // A canvas object uses the frame it was handed, because RootFrame has already placed it;
  // applying its own rectangle as well would place it twice.
  const RectFrame frame = isCanvas || !rect ? parent : rect->FrameIn(parent);
  // Groups apply to every graphic of their object, wherever they are listed.
  for (size_t i = firstGraphic; i < _entries.size(); ++i) {
    _entries[i].frame = frame;
    _entries[i].alpha = alpha;
    _entries[i].raycast = blocks;
  }
  for (Transform* child : go->transform()->children()) {
    if (IsCanvas(child->gameObject())) continue;  // a nested canvas draws on its own
    Walk(child->gameObject(), frame, alpha, blocks);
  }
}

Graphic* UiSystem::RaycastTopmost(const Vec2& screen) const {
  // Later entries are drawn over earlier ones, so the first match from the end is the topmost. The
  // index is tested before it is decremented, which keeps the unsigned counter from wrapping on an
  // empty list.
  for (size_t i = _entries.size(); i-- > 0;) {
    const Entry& e = _entries[i];
    Graphic* g = e.graphic.Get();
    if (e.raycast && g && g->raycastTarget && g->isActiveAndEnabled() && e.frame.Contains(screen)) return g;
  }
  return nullptr;
}

PointerHandler* UiSystem::HandlerOf(Graphic* hit) {
  if (!hit) return nullptr;
  // Climbs from the graphic towards the root, so a label inside a button finds the button. The
  // canvas object is searched too, but nothing above it.
  for (GameObject* g = hit->gameObject(); g; g = g->Parent()) {
    for (size_t i = 0, n = g->componentCount(); i < n; ++i) {
      Component* c = g->componentAt(i);
      if ((c->uiRole() & Component::kUiHandler) && c->isActiveAndEnabled()) return static_cast<PointerHandler*>(c);
    }
    if (IsCanvas(g)) break;
  }
  return nullptr;
}

bool UiSystem::Usable(const Ref<PointerHandler>& h) {
  PointerHandler* p = h.Get();
  return p && p->isActiveAndEnabled() && !p->gameObject()->IsPendingDestroy();
}

void UiSystem::Route() {
  PointerEventData e;
  e.position = Input::pointerPosition();
  e.delta = Input::pointerDelta();
  if (Input::GetPointerDown()) {
    _press = HandlerOf(RaycastTopmost(e.position));
    _pressPosition = e.position;
    e.pressPosition = _pressPosition;
    _over = _press.IsAlive();
    // Usable is asked again before each callback, since the one before may have destroyed or
    // disabled the handler.
    if (Usable(_press)) _press->OnPointerEnter(e);
    if (Usable(_press)) _press->OnPointerDown(e);
  } else if (Input::GetPointer() && !Usable(_press) && e.delta != Vec2(0.0f)) {
    // The pressed handler went away (its panel was switched off): the held
    // pointer carries on on what is under it now, if that takes it.
    PointerHandler* under = HandlerOf(RaycastTopmost(e.position));
    // This is also reached when the press began on nothing, so a held pointer sliding onto such a
    // handler starts a press there.
    if (under && under->TakesHeldPointer()) {
      _press = under;
      _pressPosition = e.position;
      e.pressPosition = _pressPosition;
      _over = true;
      under->OnPointerEnter(e);
      if (Usable(_press)) _press->OnPointerDown(e);
    }
  } else if (Input::GetPointer() && Usable(_press)) {
    e.pressPosition = _pressPosition;
    if (e.delta != Vec2(0.0f)) {
      // Enter and exit compare handlers rather than graphics, so moving between two graphics of
      // the same button raises neither.
      bool over = HandlerOf(RaycastTopmost(e.position)) == _press.Get();
      if (_over && !over) _press->OnPointerExit(e);
      else if (!_over && over) _press->OnPointerEnter(e);
      _over = over;
      if (Usable(_press)) _press->OnDrag(e);
    }
  }
  if (Input::GetPointerUp()) {
    e.pressPosition = _pressPosition;
    Ref<PointerHandler> press = _press;
    // The press is cleared before the callbacks run, so pressed() is already null inside them; the
    // local copy keeps the handler reachable.
    _press.Reset();
    if (Usable(press)) {
      bool over = HandlerOf(RaycastTopmost(e.position)) == press.Get();
      if (_over && !over) press->OnPointerExit(e), _over = false;
      press->OnPointerUp(e);
      // A click needs the release to land on the handler that took the press; letting go elsewhere
      // gives only exit and up.
      if (over && Usable(press)) press->OnPointerClick(e);
      if (over && Usable(press)) press->OnPointerExit(e);
    }
    _over = false;
  }
}

void UiSystem::Draw() {
  _drawn = 0;
  for (const Entry& e : _entries) {
    if (e.alpha <= 0) continue;
    // A handler may have hidden or destroyed the graphic during routing.
    Graphic* g = e.graphic.Get();
    if (!g || !g->isActiveAndEnabled()) continue;
    g->Draw(e.frame, e.alpha);
    ++_drawn;
  }
}

std::string UiSystem::StatsReport() {
  return "ui: " + std::to_string(_canvases.size()) + " canvases, " + std::to_string(_drawn) +
         " graphics drawn last frame";
}

}  // namespace Engine
