// Meshes and materials from designer data, and per-renderer colour overrides.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/render/Renderers.h"

using namespace Engine;

namespace {

// Writes small JSON assets into a temporary directory, loads them by name through the asset store,
// and checks the resulting geometry, the error texts and how renderers share a material. The
// directory is created with the fixture and becomes the asset root before each test body, so files
// written there can be found by the loads that follow. It is removed again afterwards.
class MeshMaterialTest : public ::testing::Test {
 protected:
  void SetUp() override { Assets::SetRoots({dir}); }
  void TearDown() override { TestKit::RemoveTree(dir); }
  // The relative path includes the asset folder and extension, while loads use the bare name:
  // meshes/Gate.json is loaded as "Gate".
  void Write(const std::string& rel, const std::string& text) { TestKit::WriteFile(dir + "/" + rel, text); }
  // The DataError message for loading folder/name, or "" when it loads.
  template <class T> std::string LoadError(const std::string& name) {
    // Only DataError becomes text; any other exception escapes and fails the test.
    try {
      Assets::Get<T>(name);
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }
  TestKit::TestContext ctx;
  std::string dir = TestKit::MakeTempDir();
};

TEST_F(MeshMaterialTest, BuiltInAndDataMeshes) {
  const Mesh* cube = Assets::Get<Mesh>("Cube");
  // Six faces with four corners of their own make 24 vertices, and two triangles per face make 6 *
  // 2 * 3 = 36 indices.
  EXPECT_EQ(cube->vertices.size(), 24u);
  EXPECT_EQ(cube->indices.size(), 36u);
  EXPECT_EQ(cube->boundsMax, Vec3(0.5f));
  Write("meshes/Gate.json",
        R"({"boxes": [{"center": [-1, 1, 0], "size": [0.2, 2, 0.2]}, {"center": [1, 1, 0], "size": [0.2, 2, 0.2]}]})");
  const Mesh* gate = Assets::Get<Mesh>("Gate");
  // Two boxes at 36 indices each are merged into one mesh.
  EXPECT_EQ(gate->indices.size(), 72u);
  // The minimum corner comes from the left box, centre minus half its size: -1 - 0.1, 1 - 1 and 0
  // - 0.1.
  EXPECT_EQ(gate->boundsMin, Vec3(-1.1f, 0, -0.1f));
  // A triangle listed clockwise seen from above (-y looking down) faces up.
  Write("meshes/Tri.json", R"({"vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 0]], "triangles": [0, 1, 2]})");
  const Mesh* tri = Assets::Get<Mesh>("Tri");
  ASSERT_EQ(tri->vertices.size(), 3u);
  // The JSON gives no normals, so this one follows from the winding: edge (0,0,1) cross edge
  // (1,0,0) is (0,1,0).
  EXPECT_GT(tri->vertices[0].normal.y, 0.99f);
}

TEST_F(MeshMaterialTest, BadDataNamesTheFileAndField) {
  struct Case {
    const char* file;
    const char* json;
    // Text the error must contain besides the file name; "Gate" is a marker for cases where only
    // the file name is checked.
    const char* field;
  } cases[] = {
      {"BadIndex", R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 5]})", "triangles[2]"},
      {"NoSize", R"({"boxes": [{"center": [0, 0, 0]}]})", "boxes[0]"},
      {"Neither", R"({"faces": []})", "Gate"},
      {"ShortVec", R"({"boxes": [{"size": [1, 1]}]})", "boxes[0].size"},
  };
  for (const Case& c : cases) {
    Write(std::string("meshes/") + c.file + ".json", c.json);
    std::string err = LoadError<Mesh>(c.file);
    EXPECT_NE(err.find(std::string(c.file) + ".json"), std::string::npos) << err;
    if (std::string(c.field) != "Gate") {
      EXPECT_NE(err.find(c.field), std::string::npos) << err;
    }
  }
  // An unknown key is an error rather than being ignored, so a misspelt field can't silently leave
  // the default in place.
  Write("materials/Odd.json", R"({"type": "Material", "colour": "#FF0000"})");
  EXPECT_NE(LoadError<Material>("Odd").find("colour"), std::string::npos);
  Write("materials/BadColor.json", R"({"color": "#FF00"})");
  EXPECT_NE(LoadError<Material>("BadColor").find("color"), std::string::npos);
  // The texture has no file behind it, and the error must still name the field that refers to it.
  Write("materials/NoTex.json", R"({"texture": "Nowhere"})");
  EXPECT_NE(LoadError<Material>("NoTex").find("texture"), std::string::npos);
  EXPECT_NE(LoadError<Mesh>("Missing").find("Missing"), std::string::npos);
}

TEST_F(MeshMaterialTest, ColourOverridesLeaveTheSharedMaterialAlone) {
  Write("materials/Blocks.json",
        R"({"type": "Material", "color": [0.5, 0.5, 0.5], "textureScale": [1, 30], "unlit": true})");
  const Material* shared = Assets::Get<Material>("Blocks");
  // Three colour components are enough; alpha becomes 1.
  EXPECT_EQ(shared->color, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(shared->textureScale, Vec2(1, 30));
  EXPECT_TRUE(shared->unlit);
  ctx.Load(R"({"objects": [
    {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Blocks"}]},
    {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Blocks"}]}]})");
  auto* a = ctx.scene().Find("A")->GetComponent<MeshRenderer>();
  auto* b = ctx.scene().Find("B")->GetComponent<MeshRenderer>();
  a->SetPropertyColor("_Color", Color(1, 0, 0, 1));
  // The property can be addressed by ID as well as by name, with the same effect.
  b->SetPropertyColor(Material::PropertyToID("_Color"), Color(0, 0, 1, 1));
  EXPECT_EQ(a->GetColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(b->GetColor(), Color(0, 0, 1, 1));
  EXPECT_EQ(shared->color, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(a->drawMaterial(), b->drawMaterial());  // still one batch
  // An own copy: changing it does not reach the shared one or the other renderer.
  a->ClearColorOverride();
  // Asking for material() is what separates this renderer from the shared asset. Its red override
  // was cleared first, so the white read back below comes from the copy.
  a->material()->SetTextureOffset("_MainTex", Vec2(0, 0.25f));
  a->material()->SetColor("_Color", Color::White());
  EXPECT_NE(a->drawMaterial(), shared);
  EXPECT_EQ(a->GetColor(), Color::White());
  EXPECT_EQ(shared->textureOffset, Vec2(0, 0));
  // The other renderer still draws with the very pointer the asset store returned.
  EXPECT_EQ(b->drawMaterial(), shared);
  ctx.Step(3);  // headless frames with renderers in the scene
}

}  // namespace
