// Voxel models: the .vox reader on files written here, its errors and a
// fuzz pass, the mesh built from a model, the asset loader and the renderer.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "TestContext.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/VoxFile.h"
#include "engine/render/VoxWriter.h"
#include "engine/render/VoxelModel.h"

using namespace Engine;

namespace {

using TestKit::VoxWriter;

// A file with two models, a palette, a glowing colour and chunks we do not read.
std::string RichFile() {
  std::string transform;  // a scene-graph node, skipped whole
  VoxWriter::U32(transform, 0);
  VoxWriter::U32(transform, 0);
  return VoxWriter()
      .Raw(VoxWriter::Chunk("PACK", std::string("\x02\0\0\0", 4)))
      .Model(2, 1, 1, {{0, 0, 0, 3}, {1, 0, 0, 3}})
      .Raw(VoxWriter::Chunk("nTRN", transform, VoxWriter::Chunk("ZZZZ", "unknown")))
      .Model(1, 2, 3, {{0, 1, 2, 7}})
      .Palette({{3, {200, 10, 20, 255}}, {7, {1, 2, 3, 255}}})
      .Glow(7, "0.5")
      .Bytes();
}

std::string ParseError(const std::string& bytes) {
  try {
    VoxFile::Parse(bytes, "tank.vox");
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

TEST(VoxFileTest, ReadsModelsPaletteAndGlowAndSkipsUnknownChunks) {
  // One voxel, no palette: the editors' default colours.
  VoxFile one = VoxFile::Parse(VoxWriter().Model(1, 1, 1, {{0, 0, 0, 1}}).Bytes(), "one.vox");
  ASSERT_EQ(one.models.size(), 1u);
  EXPECT_FALSE(one.hasPalette);
  EXPECT_EQ(one.models[0].voxels.size(), 1u);
  EXPECT_EQ(one.palette[1], (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(one.palette[2], (std::array<uint8_t, 4>{255, 255, 204, 255}));
  EXPECT_EQ(one.palette[255], (std::array<uint8_t, 4>{17, 17, 17, 255}));

  VoxFile rich = VoxFile::Parse(RichFile(), "rich.vox");
  ASSERT_EQ(rich.models.size(), 2u);
  EXPECT_EQ(rich.models[0].sizeX, 2);
  EXPECT_EQ(rich.models[0].voxels.size(), 2u);
  EXPECT_EQ(rich.models[1].sizeZ, 3);
  EXPECT_EQ(rich.models[1].voxels[0].z, 2);
  EXPECT_TRUE(rich.hasPalette);
  // Entry k of the palette chunk is colour index k + 1.
  EXPECT_EQ(rich.palette[3], (std::array<uint8_t, 4>{200, 10, 20, 255}));
  EXPECT_EQ(rich.palette[7], (std::array<uint8_t, 4>{1, 2, 3, 255}));
  EXPECT_FLOAT_EQ(rich.emission[7], 0.5f);
  EXPECT_FLOAT_EQ(rich.emission[3], 0.0f);
}

TEST(VoxFileTest, EveryTruncationIsAnErrorNamingTheFile) {
  const std::string bytes = RichFile();
  ASSERT_EQ(ParseError(bytes), "");
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string error = ParseError(bytes.substr(0, n));
    EXPECT_NE(error.find("tank.vox"), std::string::npos) << "cut at " << n << ": " << error;
  }
}

TEST(VoxFileTest, MalformedFilesAreErrors) {
  auto withModel = [](const std::string& size, const std::string& xyzi) {
    return VoxWriter().Raw(VoxWriter::Chunk("SIZE", size)).Raw(VoxWriter::Chunk("XYZI", xyzi)).Bytes();
  };
  auto ints = [](std::initializer_list<uint32_t> v) {
    std::string s;
    for (uint32_t x : v) VoxWriter::U32(s, x);
    return s;
  };
  std::string huge = "VOX ";
  VoxWriter::U32(huge, 150);
  huge += "MAIN" + ints({0xFFFFFFF0u, 0x20u});  // content + children wrap round in 32 bits
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"not vox", "RIFF0000", "no \"VOX \" header"},
      {"no MAIN", "VOX " + ints({150}) + VoxWriter::Chunk("SIZE", ints({1, 1, 1})), "not \"MAIN\""},
      {"sizes wrap", huge, "claims"},
      {"no models", VoxWriter().Palette({}).Bytes(), "no model"},
      {"side over the limit", VoxWriter().Model(257, 1, 1, {{0, 0, 0, 1}}).Bytes(), "1..256"},
      {"side zero", VoxWriter().Model(4, 0, 1, {}).Bytes(), "1..256"},
      {"side negative", withModel(ints({1, 0xFFFFFFFFu, 1}), ints({0})), "1..256"},
      {"more voxels than cells", withModel(ints({1, 1, 1}), ints({2, 0x01000000, 0x01000000})), "in 1 cells"},
      {"count past the chunk", withModel(ints({4, 4, 4}), ints({3, 0x01000000})), "holds 1"},
      {"voxel outside", VoxWriter().Model(2, 2, 2, {{0, 2, 0, 1}}).Bytes(), "outside its size"},
      {"empty colour", VoxWriter().Model(2, 2, 2, {{0, 0, 0, 0}}).Bytes(), "colour index 0"},
      {"voxels first", VoxWriter().Raw(VoxWriter::Chunk("XYZI", ints({0}))).Bytes(), "without a SIZE"},
      {"size twice", VoxWriter().Raw(VoxWriter::Chunk("SIZE", ints({1, 1, 1}))).Model(1, 1, 1, {}).Bytes(),
       "without the voxels"},
      {"size last", VoxWriter().Model(1, 1, 1, {}).Raw(VoxWriter::Chunk("SIZE", ints({1, 1, 1}))).Bytes(), "no voxels"},
      {"short palette", VoxWriter().Model(1, 1, 1, {}).Raw(VoxWriter::Chunk("RGBA", ints({1, 2}))).Bytes(), "1024"},
      {"material pairs", VoxWriter().Model(1, 1, 1, {}).Raw(VoxWriter::Chunk("MATL", ints({1, 1000000}))).Bytes(),
       "entries"},
      {"material string", VoxWriter().Model(1, 1, 1, {}).Raw(VoxWriter::Chunk("MATL", ints({1, 1, 99, 0}))).Bytes(),
       "MATL key"},
  };
  for (const Case& c : cases) {
    std::string error = ParseError(c.bytes);
    EXPECT_NE(error.find("tank.vox"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

// Random damage to a valid file: every result is a model or a DataError,
// never a crash or a read past the bytes (the sanitizer build checks that).
TEST(VoxFileTest, FuzzedFilesLoadOrFailCleanly) {
  const std::string valid = RichFile();
  std::mt19937 rng(1234);
  const uint32_t interesting[] = {0, 1, 3, 255, 256, 257, 1024, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
  int loaded = 0;
  for (int iteration = 0; iteration < 6000; ++iteration) {
    std::string bytes = valid;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8))); break;
        case 1: bytes[at] = static_cast<char>(rng()); break;
        case 2: {
          // Size and count fields are 32-bit: aim whole words at them.
          uint32_t v = interesting[rng() % std::size(interesting)];
          for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k) bytes[at + k] = static_cast<char>(v >> (8 * k));
          break;
        }
        default: bytes.resize(at); break;
      }
      if (bytes.empty()) break;
    }
    try {
      VoxFile vox = VoxFile::Parse(bytes, "fuzz.vox");
      VoxelModel::FromFile(vox, "fuzz.vox");
      ++loaded;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("fuzz.vox"), std::string::npos) << e.what();
    }
  }
  // Flips in colours and padding still load: the pass reached the mesher.
  EXPECT_GT(loaded, 100);
}

