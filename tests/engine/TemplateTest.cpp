// Templates, scenes and configuration assets from designer data, and the
// errors that bad data gives.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/EventList.h"
#include "engine/LayerMask.h"
#include "engine/Reflection.h"
#include "engine/Template.h"

using namespace Engine;

namespace tmpl {

enum class Mood { Calm = 0, Angry = 1, Furious = 2 };
// The unnamed parameter only selects the overload for this enum. The table is built on the first
// call and lives until the program ends, so the returned reference stays valid. Its names and
// numbers must be kept in step with the enumerators, and the BadEnum case expects the names listed
// in this order.
const EnumInfo& DescribeEnum(Mood) {
  static const EnumInfo info = MakeEnumInfo("Mood", {{"Calm", 0}, {"Angry", 1}, {"Furious", 2}});
  return info;
}

// A record nested inside an asset. Tuning.json gives only its Position, so TransitionTime shows
// whether an omitted member keeps its initializer.
struct Placement {
  Vec3 Position{0.0f};
  float TransitionTime = 1;
  static void Reflect(ClassBuilder<Placement>& b) {
    b.Field("Position", &Placement::Position).Field("TransitionTime", &Placement::TransitionTime);
  }
};

// The initializers are the values a file leaves in place when it omits a key. Tuning.json sets
// Lives to 5, which differs from the default 3, so a test can tell a loaded value from an
// untouched one.
class TuningAsset : public ConfigAsset {
 public:
  int Lives = 3;
  std::string Title = "x";
  Placement Camera;
  std::vector<float> Speeds;
  static void Reflect(ClassBuilder<TuningAsset>& b) {
    b.Field("Lives", &TuningAsset::Lives)
        .Field("Title", &TuningAsset::Title)
        .Field("Camera", &TuningAsset::Camera)
        .Field("Speeds", &TuningAsset::Speeds);
  }
};
// The data files name this class in their "type" key.
CD_REGISTER_ASSET(TuningAsset);

// The target of the bound calls. Only the two methods are reflected, so designer data can call
// them but cannot set clicks or lastArg, and a change in either comes from an invoked call.
class Counter : public Component {
 public:
  int clicks = 0;
  int lastArg = 0;
  void Click() { ++clicks; }
  void Add(int n) { lastArg = n; }
  static void Reflect(ClassBuilder<Counter>& b) { b.Method("Click", &Counter::Click).Method("Add", &Counter::Add); }
};
CD_REGISTER_COMPONENT(Counter);

// Holds one field of each kind that designer data can fill: plain values, an enum, a colour,
// references to objects and components, a list, a template, an asset, an event list and a layer
// mask. Most of the bad data cases aim at one of these fields.
class Wiring : public Component {
 public:
  float speed = 1;
  bool flag = false;
  Mood mood = Mood::Calm;
  Color tint;
  Ref<Transform> start;
  Ref<Counter> counter;
  Ref<GameObject> self;
  Ref<Transform> aim;  // may be empty
  std::vector<Ref<Transform>> points;
  TemplateRef spawn;
  TuningAsset* tuning = nullptr;
  EventList onPress;
  LayerMask mask;
  // The strings are the JSON keys, and the error messages repeat them after the class name, as in
  // "Wiring.speed", so renaming one means changing the test data and the expected texts. Only aim
  // carries kMayBeEmpty; null or "" in any other reference is an error.
  static void Reflect(ClassBuilder<Wiring>& b) {
    b.Field("speed", &Wiring::speed)
        .Field("flag", &Wiring::flag)
        .Field("mood", &Wiring::mood)
        .Field("tint", &Wiring::tint)
        .Field("start", &Wiring::start)
        .Field("counter", &Wiring::counter)
        .Field("self", &Wiring::self)
        .Field("aim", &Wiring::aim, kMayBeEmpty)
        .Field("points", &Wiring::points)
        .Field("spawn", &Wiring::spawn)
        .Field("tuning", &Wiring::tuning)
        .Field("onPress", &Wiring::onPress)
        .Field("mask", &Wiring::mask);
  }
};
CD_REGISTER_COMPONENT(Wiring);

// Checks inheritance in the data: through Base<Wiring>, a "Derived" entry accepts speed and start
// beside its own extra.
class Derived : public Wiring {
 public:
  int extra = 0;
  static void Reflect(ClassBuilder<Derived>& b) { b.Base<Wiring>().Field("extra", &Derived::extra); }
};
CD_REGISTER_COMPONENT(Derived);

}  // namespace tmpl

