// Component lifecycle order, activation, handles and deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestContext.h"
#include "engine/Scene.h"
#include "engine/Time.h"

using namespace Engine;

namespace {

// Pins down the order in which components are woken, started, updated, disabled and destroyed.
// Recorder components append a line to this shared log from each callback, and the tests compare
// the log with the expected sequence. Other small components destroy, create, activate or move
// objects from inside a callback, to check that the walk in progress copes. Each Step runs one
// frame of 0.02 s. The log is global, so it is emptied before each test, and often again after the
// setup part of one.
std::vector<std::string> g_log;

class Recorder : public Component {
 public:
  Recorder() = default;
  // Awake and OnEnable run inside AddComponent on an active object, so a name has to come through
  // the constructor to appear in those two lines. One assigned afterwards shows only from Start
  // on.
  explicit Recorder(std::string name) : id(std::move(name)) {}
  std::string id = "r";
  void Awake() override { g_log.push_back(id + ".Awake"); }
  void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
  void Start() override { g_log.push_back(id + ".Start"); }
  void Update() override { g_log.push_back(id + ".Update"); }
  void FixedUpdate() override { g_log.push_back(id + ".FixedUpdate"); }
  void LateUpdate() override { g_log.push_back(id + ".LateUpdate"); }
  void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

// Destroys another object (or itself) during Update.
class Destroyer : public Component {
 public:
  // A handle rather than a pointer, so Get gives null if the object has already gone.
  Ref<GameObject> victim;
  bool immediate = false;
  void Update() override {
    if (GameObject* v = victim.Get()) {
      // DestroyImmediate removes the object in the middle of the walk, while Destroy leaves it
      // alive until the end of the frame.
      if (immediate) v->scene()->DestroyImmediate(v);
      else Destroy(v);
      // Forgetting the victim makes this act once, however many frames follow.
      victim.Reset();
    }
  }
};

// Creates a new recorder during Update.
class Spawner : public Component {
 public:
  bool done = false;
  void Update() override {
    // Update runs every frame, but the tests expect a single spawned object.
    if (done) return;
    done = true;
    GameObject* g = gameObject()->scene()->CreateObject("spawned");
    g->AddComponent<Recorder>("s");
  }
};

// Switches another object on (with its subtree) when enabled.
class Activator : public Component {
 public:
  Ref<GameObject> target;
  void OnEnable() override {
    // Logged before the switch, so this line stands ahead of whatever the target's subtree logs.
    g_log.push_back("activator.OnEnable");
    if (GameObject* t = target.Get()) t->SetActive(true);
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  // Also drops lines that an earlier test's context may have logged while it was torn down.
  void SetUp() override { g_log.clear(); }
  TestKit::TestContext ctx{0.02f};
  Scene& scene() { return ctx.scene(); }
};

// Returns the matching lines in their logged order. Callers pass the dot as well, as in "b.", so
// that only the component with exactly that id matches.
std::vector<std::string> Filter(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : g_log)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace

TEST_F(LifecycleTest, OrderOfTheFirstFrames) {
  GameObject* go = scene().CreateObject("a");
  go->AddComponent<Recorder>();
  // Both calls have already happened when AddComponent returns; Start waits for the first frame.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  g_log.clear();
  ctx.Step();  // 0.02 s: exactly one fixed step
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveWakesOnFirstActivation) {
  GameObject* go = scene().CreateObject("a");
  // Has to come before AddComponent, which would otherwise wake the component at once.
  go->SetActive(false);
  go->AddComponent<Recorder>();
  ctx.Step(2);
  EXPECT_TRUE(g_log.empty());
  go->SetActive(true);
  // Waking happens inside SetActive itself, with no frame in between.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  // Switched off and on before any frame has run on it, so Start is still to come and must follow
  // the second OnEnable.
  go->SetActive(false);
  go->SetActive(true);
  ctx.Step();
  // Awake and Start once; enable and disable follow each switch.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable", "r.Start",
                                             "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, EnableFollowsActiveInHierarchy) {
  GameObject* parent = scene().CreateObject("p");
  GameObject* child = scene().CreateObject("c", parent->transform());
  auto* r = child->AddComponent<Recorder>();
  // Drops the Awake and OnEnable from AddComponent; from here on only the switches count.
  g_log.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(r->isActiveAndEnabled());
  // The component is already inactive through its parent, so disabling it logs no second
  // OnDisable.
  r->SetEnabled(false);
  parent->SetActive(true);  // component disabled: no OnEnable
  // The parent is active again by now, so this switch alone brings the single OnEnable.
  r->SetEnabled(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));