TEST(VoxelMeshTest, FacesBetweenTouchingVoxelsAreDropped) {
  struct Case {
    const char* what;
    int sx, sy, sz;
    std::vector<std::array<uint8_t, 4>> voxels;
    size_t faces;
  } cases[] = {
      {"one voxel", 1, 1, 1, {{0, 0, 0, 1}}, 6},
      {"2 x 1 x 1", 2, 1, 1, {{0, 0, 0, 1}, {1, 0, 0, 2}}, 10},
      {"stacked (file z is up)", 1, 1, 2, {{0, 0, 0, 1}, {0, 0, 1, 1}}, 10},
      {"apart", 3, 1, 1, {{0, 0, 0, 1}, {2, 0, 0, 1}}, 12},
      {"3 x 3 x 3 solid", 3, 3, 3, {}, 54},
      {"opposite corners of the biggest box", 256, 256, 256, {{0, 0, 0, 1}, {255, 255, 255, 2}}, 12},
  };
  cases[4].voxels.clear();
  for (uint8_t x = 0; x < 3; ++x)
    for (uint8_t y = 0; y < 3; ++y)
      for (uint8_t z = 0; z < 3; ++z) cases[4].voxels.push_back({x, y, z, 5});
  for (const Case& c : cases) {
    VoxFile vox = VoxFile::Parse(VoxWriter().Model(c.sx, c.sy, c.sz, c.voxels).Bytes(), "m.vox");
    std::unique_ptr<Mesh> mesh = VoxelModel::BuildMesh(vox.models[0], vox);
    EXPECT_EQ(mesh->indices.size(), c.faces * 6) << c.what;
    EXPECT_EQ(mesh->vertices.size(), c.faces * 4) << c.what;
    EXPECT_TRUE(mesh->vertexColors);
    // In the game's axes: file z is up (y), file y is forward (z).
    EXPECT_EQ(mesh->boundsMax, Vec3(static_cast<float>(c.sx), static_cast<float>(c.sz), static_cast<float>(c.sy)))
        << c.what;
  }
}