using namespace tmpl;

namespace {

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder made for this test is the only root, so names such as "Ship" and "Tuning" resolve
    // to the files written below.
    Assets::SetRoots({dir});
    // Title and Camera.TransitionTime are left out on purpose, so their defaults must survive the
    // load.
    TestKit::WriteFile(
        dir + "/config/Tuning.json",
        R"({"type": "TuningAsset", "Lives": 5, "Camera": {"Position": [0, 9, -6]}, "Speeds": [3, 4.5]})");
    TestKit::WriteFile(dir + "/templates/Bullet.json", R"({"name": "Bullet", "tag": "Bullet"})");
    // The paths in the Wiring entry start at the object that holds the component: "." is Ship
    // itself and "Body/Start" is its grandchild. Both calls in onPress target the Counter on the
    // same object, one without an argument and one with 7.
    TestKit::WriteFile(dir + "/templates/Ship.json", R"({
      "name": "Ship", "layer": "Default",
      "components": [ { "type": "Counter" },
        { "type": "Wiring", "speed": 2.5, "flag": true, "mood": "Angry", "tint": "#FF8000",
          "start": "Body/Start", "counter": ".", "self": ".", "points": ["Body", "Body/Start"],
          "spawn": "Bullet", "tuning": "Tuning", "mask": ["Default"],
          "onPress": [ { "target": ".", "component": "Counter", "method": "Click" },
                       { "target": ".", "component": "Counter", "method": "Add", "arg": 7 } ] } ],
      "children": [ { "name": "Body", "position": [0, 1, 0],
                      "children": [ { "name": "Start", "position": [0, 0, 2] } ] } ]
    })");
  }
  void TearDown() override { TestKit::RemoveTree(dir); }

  // Writes `json` as a template and returns the error it gives.
  std::string ErrorOf(const std::string& name, const std::string& json) {
    TestKit::WriteFile(dir + "/templates/" + name + ".json", json);
    try {
      // Only DataError is turned into text. Any other exception type escapes and fails the test,
      // so bad data has to be reported through this one type.
      Assets::GetTemplate(name);
    } catch (const DataError& e) {
      return e.what();
    }
    // Stands for a load that raised no error; the caller treats it as a failure.
    return "";
  }

  // Members are built before SetUp runs, so the folder exists by the time it is used as a root.
  // TearDown removes it while ctx is still alive.
  std::string dir = TestKit::MakeTempDir();
  TestKit::TestContext ctx;
};

}  // namespace