  // Re-parenting under an inactive parent disables too.
  GameObject* off = scene().CreateObject("off");
  off->SetActive(false);
  g_log.clear();
  // The child's own active flag is still on; the new parent's state is what disables it, during
  // the call.
  child->transform()->SetParent(off->transform());
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnDisable"}));
}

// An OnEnable that switches other objects on runs a walk inside the walk;
// the outer one still reaches every object after it, the inner one all of
// its own.
TEST_F(LifecycleTest, ActivationNestedInOnEnableFinishesBothWalks) {
  GameObject* other = scene().CreateObject("other");
  other->SetActive(false);
  // The parent is already off, so adding these recorders wakes none of them.
  for (const char* id : {"o1", "o2", "o3"}) scene().CreateObject(id, other->transform())->AddComponent<Recorder>(id);
  GameObject* root = scene().CreateObject("root");
  root->SetActive(false);
  GameObject* first = scene().CreateObject("first", root->transform());
  first->AddComponent<Activator>()->target = other;
  for (const char* id : {"a", "b", "c"}) scene().CreateObject(id, root->transform())->AddComponent<Recorder>(id);
  g_log.clear();
  // The children are walked in creation order: "first" switches the other tree on, o1 to o3 wake
  // inside that call, and only then does the outer walk go on to a, b and c.
  root->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"activator.OnEnable", "o1.Awake", "o1.OnEnable", "o2.Awake", "o2.OnEnable",
                                             "o3.Awake", "o3.OnEnable", "a.Awake", "a.OnEnable", "b.Awake",
                                             "b.OnEnable", "c.Awake", "c.OnEnable"}));
  g_log.clear();
  // Activator does nothing when disabled, so the other tree stays on and needs its own switch
  // below.
  root->SetActive(false);
  other->SetActive(false);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.OnDisable", "b.OnDisable", "c.OnDisable", "o1.OnDisable",
                                             "o2.OnDisable", "o3.OnDisable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesGoNull) {
  GameObject* a = scene().CreateObject("a");
  GameObject* b = scene().CreateObject("b");
  // The id is set after AddComponent has returned, so the first two lines are logged as "r." and
  // the "b." filter starts at Start.
  b->AddComponent<Recorder>()->id = "b";
  auto* d = a->AddComponent<Destroyer>();
  d->victim = b;
  Ref<GameObject> handle(b);
  // A handle to the component, to show that it goes null along with its object.
  Ref<Recorder> recorder(b->GetComponent<Recorder>());
  ctx.Step();  // b updates, then is destroyed at the end of the frame
  EXPECT_FALSE(handle);
  EXPECT_FALSE(recorder);
  auto bLog = Filter("b.");
  // Guards the index below: with fewer than two lines, size() - 2 would wrap around.
  ASSERT_GE(bLog.size(), 2u);
  EXPECT_EQ(bLog[bLog.size() - 2], "b.OnDisable");
  EXPECT_EQ(bLog.back(), "b.OnDestroy");
  size_t before = g_log.size();
  ctx.Step();
  EXPECT_EQ(g_log.size(), before);  // nothing of b runs again
}

