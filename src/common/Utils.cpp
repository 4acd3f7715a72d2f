#include "common/Utils.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Toolbox {

using Engine::Vec2;
using Engine::Vec3;

std::vector<Engine::Transform*> Utils::GetChilds(const Engine::Transform* parent) {
  if (!parent) return {};
  const auto& kids = parent->children();
  return std::vector<Engine::Transform*>(kids.begin(), kids.end());
}

// Not clamped: 15 in 0..10 gives 1.5. Reversed bounds work too: 2 from 10 to 0 gives 0.8. Equal
// bounds give 0 rather than a division by zero.
float Utils::Normalize(float value, float min, float max) {
  if (max == min) return 0.0f;
  return (value - min) / (max - min);
}

double Utils::Normalize(double value, double min, double max) {
  if (max == min) return 0.0;
  return (value - min) / (max - min);
}

// Clamped, unlike Normalize: from 0..10 to 100..200, 5 gives 150 and 15 gives 200. An empty source
// range gives needStart.
float Utils::Remap(float value, float start, float end, float needStart, float needEnd) {
  const float t = start == end ? 0.0f : Engine::Clamp01((value - start) / (end - start));
  return needStart + (needEnd - needStart) * t;
}

float Utils::RoundHalfToEven(float v) {
  // Independent of the floating-point rounding mode, unlike rint.
  const float r = std::round(v);  // halves away from zero
  // Halving, rounding and doubling can only give an even number: 2.5 becomes 1.25, then 1, then 2,
  // while 3.5 becomes 1.75, then 2, then 4.
  if (std::fabs(v - std::trunc(v)) == 0.5f) return 2.0f * std::round(v * 0.5f);
  return r;
}

Vec3 Utils::SnapPositionToGrid(const Vec3& pos) {
  return {RoundHalfToEven(pos.x), RoundHalfToEven(pos.y), RoundHalfToEven(pos.z)};
}

// Reads the whole position and writes it back, so the other two coordinates stay as they were.
void Utils::SetPositionX(Engine::Transform* t, float value) {
  Vec3 p = t->position();
  p.x = value;
  t->SetPosition(p);
}

void Utils::SetPositionY(Engine::Transform* t, float value) {
  Vec3 p = t->position();
  p.y = value;
  t->SetPosition(p);
}

void Utils::SetPositionZ(Engine::Transform* t, float value) {
  Vec3 p = t->position();
  p.z = value;
  t->SetPosition(p);
}

// Stops the body and turns it to startRotation; its position is not set here, so a caller that
// respawns it must move it too.
void Utils::ResetRigidbody(Engine::Rigidbody* rigidbody, const Engine::Quat& startRotation) {
  if (!rigidbody) return;
  rigidbody->SetVelocity(Vec3(0.0f));
  rigidbody->SetAngularVelocity(Vec3(0.0f));
  rigidbody->SetRotation(startRotation);
  rigidbody->ResetCenterOfMass();
  rigidbody->ResetInertiaTensor();
}

void Utils::ResetRigidbody2D(Engine::Rigidbody* rigidbody2D, float startRotation) {
  if (!rigidbody2D) return;
  rigidbody2D->SetVelocity(Vec3(0.0f));
  rigidbody2D->SetAngularVelocity(Vec3(0.0f));
  rigidbody2D->SetRotation(Engine::Euler(0, 0, startRotation));
}

Vec2 Utils::GetRandomPointOnPlane(const Vec2& point1, const Vec2& point2) {
  const float x = Engine::Random::Range(point1.x, point2.x);
  // The bounds are swapped compared with x, so both ranges ascend when point1 is the upper-left
  // corner and point2 the lower-right.
  const float y = Engine::Random::Range(point2.y, point1.y);
  return {x, y};
}