TEST_F(TemplateTest, InstantiateResolvesReferencesInsideTheCopy) {
  TemplateRef ship(Assets::GetTemplate("Ship"));
  GameObject* a = Instantiate(ship, Vec3(5, 0, 0), Identity());
  // A second copy from the same template, left at the default pose, to catch references or calls
  // that leak from one copy into the other.
  GameObject* b = Instantiate(ship);
  auto* w = a->GetComponent<Wiring>();
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->speed, 2.5f);
  EXPECT_TRUE(w->flag);
  EXPECT_EQ(w->mood, Mood::Angry);
  // The green part of "#FF8000" is hexadecimal 80, which is 128 of 255.
  EXPECT_FLOAT_EQ(w->tint.g, 128.0f / 255.0f);
  EXPECT_EQ(w->start.Get(), a->FindChild("Body/Start")->transform());
  EXPECT_EQ(w->counter.Get(), a->GetComponent<Counter>());
  EXPECT_EQ(w->self.Get(), a);
  ASSERT_EQ(w->points.size(), 2u);
  EXPECT_EQ(w->spawn.name(), "Bullet");
  ASSERT_NE(w->tuning, nullptr);
  EXPECT_EQ(w->tuning->Lives, 5);
  EXPECT_FLOAT_EQ(w->tuning->Camera.Position.y, 9.0f);
  EXPECT_FLOAT_EQ(w->tuning->Camera.TransitionTime, 1.0f);  // default kept
  EXPECT_EQ(w->tuning->Speeds, (std::vector<float>{3, 4.5f}));
  EXPECT_TRUE(w->mask.Contains(0));
  // The second copy points at its own objects.
  EXPECT_EQ(b->GetComponent<Wiring>()->start.Get(), b->FindChild("Body/Start")->transform());
  // The instance position (5, 0, 0), Body's offset (0, 1, 0) and Start's offset (0, 0, 2) add up
  // to (5, 1, 2), as nothing here is rotated or scaled.
  EXPECT_NEAR(glm::distance(w->start->position(), Vec3(5, 1, 2)), 0.0f, 1e-5f);
  // Bound calls reach the copy's own counter.
  w->onPress.Invoke();
  // One Invoke runs both entries of the list: Click raises the count to 1 and Add stores its 7.
  // The other copy's counter must stay at 0.
  EXPECT_EQ(a->GetComponent<Counter>()->clicks, 1);
  EXPECT_EQ(a->GetComponent<Counter>()->lastArg, 7);
  EXPECT_EQ(b->GetComponent<Counter>()->clicks, 0);
  // A configuration asset is loaded once and shared.
  EXPECT_EQ(Assets::GetConfig<TuningAsset>("Tuning"), w->tuning);
}

TEST_F(TemplateTest, NestedTemplatesWithOverridesAndBaseFields) {
  // Fleet nests Ship under the name Lead and overrides two of its Wiring fields. The Derived
  // component on the root also points into the nested copy with "Lead/Body", so outer references
  // must be able to reach objects that come from another template.
  TestKit::WriteFile(dir + "/templates/Fleet.json", R"({
    "name": "Fleet", "components": [ { "type": "Derived", "extra": 4, "speed": 9, "start": "Lead/Body" } ],
    "children": [ { "template": "Ship", "name": "Lead", "position": [1, 0, 0],
                    "overrides": { "Wiring": { "speed": 7, "self": "Wing" } } },
                  { "name": "Wing" } ]
  })");
  GameObject* fleet = Instantiate(TemplateRef(Assets::GetTemplate("Fleet")));
  auto* d = fleet->GetComponent<Derived>();
  EXPECT_EQ(d->extra, 4);
  // An inherited field, set through the "Derived" entry.
  EXPECT_FLOAT_EQ(d->speed, 9.0f);
  GameObject* lead = fleet->FindChild("Lead");
  ASSERT_NE(lead, nullptr);
  EXPECT_EQ(d->start.Get(), lead->FindChild("Body")->transform());
  auto* w = lead->GetComponent<Wiring>();
  // The override's 7 wins over the 2.5 in Ship.json, while fields it does not mention, such as
  // start, keep what Ship gave them.
  EXPECT_FLOAT_EQ(w->speed, 7.0f);
  EXPECT_EQ(w->self.Get(), fleet->FindChild("Wing"));                     // override paths are the outer template's
  EXPECT_EQ(w->start.Get(), lead->FindChild("Body/Start")->transform());  // inner paths stay inner
  // The position written beside "template" applies to the root of the nested copy.
  EXPECT_FLOAT_EQ(lead->transform()->localPosition().x, 1.0f);
}