// Creation order matters here: a must come before b, so that the destroyer updates before the
// recorder it removes.
TEST_F(LifecycleTest, DestroyDuringTheWalkSkipsTheVictimSafely) {
  // The destroyer runs first and removes the recorder's object at once;
  // the walk must skip it and carry on.
  GameObject* a = scene().CreateObject("a");
  auto* d = a->AddComponent<Destroyer>();
  d->immediate = true;
  GameObject* b = scene().CreateObject("b");
  b->AddComponent<Recorder>()->id = "b";
  GameObject* c = scene().CreateObject("c");
  c->AddComponent<Recorder>()->id = "c";
  d->victim = b;
  ctx.Step();
  ctx.Step();
  // The victim went in the first frame before its turn, so it has no Update at all, while c, which
  // comes after it in the walk, gets one in each of the two frames.
  EXPECT_TRUE(Filter("b.Update").empty());
  EXPECT_EQ(Filter("c.Update").size(), 2u);
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
  scene().CreateObject("spawner")->AddComponent<Spawner>();
  ctx.Step();
  // Only the calls made by AddComponent itself appear. The new object gets no Start in the frame
  // that made it, and not even that frame's LateUpdate.
  EXPECT_EQ(Filter("s."), (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
  ctx.Step();
  EXPECT_EQ(Filter("s."), (std::vector<std::string>{"s.Awake", "s.OnEnable", "s.Start", "s.FixedUpdate", "s.Update",
                                                    "s.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingTheParentTakesTheChildren) {
  GameObject* p = scene().CreateObject("p");
  GameObject* c = scene().CreateObject("c", p->transform());
  c->AddComponent<Recorder>();
  Ref<GameObject> child(c);
  scene().Destroy(p);
  EXPECT_TRUE(child);  // still there until the end of the frame
  ctx.Step();
  EXPECT_FALSE(child);
  // The child goes with its parent and must be told so exactly once.
  EXPECT_EQ(Filter("r.OnDestroy").size(), 1u);
}

// Moves one child out of its dying tree from OnDestroy (a pool taking its
// copies back before their level goes).
class Rescuer : public Component {
 public:
  Ref<GameObject> keep;
  Ref<Transform> to;
  // Runs while the tree is being destroyed. The object is switched off first and then moved, so it
  // arrives on the new parent inactive.
  void OnDestroy() override {
    // Does nothing if the object to keep was never set or is already gone.
    if (GameObject* k = keep.Get()) {
      k->SetActive(false);
      k->transform()->SetParent(to.Get());
    }
  }
};

TEST_F(LifecycleTest, AChildMovedOutOfADyingTreeSurvivesAndCanDieLater) {
  GameObject* shelf = scene().CreateObject("shelf");
  GameObject* p = scene().CreateObject("p");
  GameObject* kept = scene().CreateObject("kept", p->transform());
  kept->AddComponent<Recorder>("k");
  // A grandchild, to show that a rescue covers the whole subtree and not just the object that is
  // moved.
  GameObject* inner = scene().CreateObject("inner", kept->transform());
  inner->AddComponent<Recorder>("i");
  GameObject* lost = scene().CreateObject("lost", p->transform());
  lost->AddComponent<Recorder>("l");
  // Sits on the root of the dying tree, so its OnDestroy has to run while the child can still be
  // moved out.
  auto* rescuer = p->AddComponent<Rescuer>();
  rescuer->keep = kept;
  rescuer->to = shelf->transform();
  Ref<GameObject> keptRef(kept), innerRef(inner), lostRef(lost);
  scene().Destroy(p);
  ctx.Step();
  EXPECT_FALSE(lostRef);
  ASSERT_TRUE(keptRef);
  ASSERT_TRUE(innerRef);
  EXPECT_EQ(kept->transform()->parent(), shelf->transform());
  EXPECT_FALSE(kept->IsBeingDestroyed());
  // The grandchild was never moved by name, yet it must not count as dying either.
  EXPECT_FALSE(inner->IsBeingDestroyed());
  EXPECT_FALSE(kept->activeInHierarchy());
  EXPECT_EQ(Filter("k.OnDestroy").size(), 0u);  // switched off, not destroyed
  EXPECT_EQ(Filter("i.OnDestroy").size(), 0u);
  EXPECT_EQ(Filter("l.OnDestroy").size(), 1u);

  // Alive in every way: it wakes again, and dies once when its time comes.
  kept->SetActive(true);
  EXPECT_TRUE(inner->activeInHierarchy());
  // The first came from AddComponent, the second from this activation, which reaches the
  // grandchild through its parent.
  EXPECT_EQ(Filter("i.OnEnable").size(), 2u);
  scene().Destroy(kept);
  ctx.Step();
  EXPECT_FALSE(innerRef);
  // Exactly one across both destructions: none when the old parent died, one now.
  EXPECT_EQ(Filter("k.OnDestroy").size(), 1u);
  EXPECT_EQ(Filter("i.OnDestroy").size(), 1u);
}

TEST_F(LifecycleTest, InstanceIdsAreUniqueAndHandlesCompare) {
  GameObject* a = scene().CreateObject("a");
  GameObject* b = scene().CreateObject("b");
  EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
  // Objects and transforms draw on the same ids, so a transform's differs from that of its own
  // object.
  EXPECT_NE(a->transform()->GetInstanceID(), a->GetInstanceID());
  Ref<GameObject> ra(a), rb(b);
  EXPECT_FALSE(ra == rb);
  Ref<GameObject> empty;
  EXPECT_FALSE(empty);
  EXPECT_FALSE(empty.IsAssigned());
  scene().DestroyImmediate(a);
  // Tells a handle whose object has died from one never set: this one is still assigned and yet
  // equals null, while the empty one above is not assigned.
  EXPECT_TRUE(ra.IsAssigned());
  EXPECT_TRUE(ra == nullptr);
}

TEST_F(LifecycleTest, TransformsKeepOrResetTheWorldPose) {
  GameObject* p = scene().CreateObject("p");
  p->transform()->SetPosition({10, 0, 0});
  p->transform()->SetRotation(Euler(0, 90, 0));
  GameObject* c = scene().CreateObject("c");
  c->transform()->SetPosition({10, 0, 5});
  // Passing true keeps the world pose, so the local values are worked out anew: the world offset
  // (0, 0, 5) from the parent becomes (-5, 0, 0) in its turned axes.
  c->transform()->SetParent(p->transform(), true);
  EXPECT_NEAR(glm::distance(c->transform()->position(), Vec3(10, 0, 5)), 0.0f, 1e-4f);
  // Rotated parent: +z of the world is -x of the parent.
  EXPECT_NEAR(glm::distance(c->transform()->localPosition(), Vec3(-5, 0, 0)), 0.0f, 1e-4f);
  GameObject* d = scene().CreateObject("d");
  d->transform()->SetLocalPosition({0, 0, 1});
  d->transform()->SetParent(p->transform(), false);  // keeps its local values
  // The parent's quarter turn takes local +z to world +x, so (0, 0, 1) lands at 10 + 1 = 11 on x.
  EXPECT_NEAR(glm::distance(d->transform()->position(), Vec3(11, 0, 0)), 0.0f, 1e-4f);
  EXPECT_EQ(p->FindChild("d"), d);
  EXPECT_EQ(d->Path(), "p/d");
}
