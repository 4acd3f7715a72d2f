// The remembered component casts give what dynamic_cast gives: through
// bases, across to side interfaces, with the Component part not at the
// start of the object, and when more types are asked for than the table
// has slots.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestContext.h"
#include "engine/Scene.h"

using namespace Engine;

namespace {

struct Hittable {
  virtual ~Hittable() = default;
  int hits = 0;
};
struct Padding {
  virtual ~Padding() = default;
  double filler[3] = {};
};

class Base : public Component {};
class Derived : public Base {};
// The Component part sits after another base: a cast must move the pointer.
class Shifted : public Padding, public Derived, public Hittable {};
class Sideways : public Component, public Hittable {};

template <int N> class Many : public Component {};

template <int... N> std::vector<Component*> AddMany(GameObject* go, std::integer_sequence<int, N...>) {
  return {go->AddComponent<Many<N>>()...};
}
template <int... N> std::vector<Component*> FindMany(GameObject* go, std::integer_sequence<int, N...>) {
  return {go->GetComponent<Many<N>>()...};
}

TEST(ComponentCastTest, FindsWhatTheRuntimeCastFinds) {
  TestKit::TestContext ctx{0.02f};
  Scene& scene = ctx.scene();
  GameObject* a = scene.CreateObject("a");
  GameObject* b = scene.CreateObject("b");
  auto* shifted = a->AddComponent<Shifted>();
  auto* sideways = b->AddComponent<Sideways>();
  ASSERT_NE(static_cast<void*>(static_cast<Component*>(shifted)), static_cast<void*>(shifted));

  for (int round = 0; round < 3; ++round) {  // first asks fill the table, later ones read it
    EXPECT_EQ(a->GetComponent<Shifted>(), shifted);
    EXPECT_EQ(a->GetComponent<Derived>(), static_cast<Derived*>(shifted));
    EXPECT_EQ(a->GetComponent<Base>(), static_cast<Base*>(shifted));
    EXPECT_EQ(a->GetComponent<Hittable>(), static_cast<Hittable*>(shifted));
    EXPECT_EQ(a->GetComponent<Padding>(), static_cast<Padding*>(shifted));
    EXPECT_EQ(a->GetComponent<Sideways>(), nullptr);
    EXPECT_EQ(b->GetComponent<Hittable>(), static_cast<Hittable*>(sideways));
    EXPECT_EQ(b->GetComponent<Base>(), nullptr);
    EXPECT_EQ(b->GetComponent<const Sideways>(), sideways);
  }
  std::vector<Hittable*> hittable;
  scene.FindObjectsOfType<Hittable>(hittable, true);
  EXPECT_EQ(hittable, (std::vector<Hittable*>{shifted, sideways}));

  // More dynamic types than slots: clashes fall back to the real cast.
  GameObject* crowd = scene.CreateObject("crowd");
  const std::vector<Component*> added = AddMany(crowd, std::make_integer_sequence<int, 80>());
  for (int round = 0; round < 2; ++round) EXPECT_EQ(FindMany(crowd, std::make_integer_sequence<int, 80>()), added);
  EXPECT_EQ(crowd->GetComponent<Hittable>(), nullptr);
  EXPECT_EQ(a->GetComponent<Hittable>(), static_cast<Hittable*>(shifted));
}

}  // namespace
