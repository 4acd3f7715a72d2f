// Camera projection: world to screen and back, rays, orthographic extents,
// and which camera is the main one.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"

using namespace Engine;

namespace {

// Loads scenes with cameras from JSON, projects world points to the screen, and compares the
// results with known edges or takes them back to the world. Screen x and y are pixels from the
// bottom left, and z is the distance in front of the camera, which the way back needs. Comparisons
// go component by component with a tolerance, because projecting and unprojecting in floats is not
// exact.
void ExpectNear(const Vec3& a, const Vec3& b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

class ProjectionTest : public ::testing::Test {
 protected:
  TestKit::TestContext ctx;
  // The json argument is spliced in after the tag, so it holds the rest of the object's fields
  // without the closing brace. The scene owns the returned camera, so the pointer must not be used
  // after DestroyAll.
  Camera* MakeCamera(const std::string& json) {
    ctx.Load(R"({"objects": [{"name": "Cam", "tag": "MainCamera", )" + json + "}]}");
    return ctx.scene().Find("Cam")->GetComponent<Camera>();
  }
};

TEST_F(ProjectionTest, ScreenPointsRoundTripForBothProjections) {
  struct Case {
    const char* what;
    const char* json;
  } cases[] = {
      {"perspective at origin", R"("components": [{"type": "Camera"}])"},
      {"perspective tilted down the track",
       R"("position": [1, 9, -6], "rotation": [35, 10, 0], "components": [{"type": "Camera", "fieldOfView": 50}])"},
      {"orthographic rolled",
       R"("position": [0, 5, -5], "rotation": [20, 0, 15], "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 7}])"},
  };
  const Vec3 points[] = {{0, 0, 10}, {2, -1, 6}, {-3, 4, 20}, {0.5f, 0.2f, 3}};
  for (const Case& c : cases) {
    Camera* cam = MakeCamera(c.json);
    for (const Vec3& p : points) {
      Vec3 s = cam->WorldToScreenPoint(p);
      ASSERT_GT(s.z, 0) << c.what;
      // The tolerance grows with depth, as float error does: a point 20 units away may be off by
      // 0.02, while one nearer than a unit keeps 0.001.
      ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f * std::max(1.0f, s.z), c.what);
      // The ray through the point's pixel passes through the point.
      Ray r = cam->ScreenPointToRay(Vec2(s));
      Vec3 toP = p - r.origin;
      // The dot product is the distance along the ray to the spot nearest the point. This holds
      // only if the direction has unit length, so a direction that is not normalised fails here
      // too.
      ExpectNear(r.origin + r.direction * glm::dot(toP, r.direction), p, 2e-3f * std::max(1.0f, s.z), c.what);
    }
    // Every case names its object "Cam", so the old one goes before the next load and Find cannot
    // return it.
    ctx.scene().DestroyAll(true);
  }
}

TEST_F(ProjectionTest, ScreenAxesFollowTheWorldsHandedness) {
  // Looking down +z: +x is to the right of the screen, +y up, origin bottom left.
  Camera* cam = MakeCamera(R"("components": [{"type": "Camera", "fieldOfView": 90}])");
  Vec3 centre = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, Screen::width() * 0.5f, 1e-3f);
  EXPECT_NEAR(centre.y, Screen::height() * 0.5f, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, centre.x);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 10}).y, centre.y);
  // A 90 degree vertical view: y = z lands on the top edge.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 10, 10}).y, static_cast<float>(Screen::height()), 1e-2f);
  Ray r = cam->ScreenPointToRay({Screen::width() * 0.5f, Screen::height() * 0.5f});
  ExpectNear(r.direction, {0, 0, 1}, 1e-5f, "centre ray");
}

TEST_F(ProjectionTest, OrthographicSizeIsHalfTheHeightAndAspectSetsTheWidth) {
  Camera* cam = MakeCamera(R"("components": [{"type": "Camera", "orthographic": true, "orthographicSize": 5}])");
  float halfWidth = 5 * Screen::aspect();
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 10}).y, static_cast<float>(Screen::height()), 1e-2f);
  // At size 5 the view reaches 5 units up and 5 * aspect to the right, so this point sits on the
  // right edge, even at depth 40.
  EXPECT_NEAR(cam->WorldToScreenPoint({halfWidth, 0, 40}).x, static_cast<float>(Screen::width()), 1e-2f);
  // Depth does not change where an orthographic point lands.
  EXPECT_NEAR(cam->WorldToScreenPoint({1, 1, 3}).x, cam->WorldToScreenPoint({1, 1, 30}).x, 1e-3f);
  // An aspect of 1 replaces the screen's, so the half width becomes 5 and x = 5 maps to the right
  // edge although the pixel width is unchanged.
  cam->SetAspect(1);
  EXPECT_NEAR(cam->WorldToScreenPoint({5, 0, 10}).x, static_cast<float>(Screen::width()), 1e-2f);
}

TEST_F(ProjectionTest, MainPrefersTheTaggedCamera) {
  ctx.Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Camera", "depth": 5}]},
    {"name": "B", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
  // The tag has to win even though the untagged camera has the depth of 5 and comes first in the
  // scene.
  EXPECT_EQ(Camera::main(), ctx.scene().Find("B")->GetComponent<Camera>());
  ctx.scene().Find("B")->SetActive(false);
  EXPECT_EQ(Camera::main(), ctx.scene().Find("A")->GetComponent<Camera>());
  ctx.scene().Find("A")->SetActive(false);
  // With no active camera left the result is null, so callers have to check it.
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