// Each kind of bad data names the file, the object and the field.
TEST_F(TemplateTest, BadDataGivesOneClearMessage) {
  // The name is also the file name that ErrorOf writes, so it must match the ".json" fragment
  // expected in the message. SelfNesting depends on this too, since its child refers to the
  // template by that same name. The fragments may appear in any order.
  struct Case {
    const char* name;
    std::string json;
    std::vector<std::string> expected;
  };
  // Nesting far past any real file, as a list in a field and as children.
  const std::string deepList = std::string(100000, '[') + std::string(100000, ']');
  std::string deepChildren = R"({"name": "A")";
  // Each round opens one more child inside the last, and the next loop closes them again, so the
  // text is well formed and 20001 objects deep. The expected error is therefore about depth and
  // not about malformed JSON.
  for (int i = 0; i < 20000; ++i) deepChildren += R"(, "children": [{"name": "A")";
  for (int i = 0; i < 20000; ++i) deepChildren += "}]";
  deepChildren += "}";
  // More than one file may hold: components on one object, and objects
  // through a template nested many times (150 rows of 150).
  std::string manyComponents = R"({"name": "A", "components": [{"type": "Counter"})";
  // Starts at 1 because the opening text already holds the first Counter, giving exactly the
  // 100000 that the message must report.
  for (int i = 1; i < 100000; ++i) manyComponents += R"(, {"type": "Counter"})";
  manyComponents += "]}";
  std::string row = R"({"name": "Row", "children": [{"name": "C"})", grid = R"({"name": "Grid", "children": [)";
  // Also starts at 1, as the first C is in the opening text. A Row is then 150 children plus its
  // root, 151 objects.
  for (int i = 1; i < 150; ++i) row += R"(, {"name": "C"})";
  // Builds 150 references to Row, with a comma before each but the first. That makes 150 times
  // 151, or 22650 objects, which passes the limit of 20000 although both files are small.
  for (int i = 0; i < 150; ++i) grid += std::string(i ? ", " : "") + R"({"template": "Row"})";
  // Row must be on disk before the ManyObjects case loads, because the grid finds it by name.
  TestKit::WriteFile(dir + "/templates/Row.json", row + "]}");
  // Most entries break a single thing in otherwise valid data, so the message can be tied to that
  // fault. Where the faulty component sits on a child, the expected object is its full path, such
  // as 'A/B', and a bad list entry is named by its index, counted from 0.
  const std::vector<Case> cases = {
      {"ManyComponents", manyComponents, {"ManyComponents.json", "object 'A'", "100000 components on one object"}},
      {"ManyObjects", grid + "]}", {"ManyObjects.json", "more than 20000 objects"}},
      {"Malformed", R"({"name": "A", "components": [ })", {"Malformed.json", "malformed JSON", "line 1"}},
      {"UnknownComponent",
       R"({"name": "A", "components": [{"type": "Nope"}]})",
       {"UnknownComponent.json", "object 'A'", "Nope"}},
      {"UnknownField",
       R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Wiring", "sped": 1}]}]})",
       {"object 'A/B'", "Wiring.sped", "no designer field"}},
      {"WrongType",
       R"({"name": "A", "components": [{"type": "Wiring", "speed": "fast"}]})",
       {"object 'A'", "Wiring.speed", "expected a number, got a string"}},
      {"BadEnum",
       R"({"name": "A", "components": [{"type": "Wiring", "mood": "Sleepy"}]})",
       {"Wiring.mood", "Calm, Angry, Furious"}},
      {"Dangling",
       R"({"name": "A", "components": [{"type": "Wiring", "start": "Nowhere"}]})",
       {"Wiring.start", "no object at path \"Nowhere\""}},
      {"WrongComponent",
       R"({"name": "A", "components": [{"type": "Wiring", "counter": "."}]})",
       {"Wiring.counter", "has no Counter component"}},
      {"MissingTemplate",
       R"({"name": "A", "components": [{"type": "Wiring", "spawn": "Ghost"}]})",
       {"Wiring.spawn", "no template named \"Ghost\""}},
      {"MissingAsset",
       R"({"name": "A", "components": [{"type": "Wiring", "tuning": "Absent"}]})",
       {"Wiring.tuning", "Absent", "missing asset"}},
      {"BadCall",
       R"({"name": "A", "components": [{"type": "Counter"}, {"type": "Wiring", "onPress": [{"target": ".", "component": "Counter", "method": "Explode"}]}]})",
       {"Wiring.onPress[0]", "no bindable operation \"Explode\""}},
      {"SelfNesting", R"({"name": "A", "children": [{"template": "SelfNesting"}]})", {"contains itself"}},
      {"BadLayer", R"({"name": "A", "layer": "Moon"})", {"object 'A'", "layer"}},
      // An empty reference where the component needs one: every kind of
      // reference, null or "".
      {"NullComponent",
       R"({"name": "A", "components": [{"type": "Wiring", "counter": null}]})",
       {"NullComponent.json", "object 'A'", "Wiring.counter", "may not be empty", "Counter"}},
      {"NullTransform",
       R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Wiring", "start": null}]}]})",
       {"object 'A/B'", "Wiring.start", "may not be empty"}},
      {"EmptyObject", R"({"name": "A", "components": [{"type": "Wiring", "self": ""}]})", {"Wiring.self"}},
      {"NullListEntry",
       R"({"name": "A", "components": [{"type": "Wiring", "points": ["Body", null]}], "children": [{"name": "Body"}]})",
       {"Wiring.points[1]", "may not be empty"}},
      {"NullTemplate", R"({"name": "A", "components": [{"type": "Wiring", "spawn": null}]})", {"Wiring.spawn"}},
      {"EmptyAsset", R"({"name": "A", "components": [{"type": "Wiring", "tuning": ""}]})", {"Wiring.tuning"}},
      {"NullCallTarget",
       R"({"name": "A", "components": [{"type": "Counter"}, {"type": "Wiring", "onPress": [{"target": null, "component": "Counter", "method": "Click"}]}]})",
       {"Wiring.onPress[0]", "\"target\" must be the path"}},
      {"ArrayElement",
       R"({"name": "A", "components": [{"type": "Wiring", "points": ["Body", 3]}], "children": [{"name": "Body"}]})",
       {"Wiring.points[1]"}},
      {"DeepList",
       R"({"name": "A", "components": [{"type": "Wiring", "points": )" + deepList + "}]}",
       {"DeepList.json", "nested more than 256 deep"}},
      {"DeepChildren", deepChildren, {"DeepChildren.json", "nested more than 256 deep"}},
      // Names reach outside the asset folders only through a ".." part or a leading '/'.
      {"UpwardTemplate",
       R"({"name": "A", "children": [{"template": "../../elsewhere/x"}]})",
       {"UpwardTemplate.json", "\"../../elsewhere/x\" is not a valid template name"}},
      {"UpwardSpawn",
       R"({"name": "A", "components": [{"type": "Wiring", "spawn": "a/../../x"}]})",
       {"Wiring.spawn", "not a valid template name"}},
      {"RootedAsset",
       R"({"name": "A", "components": [{"type": "Wiring", "tuning": "/etc/passwd"}]})",
       {"Wiring.tuning", "not a valid asset name"}},
      {"SpacedAsset",
       R"({"name": "A", "components": [{"type": "Wiring", "tuning": "Tu ning"}]})",
       {"Wiring.tuning", "not a valid asset name"}},
      // Numbers are checked against what the field can hold.
      {"UnknownEnumNumber",
       R"({"name": "A", "components": [{"type": "Wiring", "mood": 7}]})",
       {"Wiring.mood", "7 is not a Mood value"}},
      {"HugeFloat",
       R"({"name": "A", "components": [{"type": "Wiring", "speed": 1e39}]})",
       {"Wiring.speed", "out of range"}},
      {"HugeLayer", R"({"name": "A", "layer": 4294967296})", {"object 'A'", "layer"}},
      {"HugeMask", R"({"name": "A", "components": [{"type": "Wiring", "mask": 4294967296}]})", {"Wiring.mask"}},
      {"HugeArgument",
       R"({"name": "A", "components": [{"type": "Counter"}, {"type": "Wiring", "onPress": [{"target": ".", "component": "Counter", "method": "Add", "arg": 4294967297}]}]})",
       {"Wiring.onPress[0]", "\"Add\" takes an \"arg\" of type int"}},
  };
  for (const Case& c : cases) {
    std::string error = ErrorOf(c.name, c.json);
    // Stops at the first case that loads, since there would be no message to search; the case name
    // tells which one it was.
    ASSERT_FALSE(error.empty()) << c.name << " loaded without an error";
    for (const std::string& fragment : c.expected)
      EXPECT_NE(error.find(fragment), std::string::npos) << c.name << ": '" << fragment << "' not in: " << error;
  }
  // Nothing of the failed loads is left in the scene.
  EXPECT_EQ(ctx.scene().ObjectCount(), 0u);
}