// Angles are in degrees, counted from the x axis towards y: angle 90 with radius 2 gives (0, 2).
Vec2 Utils::GetRandomVector(float radiusMin, float radiusMax, float minAngle, float maxAngle) {
  const float angle = Engine::Random::Range(minAngle, maxAngle) * Engine::kDeg2Rad;
  const float radius = Engine::Random::Range(radiusMin, radiusMax);
  return Vec2(std::cos(angle), std::sin(angle)) * radius;
}

Engine::Bounds Utils::BoxWorldBounds(const Engine::BoxCollider* collider) {
  Engine::Bounds b;
  if (!collider) return b;
  const Engine::Transform* t = collider->transform();
  b.center = t->TransformPoint(collider->center());
  // The axis-aligned box around the turned, scaled box: each world axis
  // gathers the absolute contributions of the three local half sizes.
  const glm::mat3 m(t->localToWorldMatrix());
  const Vec3 half = collider->size() * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    b.extents[axis] = std::fabs(m[0][axis]) * half.x + std::fabs(m[1][axis]) * half.y + std::fabs(m[2][axis]) * half.z;
  return b;
}

// Draws from the axis-aligned bounds, so for a turned box the point can lie outside the collider
// itself.
Vec3 Utils::GetRandomPositionInRegion(const Engine::BoxCollider* collider) {
  const Engine::Bounds b = BoxWorldBounds(collider);
  const Vec3 lo = b.min(), hi = b.max();
  const float x = Engine::Random::Range(lo.x, hi.x);
  const float y = Engine::Random::Range(lo.y, hi.y);
  const float z = Engine::Random::Range(lo.z, hi.z);
  return {x, y, z};
}

Vec3 Utils::GetRandomPositionInRegion2D(const Engine::BoxCollider* collider) {
  const Engine::Bounds b = BoxWorldBounds(collider);
  const Vec3 lo = b.min(), hi = b.max();
  const float x = Engine::Random::Range(lo.x, hi.x);
  const float y = Engine::Random::Range(lo.y, hi.y);
  return {x, y, 0.0f};
}

namespace {

// Pads to at least two digits, not counting the sign: 5 gives "05", -5 gives "-05" and 123 stays
// "123".
std::string TwoDigits(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, v < 0 ? "-%02" PRId64 : "%02" PRId64, v < 0 ? -v : v);
  return buf;
}

struct Components {
  int64_t hours, minutes, seconds;
};

Components Split(int64_t ms) {
  const int64_t totalSeconds = ms / 1000;  // towards zero, as a duration's components are
  // Each part is the remainder below the next larger unit: 3725000 ms is 3725 s, giving 1, 2 and
  // 5.
  return {(totalSeconds / 3600) % 24, (totalSeconds / 60) % 60, totalSeconds % 60};
}

}  // namespace

// Larger units are dropped, not carried into smaller ones: 3725000 ms as MinutesSeconds gives
// "02:05".
std::string Utils::FormatTime(int64_t timeMS, TimeFormat format) {
  const Components c = Split(timeMS);
  switch (format) {
    case TimeFormat::HoursMinutesSeconds:
      return TwoDigits(c.hours) + ":" + TwoDigits(c.minutes) + ":" + TwoDigits(c.seconds);
    case TimeFormat::MinutesSeconds: return TwoDigits(c.minutes) + ":" + TwoDigits(c.seconds);
    case TimeFormat::Seconds: return TwoDigits(c.seconds);
  }
  return "";
}

std::string Utils::FormatTimeSpanHHMMSS(double seconds) {
  // The cast cuts off fractions of a millisecond and Split cuts to whole seconds, so 59.9 shows as
  // 59, never rounded up.
  return FormatTime(static_cast<int64_t>(seconds * 1000.0), TimeFormat::HoursMinutesSeconds);
}

std::string Utils::FormatTimeSpanMMSS(double seconds) {
  return FormatTime(static_cast<int64_t>(seconds * 1000.0), TimeFormat::MinutesSeconds);
}

