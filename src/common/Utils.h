#pragma once
// Small stateless helpers shared by game code: vectors and numbers, time and
// number text, random points, simple geometry tests, colour comparison,
// hierarchy searches and screen rectangles. Everything is a pure function of
// its arguments except where it says it reads the shared random generator,
// the main camera, the screen size or the scene hierarchy, or writes to the
// transform or body it is given. Call from the main thread.
#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace Engine {
class BoxCollider;
class Canvas;
class GameObject;
class RectTransform;
class Rigidbody;
class Transform;
struct Bounds;
}  // namespace Engine

namespace Toolbox {

// A screen or interface rectangle: corner (x, y) and size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

class Utils {
 public:
  enum class TimeFormat { HoursMinutesSeconds = 0, MinutesSeconds = 1, Seconds = 2 };

  // --- vectors and numbers ---
  static std::vector<Engine::Transform*> GetChilds(const Engine::Transform* parent);
  static Engine::Vec3 ToVector3(const Engine::Vec2& v) { return {v.x, v.y, 0.0f}; }
  static Engine::Vec2 ToXZ2D(const Engine::Vec3& v) { return {v.x, v.z}; }
  static Engine::Vec3 ToXZ3D(const Engine::Vec2& v) { return {v.x, 0.0f, v.y}; }
  // (value - min) / (max - min), not clamped. With min == max the range is
  // a single point and there is no fraction to give: the result is 0 (the
  // value taken as sitting at the start of the range), never NaN or inf.
  static float Normalize(float value, float min, float max);
  static double Normalize(double value, double min, double max);
  static float Denormalize(float normalized, float min, float max) { return (max - min) * normalized + min; }
  static double Denormalize(double normalized, double min, double max) { return (max - min) * normalized + min; }
  // Maps value from [start, end] onto [needStart, needEnd], clamped to the
  // ends; start == end gives needStart.
  static float Remap(float value, float start, float end, float needStart, float needEnd);
  static double LerpDouble(double a, double b, float t) { return t * b + (1.0 - t) * a; }
  template <class T>
  requires std::totally_ordered<T>
  static T Clamp(const T& val, const T& min, const T& max) {
    if (val < min) return min;
    if (val > max) return max;
    return val;
  }
  // |a - b| < epsilon, strictly: CompareFloat(1, 1, 0) is false.
  static bool CompareFloat(float a, float b, float epsilon) { return std::fabs(a - b) < epsilon; }
  static Engine::Vec3 RotatePointAroundPivot(const Engine::Vec3& point, const Engine::Vec3& pivot,
                                             const Engine::Quat& rotation) {
    return pivot + rotation * (point - pivot);
  }
  // Each coordinate to the nearest integer, exact halves to the even one.
  static Engine::Vec3 SnapPositionToGrid(const Engine::Vec3& pos);
  static float RoundHalfToEven(float v);

  // --- transforms and bodies ---
  static void SetPositionX(Engine::Transform* t, float value);
  static void SetPositionY(Engine::Transform* t, float value);
  static void SetPositionZ(Engine::Transform* t, float value);
  // Stops the body and turns it to startRotation; centre of mass and inertia
  // back to the ones its colliders give.
  static void ResetRigidbody(Engine::Rigidbody* rigidbody, const Engine::Quat& startRotation);
  // The same for a 2-D body. The engine's physics is 3-D: a 2-D body is a
  // rigid body held to the x-y plane, turning about z only. Stops it and
  // turns it to startRotation degrees about z.
  static void ResetRigidbody2D(Engine::Rigidbody* rigidbody2D, float startRotation);

  // --- random points (the shared generator, drawn in the order listed) ---
  static Engine::Vec2 GetRandomPointOnPlane(const Engine::Vec2& point1, const Engine::Vec2& point2);
  static Engine::Vec2 GetRandomVector(float radiusMin, float radiusMax, float minAngle, float maxAngle);
  // Uniform inside the box's world bounds, x then y then z. Works on a
  // disabled collider too (see BoxWorldBounds).
  static Engine::Vec3 GetRandomPositionInRegion(const Engine::BoxCollider* collider);
  // The 2-D region: uniform in the box's world bounds on x, then on y, with
  // z 0 (a 2-D collider is a box seen in the x-y plane).
  static Engine::Vec3 GetRandomPositionInRegion2D(const Engine::BoxCollider* collider);
  // The world-space axis-aligned bounds of a box collider, computed from its
  // centre, size and transform, so that a disabled collider (a volume that
  // only marks an area and costs the physics nothing) has bounds as well.
  static Engine::Bounds BoxWorldBounds(const Engine::BoxCollider* collider);

  // --- time and number text ---
  // "HH:MM:SS" (hours 0-23, whole days dropped), "MM:SS" or "SS", each
  // component of the duration at least two digits; another format gives "".
  static std::string FormatTime(int64_t timeMS, TimeFormat format);
  static std::string FormatTimeSpanHHMMSS(double seconds);
  static std::string FormatTimeSpanMMSS(double seconds);
  // Two decimals ("3.50"); a whole result drops them ("3").
  static std::string FormatDouble(double myNumber);
  // Digits in groups of three: 1250000 gives "1,250,000".
  static std::string FormatLongNumber(int64_t number);
  static std::string RemoveWhiteSpace(const std::string& input);

  // --- geometry tests ---
  // Whether segment p1-p2 meets p3-p4, endpoints included; parallel and
  // collinear segments give false.
  static bool CheckLineSegmentIntersection(const Engine::Vec2& p1, const Engine::Vec2& p2, const Engine::Vec2& p3,
                                           const Engine::Vec2& p4);
  // Whether the segment crosses the circle's boundary (a segment wholly
  // inside gives false, as does a segment of zero length).
  static bool CheckLineCircleIntersection(const Engine::Vec2& linePointA, const Engine::Vec2& linePointB,
                                          const Engine::Vec2& circlePos, float circleRadius);
  // Overlap or touch.
  static bool Contains(const Rect& one, const Rect& two);
  static bool CompareColors(const Engine::Color& a, const Engine::Color& b, bool ignoreAlpha, float epsilon);
  static bool IsScreenPositionInRectangleBounds(const Engine::Vec2& screenPos, const Engine::RectTransform* rect);

  // --- screen and interface space ---
  // Our canvases overlay the screen, so a canvas point is a screen pixel:
  // the main camera's projection of the point. Without a camera it logs
  // the error and gives (0, 0).
  static Engine::Vec2 WorldToCanvasSpace(const Engine::Vec3& worldPosition);
  // The same point through `canvas`: its screen point taken into the
  // canvas's rectangle (canvas units) and back out to interface space,
  // which for our overlay canvases is the screen. When that fails (no main
  // camera, a canvas of no size) it logs the error and goes on with the
  // canvas's local point (0, 0). A null canvas: the overlay above.
  static Engine::Vec2 WorldToCanvasSpace(const Engine::Vec3& worldPosition, const Engine::Canvas* canvas);
  // On-screen box of an interface element, y measured from the top.
  static Rect GetRect(const Engine::RectTransform* rect);

  // --- searches in the hierarchy (depth first, child order, root excluded) ---
  static void FindChildrenByTag(std::vector<Engine::GameObject*>& objs, const Engine::Transform* parent,
                                const std::string& tag, bool findDisabled);
  static Engine::GameObject* FindObjectWithTagWithinChildren(const Engine::GameObject* root, const std::string& tag,
                                                             bool findDisabled);
  static std::vector<Engine::GameObject*> FindObjectsWithTagWithinChildren(const Engine::GameObject* root,
                                                                           const std::string& tag, bool findDisabled);
};

}  // namespace Toolbox