TEST_F(TemplateTest, AReferenceMarkedMayBeEmptyLoadsEmpty) {
  // Both spellings of an empty reference, null and "", must give the same result.
  for (const char* empty : {"null", "\"\""}) {
    TestKit::WriteFile(dir + "/templates/Aimless.json",
                       std::string(R"({"name": "A", "components": [{"type": "Wiring", "aim": )") + empty + "}]}");
    // Both rounds write the same file name, so whatever was loaded for the first spelling is
    // dropped before the second is read.
    Assets::UnloadAll();
    GameObject* go = Instantiate(TemplateRef(Assets::GetTemplate("Aimless")));
    EXPECT_FALSE(go->GetComponent<Wiring>()->aim) << empty;
    // Removes the copy at once, so no instance is left when the next round unloads the assets.
    ctx.scene().DestroyImmediate(go);
  }
}

TEST_F(TemplateTest, BadConfigAssets) {
  TestKit::WriteFile(dir + "/config/NoType.json", R"({"Lives": 2})");
  TestKit::WriteFile(dir + "/config/Wrong.json", R"({"type": "TuningAsset", "Camera": {"Posit1on": [0, 0, 0]}})");
  // Returns the message of the DataError, or an empty string when the asset loads. The searches
  // below fail on an empty string, so a load that wrongly succeeds is caught as well.
  auto error = [](const char* name) {
    try {
      Assets::GetConfig<TuningAsset>(name);
    } catch (const DataError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_NE(error("NoType").find("\"type\""), std::string::npos);
  // The misspelt key sits inside the nested record, so the message has to give the dotted path
  // from the asset down to it.
  EXPECT_NE(error("Wrong").find("Camera.Posit1on"), std::string::npos);
  EXPECT_NE(error("Missing").find("missing asset"), std::string::npos);
  // An integer beyond 32 bits is not silently cut down to 1.
  TestKit::WriteFile(dir + "/config/Wide.json", R"({"type": "TuningAsset", "Lives": 4294967297})");
  // 4294967297 is 2 to the power 32 plus 1, so keeping only the low 32 bits would give 1.
  EXPECT_NE(error("Wide").find("Lives"), std::string::npos);
  // Loads the same name again: a failed load must fail once more on the next request and not leave
  // a half-filled asset to be returned.
  EXPECT_NE(error("Wide").find("expected an integer from -2147483648 to 2147483647"), std::string::npos);
  TestKit::WriteFile(dir + "/config/Whole.json", R"({"type": "TuningAsset", "Lives": 4.0})");
  // A number written with a decimal point is accepted for an integer field as long as its value is
  // whole.
  EXPECT_EQ(error("Whole"), "");
}

TEST_F(TemplateTest, SceneObjectsExistBeforeTheFirstAwakeAndReferEachOther) {
  // A refers to B and to B's child although B comes later in the list, so references can be
  // resolved only once all the objects have been created. In a scene the paths start from the
  // top-level objects, not from the object that holds the component.
  ctx.Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Wiring", "start": "B/C", "self": "B"}]},
    {"name": "B", "children": [{"name": "C"}]}
  ]})");
  auto* w = ctx.scene().Find("A")->GetComponent<Wiring>();
  EXPECT_EQ(w->start.Get(), ctx.scene().Find("B/C")->transform());
  EXPECT_EQ(w->self.Get(), ctx.scene().Find("B"));
}
