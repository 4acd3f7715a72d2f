/*
 * Keeps each object's local pose and derives its world pose from the parent chain on demand. The
 * setters write local values and then call Touch, which stamps the change and marks the subtree's
 * cached matrices stale; reading a world value rebuilds whatever is stale, parents first.
 * World-space setters convert into the parent's space before storing. Reparenting and sibling
 * order edit the parent's child list, or the scene's root list when there is no parent.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace Engine {

namespace {
// One counter for all transforms, so a later change anywhere has a higher stamp than every earlier
// one and stamps of different objects can be compared.
uint64_t g_stamp = 1;
}

// The stamp advances even if the matrix is already dirty, since MarkDirty would return early and
// record nothing.
void Transform::Touch() {
  _stamp = ++g_stamp;
  MarkDirty();
}

void Transform::MarkDirty() {
  if (_dirty) return;  // descendants of a dirty transform are dirty already
  _dirty = true;
  for (Transform* c : _children) c->MarkDirty();
}

// Touch stamps only the moved object, so changes higher up are found by walking the parents: own
// stamp 5 under a parent stamped 9 gives 9.
uint64_t Transform::WorldStamp() const {
  uint64_t s = _stamp;
  for (const Transform* p = _parent; p; p = p->_parent) s = std::max(s, p->_stamp);
  return s;
}

void Transform::SetLocalPosition(const Vec3& p) {
  _localPosition = p;
  Touch();
}
void Transform::SetLocalRotation(const Quat& q) {
  _localRotation = glm::normalize(q);
  Touch();
}
void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  _localPosition = p;
  _localRotation = glm::normalize(q);
  Touch();
}
void Transform::SetLocalScale(const Vec3& s) {
  _localScale = s;
  Touch();
}

const Mat4& Transform::localToWorldMatrix() const {
  if (_dirty) {
    Mat4 local = glm::translate(Mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                 glm::scale(Mat4(1.0f), _localScale);
    // The parent's matrix must be fetched first: that call also refreshes the _worldRotation read
    // next, and it ensures no clean transform sits below a dirty one, which MarkDirty's early
    // return relies on.
    if (_parent) {
      _localToWorld = _parent->localToWorldMatrix() * local;
      _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
    } else {
      _localToWorld = local;
      _worldRotation = _localRotation;
    }
    _dirty = false;
  }
  return _localToWorld;
}

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

Quat Transform::rotation() const {
  // Called only to bring _worldRotation up to date.
  localToWorldMatrix();
  return _worldRotation;
}

// Multiplies scales axis by axis; rotations along the chain are not taken into account.
Vec3 Transform::lossyScale() const {
  Vec3 s = _localScale;
  for (const Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
  return s;
}

void Transform::SetPosition(const Vec3& p) {
  if (_parent) _localPosition = Vec3(glm::inverse(_parent->localToWorldMatrix()) * Vec4(p, 1.0f));
  else _localPosition = p;
  Touch();
}

void Transform::SetRotation(const Quat& q) {
  if (_parent) _localRotation = glm::normalize(glm::inverse(_parent->rotation()) * q);
  else _localRotation = glm::normalize(q);
  Touch();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(world, 1.0f));
}

// Gives -1 when the list does not hold this transform.
int Transform::GetSiblingIndex() const {
  const auto& list = _parent ? _parent->_children : gameObject()->scene()->RootTransforms();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = _parent ? _parent->_children : gameObject()->scene()->MutableRootTransforms();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  if (gameObject()->_trackedBelow > 0) ++gameObject()->scene()->_trackedStamp;
  // The index counts positions after removal: moving A to 1 in [A, B, C] gives [B, A, C]. Negative
  // values go first, too large ones last.
  size_t at = std::min(static_cast<size_t>(std::max(index, 0)), list.size());
  list.insert(list.begin() + static_cast<long>(at), this);
}

// A transform counts as a child of itself, which lets SetParent also refuse to parent an object to
// itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  size_t start = 0;
  while (t && start <= path.size()) {
    size_t end = path.find('/', start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const Transform* next = nullptr;
    // Empty parts and "." stay on the current object, so "" finds this transform and "A/" finds A.
    // Among children of equal name the first wins, with no backtracking.
    if (part.empty() || part == ".") next = t;
    else
      for (Transform* c : t->_children)
        if (c->gameObject()->name() == part) {
          next = c;
          break;
        }
    t = next;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return const_cast<Transform*>(t);
}

void Transform::SetParentInternal(Transform* parent) {
  Scene* scene = gameObject()->scene();
  auto& oldList = _parent ? _parent->_children : scene->MutableRootTransforms();
  auto it = std::find(oldList.begin(), oldList.end(), this);
  if (it != oldList.end()) oldList.erase(it);
  // Runs while _parent still points to the old parent; SubtreeArrives runs once the new link is in
  // place.
  scene->SubtreeLeaves(gameObject());
  _parent = parent;
  (parent ? parent->_children : scene->MutableRootTransforms()).push_back(this);
  scene->SubtreeArrives(gameObject());
}

void Transform::Spare(Transform* t) {
  t->gameObject()->_destroying = false;
  for (Transform* c : t->_children) Spare(c);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  Vec3 wp;
  Quat wr;
  Vec3 ws;
  // World values must be read before relinking, while the old parent chain still defines them.
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  bool wasActive = gameObject()->activeInHierarchy();
  SetParentInternal(parent);
  // Moved out of a tree being destroyed, under one that stays: saved.
  if (gameObject()->_destroying && !(parent && parent->gameObject()->_destroying)) Spare(this);
  if (worldPositionStays) {
    Vec3 parentScale = parent ? parent->lossyScale() : Vec3(1.0f);
    // World scale 4 under a parent scale of 2 becomes local 2; an axis where the parent's scale is
    // 0 keeps the world value, avoiding a division by zero.
    _localScale =
        Vec3(parentScale.x != 0 ? ws.x / parentScale.x : ws.x, parentScale.y != 0 ? ws.y / parentScale.y : ws.y,
             parentScale.z != 0 ? ws.z / parentScale.z : ws.z);
    Touch();
    SetPosition(wp);
    SetRotation(wr);
  } else {
    Touch();
  }
  gameObject()->OnParentChanged(wasActive);
}

}  // namespace Engine