std::string Utils::FormatDouble(double myNumber) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", myNumber);
  std::string s = buf;
  // Only a fraction of exactly ".00" goes: 3 gives "3", but 2.5 gives "2.50".
  if (s.size() >= 3 && s.compare(s.size() - 3, 3, ".00") == 0) s.resize(s.size() - 3);
  if (s == "-0") s = "0";  // a tiny negative rounds to zero, which has no sign
  return s;
}

std::string Utils::FormatLongNumber(int64_t number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRId64, number);
  std::string digits = buf;
  std::string sign;
  // The sign comes off before grouping; left in, it would count as a digit and -123 would become
  // "-,123".
  if (!digits.empty() && digits[0] == '-') sign = "-", digits.erase(0, 1);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: 1234567 has 6
    // left at index 1 and 3 at index 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return sign + out;
}

std::string Utils::RemoveWhiteSpace(const std::string& input) {
  std::string out;
  out.reserve(input.size());
  // The cast to unsigned char is required: isspace is undefined for negative values other than
  // EOF, which bytes above 127 can be where char is signed.
  for (char c : input)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

// Solves for the crossing as fractions alpha / d along p1-p2 and beta / d along p3-p4, both of
// which must lie in 0..1. Comparing with d instead of dividing is why its sign picks the test. For
// (0, 0)-(2, 2) and (0, 2)-(2, 0), d is -8 and both numerators are -4: halfway along each.
// Touching ends count.
bool Utils::CheckLineSegmentIntersection(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4) {
  const Vec2 a = p2 - p1, b = p3 - p4, c = p1 - p3;
  const float d = a.y * b.x - a.x * b.y;
  // Parallel segments end here, including ones that overlap on the same line.
  if (d == 0.0f) return false;
  const float alpha = b.y * c.x - b.x * c.y;
  const float beta = a.x * c.y - a.y * c.x;
  if (d > 0) return alpha >= 0 && alpha <= d && beta >= 0 && beta <= d;
  return alpha >= d && alpha <= 0 && beta >= d && beta <= 0;
}

// Puts the segment's points A + t * d into the circle's equation and solves the quadratic for t; a
// root in 0..1 is a crossing of the rim. From (-2, 0) to (2, 0) with radius 1 at the origin, the
// roots are 0.25 and 0.75. A segment wholly inside the circle meets no rim and gives false.
bool Utils::CheckLineCircleIntersection(const Vec2& linePointA, const Vec2& linePointB, const Vec2& circlePos,
                                        float circleRadius) {
  const Vec2 d = linePointB - linePointA;
  const Vec2 f = linePointA - circlePos;
  const float qa = glm::dot(d, d);
  if (qa == 0.0f) return false;  // a point has no crossing to find
  const float qb = 2.0f * glm::dot(f, d);
  const float qc = glm::dot(f, f) - circleRadius * circleRadius;
  float disc = qb * qb - 4.0f * qa * qc;
  if (disc < 0) return false;
  disc = std::sqrt(disc);
  const float t1 = (-qb - disc) / (2.0f * qa);
  const float t2 = (-qb + disc) / (2.0f * qa);
  if (t1 >= 0 && t1 <= 1) return true;
  return t2 >= 0 && t2 <= 1;
}

// True as soon as the rectangles overlap or share an edge; neither has to lie inside the other.
bool Utils::Contains(const Rect& one, const Rect& two) {
  return two.x <= one.x + one.width && one.x <= two.x + two.width && two.y <= one.y + one.height &&
         one.y <= two.y + two.height;
}

// The comparison is strict, so an epsilon of 0 matches nothing, not even equal colors.
bool Utils::CompareColors(const Engine::Color& a, const Engine::Color& b, bool ignoreAlpha, float epsilon) {
  return std::fabs(a.r - b.r) < epsilon && std::fabs(a.g - b.g) < epsilon && std::fabs(a.b - b.b) < epsilon &&
         (ignoreAlpha || std::fabs(a.a - b.a) < epsilon);
}

bool Utils::IsScreenPositionInRectangleBounds(const Vec2& screenPos, const Engine::RectTransform* rect) {
  return rect && rect->WorldFrame().Contains(screenPos);
}

namespace {
void LogCanvasFailure(const Vec3& worldPosition) {
  Engine::Log::Error("failed to convert worldPosition to canvas space. worldPosition: (" +
                     std::to_string(worldPosition.x) + ", " + std::to_string(worldPosition.y) + ", " +
                     std::to_string(worldPosition.z) + ")");
}
}  // namespace

Vec2 Utils::WorldToCanvasSpace(const Vec3& worldPosition) {
  Engine::Camera* camera = Engine::Camera::main();
  if (!camera) {
    LogCanvasFailure(worldPosition);
    return Vec2(0.0f);
  }
  const Vec3 screen = camera->WorldToScreenPoint(worldPosition);
  return {screen.x, screen.y};
}

Vec2 Utils::WorldToCanvasSpace(const Vec3& worldPosition, const Engine::Canvas* canvas) {
  if (!canvas) return WorldToCanvasSpace(worldPosition);
  const Engine::RectFrame frame = canvas->RootFrame();
  Vec2 local(0.0f);
  const Engine::Camera* camera = Engine::Camera::main();
  if (camera && std::fabs(glm::determinant(frame.matrix)) > 1e-12f) {
    const Vec3 screen = camera->WorldToScreenPoint(worldPosition);
    const glm::vec3 inside = glm::inverse(frame.matrix) * glm::vec3(screen.x, screen.y, 1.0f);
    local = Vec2(inside.x, inside.y);
  } else {
    LogCanvasFailure(worldPosition);
  }
  const glm::vec3 back = frame.matrix * glm::vec3(local, 1.0f);
  return {back.x, back.y};
}

Rect Utils::GetRect(const Engine::RectTransform* rect) {
  if (!rect) return {};
  Vec2 corners[4];
  rect->GetWorldCorners(corners);  // bottom-left, bottom-right, top-right, top-left
  Vec2 lo = corners[0], hi = corners[0];
  // Takes the extremes of all four corners, since in a turned rectangle any of them may be the
  // outermost.
  for (const Vec2& c : corners) lo = glm::min(lo, c), hi = glm::max(hi, c);
  // Flips y to count from the top of the screen: with a height of 1080 and a top edge at 1000, y
  // is 80.
  return {lo.x, static_cast<float>(Engine::Screen::height()) - hi.y, hi.x - lo.x, hi.y - lo.y};
}

// Appends to objs without clearing it, depth first: a match comes before those beneath it, and a
// child's whole branch before the next child. The parent itself is not tested.
void Utils::FindChildrenByTag(std::vector<Engine::GameObject*>& objs, const Engine::Transform* parent,
                              const std::string& tag, bool findDisabled) {
  if (!parent) return;
  for (Engine::Transform* child : parent->children()) {
    Engine::GameObject* go = child->gameObject();
    if (go->CompareTag(tag) && (findDisabled || go->activeInHierarchy())) objs.push_back(go);
    FindChildrenByTag(objs, child, tag, findDisabled);  // inactive branches are searched too
  }
}

Engine::GameObject* Utils::FindObjectWithTagWithinChildren(const Engine::GameObject* root, const std::string& tag,
                                                           bool findDisabled) {
  if (!root) return nullptr;
  std::vector<Engine::GameObject*> found;
  FindChildrenByTag(found, root->transform(), tag, findDisabled);
  // First in walk order, so a deep match under the first child beats a direct second child. The
  // whole tree is walked even so.
  return found.empty() ? nullptr : found.front();
}

std::vector<Engine::GameObject*> Utils::FindObjectsWithTagWithinChildren(const Engine::GameObject* root,
                                                                         const std::string& tag, bool findDisabled) {
  std::vector<Engine::GameObject*> found;
  if (root) FindChildrenByTag(found, root->transform(), tag, findDisabled);
  return found;
}

}  // namespace Toolbox
