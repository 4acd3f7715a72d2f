// The object pools: what callers of RixPool rely on, and PoolMono's rules.
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/ObjectPool.h"
#include "common/PoolMono.h"
#include "common/RixPool.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

using namespace SimplePool;
using Engine::GameObject;
using Engine::TemplateRef;

namespace {

// Registers two templates that differ in what a pool could get wrong: the cube is active and has a
// position of its own, the hidden one is inactive. A copy's state and pose then tell whether it
// came from the queue or straight from its template.
class PoolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Assets::AddTemplate("PoolCube", R"({"name": "Cube", "position": [1, 2, 3]})");
    Engine::Assets::AddTemplate("PoolHidden", R"({"name": "Hidden", "active": false})");
    cube = TemplateRef(Engine::Assets::GetTemplate("PoolCube"));
    hidden = TemplateRef(Engine::Assets::GetTemplate("PoolHidden"));
  }
  // Builds a pool with `warm` cubes queued in advance and no hidden copies, so the first request
  // for a hidden one finds its queue empty. The ASSERT only leaves this helper, not the test that
  // called it.
  void LoadPool(int warm) {
    ctx.Load(R"({"objects": [{"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [
      {"template": "PoolCube", "initPoolSize": )" +
             std::to_string(warm) + R"(},
      {"template": "PoolHidden", "initPoolSize": 0}]}]}]})");
    pool = RixPool::Instance();
    ASSERT_NE(pool, nullptr);
  }
  TestKit::GameTestContext ctx;
  TemplateRef cube, hidden;
  RixPool* pool = nullptr;
};

TEST_F(PoolsTest, QueuedCopiesComeBackInactiveUnderThePoolFreshOnesAsTheirTemplate) {
  LoadPool(2);
  EXPECT_EQ(pool->IdleCount(cube), 2u);
  // First of the two warm copies. It is handed out as it lay in the queue: still inactive and
  // still a child of the pool.
  GameObject* a = RixPool::GetObject(cube);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), pool->transform());
  EXPECT_EQ(a->transform()->position(), Engine::Vec3(1, 2, 3));  // warm-up keeps the template's pose

  // An empty queue instantiates at the scene root in the template's state.
  GameObject* h = RixPool::GetObject(hidden);
  EXPECT_EQ(h->transform()->parent(), nullptr);
  EXPECT_FALSE(h->activeSelf());
  // Takes the second warm copy, so the next request finds the cube queue empty and has to
  // instantiate.
  RixPool::GetObject(cube);
  GameObject* fresh = RixPool::GetObject(cube);
  EXPECT_TRUE(fresh->activeSelf());
  EXPECT_EQ(fresh->transform()->parent(), nullptr);

  // Returned copies queue up first-in, first-out and are reused.
  RixPool::ReturnObject(fresh);
  EXPECT_FALSE(fresh->activeSelf());
  EXPECT_EQ(fresh->transform()->parent(), pool->transform());
  // Only the returned copy is queued now, as both warm ones are still out. The next request must
  // therefore give back this very object.
  EXPECT_EQ(pool->IdleCount(cube), 1u);
  GameObject* parent = ctx.scene().CreateObject("Parent");
  // This overload also sets position, rotation and parent. The parent stands at the origin, so the
  // world position equals the one passed in.
  GameObject* placed = RixPool::GetObject(cube, {5, 0, 7}, Engine::Quat(1, 0, 0, 0), parent->transform());
  EXPECT_EQ(placed, fresh);
  EXPECT_FALSE(placed->activeSelf());  // the caller activates
  EXPECT_EQ(placed->transform()->parent(), parent->transform());
  EXPECT_EQ(placed->transform()->position(), Engine::Vec3(5, 0, 7));
}

TEST_F(PoolsTest, ForeignObjectsAreDestroyedAndNoPoolFallsBack) {
  LoadPool(0);
  GameObject* stranger = ctx.scene().CreateObject("Stranger");
  // The Ref can be asked whether its object still lives; the raw pointer must not be used after
  // the step.
  Engine::Ref<GameObject> ref(stranger);
  // This object was never handed out by the pool, so it is destroyed instead of joining a queue.
  RixPool::ReturnObject(stranger);
  ctx.Step();
  EXPECT_FALSE(ref.IsAlive());

  // A second pool reports itself and stays unregistered.
  Engine::LogCapture log;
  ctx.Load(R"({"objects": [{"name": "Pool2", "components": [{"type": "RixPool"}]}]})");
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                           "[SimplePool::RixPool] 'Pool2' trying to instantiate a second instance of singleton class "
                           "previously created in 'Pool'"));
  EXPECT_EQ(RixPool::Instance(), pool);

  // With the pool gone, taking instantiates and returning destroys.
  ctx.scene().DestroyImmediate(ctx.scene().Find("Pool"));
  EXPECT_FALSE(RixPool::IsInstantiated());
  GameObject* loose = RixPool::GetObject(cube);
  EXPECT_TRUE(loose->activeSelf());
  Engine::Ref<GameObject> looseRef(loose);
  RixPool::ReturnObject(loose);
  ctx.Step();
  EXPECT_FALSE(looseRef.IsAlive());
}

// An empty component: PoolMono needs a component type to hand out, and registering it lets the
// template's JSON name it.
class Marker : public Engine::Component {};
CD_REGISTER_COMPONENT(Marker);

TEST_F(PoolsTest, PoolMonoHandsOutTheEarliestFreeElement) {
  Engine::Assets::AddTemplate("PoolMarker", R"({"name": "M", "components": [{"type": "Marker"}]})");
  TemplateRef marker(Engine::Assets::GetTemplate("PoolMarker"));
  // With no elements and autoExpand left alone, a request must throw rather than return null.
  PoolMono<Marker> empty(marker, 0);
  try {
    empty.GetFreeElement();
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // rfind from position 0 tests that the message begins with this text; the type name after it
    // is left open.
    EXPECT_EQ(std::string(e.what()).rfind("There is no free elements in pool of type ", 0), 0u);
  }

  PoolMono<Marker> pool(marker, 3);
  Marker* a = pool.GetFreeElement();
  Marker* b = pool.GetFreeElement();
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->gameObject()->activeSelf());
  // Switching an element off is all it takes to free it; there is no return call.
  a->gameObject()->SetActive(false);
  b->gameObject()->SetActive(false);
  EXPECT_EQ(pool.GetFreeElement(), a);  // earliest in creation order
  // After the check above, a is in use again while b and the third element are free. Two requests
  // use those up, and the next one has to grow the pool from 3 to 4.
  pool.autoExpand = true;
  pool.GetFreeElement();  // b
  pool.GetFreeElement();  // the third
  Marker* grown = pool.GetFreeElement();
  EXPECT_EQ(pool.size(), 4u);
  EXPECT_TRUE(grown->gameObject()->activeSelf());
}

TEST_F(PoolsTest, ObjectPoolQueuesByName) {
  ctx.Load(R"({"objects": [{"name": "Named", "components": [{"type": "ObjectPool",
    "_templateDatas": [{"name": "cube", "template": "PoolCube"}]}]}]})");
  auto* named = ctx.scene().Find("Named")->GetComponent<ObjectPool>();
  GameObject* a = named->GetObject("cube");
  named->ReturnObject("cube", a);
  EXPECT_TRUE(a->activeSelf());  // no deactivation
  // The returned copy comes back first; with the queue empty again, the next request makes another
  // object.
  EXPECT_EQ(named->GetObject("cube"), a);
  EXPECT_NE(named->GetObject("cube"), a);
}

}  // namespace