// What a legal file may cost is bounded: too many voxels stop the parse,
// too many faces stop the load before any mesh is built.
TEST(VoxelMeshTest, FilesPastTheVoxelOrFaceLimitAreRefused) {
  auto checkerboard = [](int sx, int sy, int sz) {
    std::vector<std::array<uint8_t, 4>> v;
    for (int z = 0; z < sz; ++z)
      for (int y = 0; y < sy; ++y)
        for (int x = 0; x < sx; ++x)
          if ((x + y + z) % 2 == 0) v.push_back({uint8_t(x), uint8_t(y), uint8_t(z), 1});
    return v;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      // 8 388 608 voxels that would mesh to 50 million faces.
      {"a 256-cube chequerboard", VoxWriter().Model(256, 256, 256, checkerboard(256, 256, 256)).Bytes(),
       "model 0 brings the file to 8388608 voxels; a file may hold at most 2097152"},
      {"a 128 x 128 x 64 chequerboard", VoxWriter().Model(128, 128, 64, checkerboard(128, 128, 64)).Bytes(),
       "model 0 meshes to 3145728 faces"},
      // Each under the limit, the two together over it.
      {"two models",
       VoxWriter()
           .Model(128, 128, 16, checkerboard(128, 128, 16))
           .Model(128, 128, 16, checkerboard(128, 128, 16))
           .Bytes(),
       "model 1 meshes to 786432 faces, 1572864 in the file so far; a file may mesh to at most 1048576"},
  };
  for (const Case& c : cases) {
    std::string error;
    try {
      VoxelModel::FromFile(VoxFile::Parse(c.bytes, "big.vox"), "big.vox");
    } catch (const DataError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("big.vox"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  // Just under the limit: 1 032 192 faces load.
  auto model = VoxelModel::FromFile(
      VoxFile::Parse(VoxWriter().Model(128, 128, 21, checkerboard(128, 128, 21)).Bytes(), "cap.vox"), "cap.vox");
  EXPECT_EQ(model->model(0)->mesh->indices.size(), 1032192u * 6);
}

TEST(VoxelMeshTest, PaletteColoursCornerShadeAndGlow) {
  // An L of three voxels: the inside corner of the L is shaded, the glowing
  // voxel is not, and every normal points out of its face.
  VoxFile vox = VoxFile::Parse(VoxWriter()
                                   .Model(2, 1, 2, {{0, 0, 0, 3}, {1, 0, 0, 3}, {0, 0, 1, 7}})
                                   .Palette({{3, {200, 100, 50, 255}}, {7, {10, 250, 10, 255}}})
                                   .Glow(7, "1")
                                   .Bytes(),
                               "l.vox");
  std::unique_ptr<Mesh> mesh = VoxelModel::BuildMesh(vox.models[0], vox);
  int full = 0, shaded = 0, glowing = 0;
  for (const MeshVertex& v : mesh->vertices) {
    if (v.emission > 0) {
      ++glowing;
      EXPECT_EQ(v.color[1], 250);
      continue;
    }
    EXPECT_EQ(v.color[3], 255);
    if (v.color[0] == 200) ++full;
    if (v.color[0] < 200) {
      ++shaded;
      EXPECT_GT(v.color[0], 100);
    }
  }
  EXPECT_EQ(glowing, 5 * 4);  // its face on the voxel below is dropped
  EXPECT_GT(full, 0);
  // The top face of the right bottom voxel meets the upper voxel in the
  // inside corner: its two vertices along that edge are darker (the upper
  // voxel's face there glows, and the left voxel's top is covered).
  EXPECT_EQ(shaded, 2);
  for (size_t t = 0; t < mesh->indices.size(); t += 3) {
    const MeshVertex& a = mesh->vertices[mesh->indices[t]];
    const MeshVertex& b = mesh->vertices[mesh->indices[t + 1]];
    const MeshVertex& c = mesh->vertices[mesh->indices[t + 2]];
    // Clockwise seen from outside: the cross product points along the normal.
    EXPECT_GT(glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal), 0.0f);
  }
}

class VoxelAssetTest : public ::testing::Test {
 protected:
  void SetUp() override { Assets::SetRoots({dir}); }
  void TearDown() override { TestKit::RemoveTree(dir); }
  void Write(const std::string& rel, const std::string& bytes) { TestKit::WriteFile(dir + "/" + rel, bytes); }
  TestKit::TestContext ctx;
  std::string dir = TestKit::MakeTempDir();
};

TEST_F(VoxelAssetTest, LoadedOnceAndSharedByEveryRenderer) {
  Write("models/props/Crate.vox", VoxWriter().Model(2, 3, 4, {{1, 2, 3, 9}}).Palette({{9, {0, 255, 0, 255}}}).Bytes());
  ctx.Load(R"({"objects": [
    {"name": "A", "position": [1, 0, 0], "components": [{"type": "VoxelRenderer", "model": "props/Crate", "voxelSize": 0.5}]},
    {"name": "B", "components": [{"type": "VoxelRenderer", "model": "props/Crate", "voxelSize": 0.5, "anchor": [0, 0, 0]}]}]})");
  auto* a = ctx.scene().Find("A")->GetComponent<VoxelRenderer>();
  auto* b = ctx.scene().Find("B")->GetComponent<VoxelRenderer>();
  ASSERT_NE(a->mesh(), nullptr);
  EXPECT_EQ(a->mesh(), b->mesh());
  const VoxelModel::Model* m = a->shownModel();
  EXPECT_EQ(m->size, IVec3(2, 4, 3));
  ASSERT_EQ(m->voxels.size(), 1u);
  EXPECT_EQ(m->voxels[0].cell, IVec3(1, 3, 2));
  EXPECT_FLOAT_EQ(m->voxels[0].color.g, 1.0f);
  // The default anchor is the middle of the bottom face; the voxel's centre
  // is half a voxel inside its cell.
  EXPECT_EQ(a->CellCenter({1, 3, 2}), Vec3((1.5f - 1.0f) * 0.5f, 3.5f * 0.5f, (2.5f - 1.5f) * 0.5f));
  EXPECT_EQ(b->CellCenter({0, 0, 0}), Vec3(0.25f));
}

