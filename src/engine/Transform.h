#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
// Every GameObject has exactly one Transform, created with it.
//
// World matrices are cached and recomputed lazily. Each change also bumps a
// change stamp; systems that mirror transforms elsewhere (physics, for one)
// compare WorldStamp() with the stamp they last synced to detect teleports.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Transform;
// A transform's children and a scene's roots: storage from the objects' free lists.
using TransformList = std::vector<Transform*, BlockAllocator<Transform*>>;

class Transform final : public Component {
 public:
  Transform() = default;

  // Local pose.
  const Vec3& localPosition() const { return _localPosition; }
  const Quat& localRotation() const { return _localRotation; }
  const Vec3& localScale() const { return _localScale; }
  Vec3 localEulerAngles() const { return ToEuler(_localRotation); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  // Both at once: one change of the stamp (physics write-back of a child body).
  void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Euler(degrees)); }

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

  void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }

  // Hierarchy.
  Transform* parent() const { return _parent; }
  // worldPositionStays: keep the world pose (true) or keep the local values
  // and so move with the new parent (false). A null parent makes a root.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const { return _children[static_cast<size_t>(index)]; }
  const TransformList& children() const { return _children; }
  // Room for `n` children in all (the template loader knows the count).
  void ReserveChildren(size_t n) { _children.reserve(n); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  bool IsChildOf(const Transform* ancestor) const;
  Transform* root();
  // Child by path of names ("Body/Turret"); null when absent.
  Transform* Find(std::string_view path) const;

  uint64_t WorldStamp() const;

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  void Touch();
  void SetParentInternal(Transform* parent);
  static void Spare(Transform* t);

  Vec3 _localPosition{0.0f};
  Quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 _localScale{1.0f};
  Transform* _parent = nullptr;
  TransformList _children;
  mutable Mat4 _localToWorld{1.0f};
  mutable Quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool _dirty = true;
  uint64_t _stamp = 0;
};

}  // namespace Engine