TEST_F(VoxelAssetTest, BadOrMissingFilesAreLoadErrorsNamingThem) {
  const std::string good = VoxWriter().Model(1, 1, 1, {{0, 0, 0, 1}}).Bytes();
  Write("models/Cut.vox", good.substr(0, good.size() - 3));
  for (const char* name : {"Cut", "Missing"}) {
    try {
      Assets::Get<VoxelModel>(name);
      ADD_FAILURE() << name << " loaded";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("models/") + name + ".vox"), std::string::npos) << e.what();
    }
  }
  // A template naming the bad model fails to load the same way, and so do
  // renderer fields the model cannot serve.
  Write("models/One.vox", good);
  struct Case {
    const char* renderer;
    const char* field;
  } cases[] = {
      {R"({"type": "VoxelRenderer", "model": "Cut"})", "models/Cut.vox"},
      {R"({"type": "VoxelRenderer", "model": "One", "index": 1})", "VoxelRenderer.index"},
      {R"({"type": "VoxelRenderer", "model": "One", "voxelSize": 0})", "VoxelRenderer.voxelSize"},
  };
  for (const Case& c : cases) {
    try {
      ctx.Load(std::string(R"({"objects": [{"name": "A", "components": [)") + c.renderer + "]}]}");
      ADD_FAILURE() << c.renderer << " loaded";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
}

}  // namespace
