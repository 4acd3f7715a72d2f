// The game's own designer data with one reference emptied, one component of
// each kind: for every component class the templates and scenes use, the
// first reference the data gives (an object path, an asset, a template, or
// the first entry of a list of them) that must not be empty, and each one
// that may, is set to null. The game then refuses the data with one message
// naming the file and the field, or, where the component says the reference
// may be empty, builds and plays with it empty. Never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoplayBot.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Template.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

bool IsReference(const Engine::TypeDesc* t) {
  using K = Engine::TypeKind;
  if (t->kind == K::Array) t = t->element;
  return t->kind == K::ObjectRef || t->kind == K::ResourceRef || t->kind == K::TemplateRef;
}

struct Row {
  std::string rel;        // the file, under assets/
  Json::json_pointer at;  // the component's node
  std::string field;      // "Class.field"
  std::string key;        // the JSON member
  bool list = false;      // the first entry of a list is emptied
  bool mayBeEmpty = false;
};

// One row per component class: its first reference given in the data that
// must not be empty; and one per reference that may be empty, where the
// data gives it.
std::vector<Row> Rows(const fs::path& assets) {
  std::map<std::string, Row> byClass;
  std::map<std::string, Row> mayBeEmpty;  // by "Class.field"
  std::vector<fs::path> files;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& e : fs::recursive_directory_iterator(assets / folder))
      if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const Json doc = Json::parse(TestKit::ReadFile(file.string()));
    const std::string rel = fs::relative(file, assets).string();
    std::function<void(const Json&, const Json::json_pointer&)> walk = [&](const Json& v, const Json::json_pointer& p) {
      if (v.is_object()) {
        if (v.contains("type") && v["type"].is_string()) {
          const Engine::ClassInfo* cls = Engine::ClassRegistry::Find(v["type"].get<std::string>());
          if (cls && cls->kind == Engine::ClassInfo::Kind::Component) {
            for (const Engine::FieldInfo& f : cls->fields) {
              auto it = v.find(f.name);
              if (!IsReference(f.type) || it == v.end()) continue;
              const bool list = it->is_array();
              const Json& value = list ? (it->empty() ? Json() : (*it)[0]) : *it;
              if (!value.is_string() || value.get<std::string>().empty()) continue;
              const Row row{rel, p, cls->name + "." + f.name, f.name, list, f.mayBeEmpty};
              if (f.mayBeEmpty) mayBeEmpty.emplace(row.field, row);
              else byClass.emplace(cls->name, row);
            }
          }
        }
        for (auto it = v.begin(); it != v.end(); ++it) walk(*it, p / it.key());
      } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) walk(v[i], p / i);
      }
    };
    walk(doc, Json::json_pointer());
  }
  std::vector<Row> rows;
  for (auto& [name, row] : byClass) rows.push_back(row);
  for (auto& [name, row] : mayBeEmpty) rows.push_back(row);
  return rows;
}

class EmptyReferenceSweepTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(CUBEDRIVE_SOURCE_ASSETS, assets, fs::copy_options::recursive); }
  void TearDown() override { TestKit::RemoveTree(assets); }
  std::string assets = TestKit::MakeTempDir("cubedrive-sweep") + "/assets";
};

TEST_F(EmptyReferenceSweepTest, OneComponentOfEachKindRefusesOrRunsWithAnEmptyReference) {
  const std::vector<Row> rows = Rows(assets);
  ASSERT_GT(rows.size(), 30u);  // the game's components that hold references
  int refused = 0, ran = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rel + ": " + row.field);
    const fs::path file = fs::path(assets) / row.rel;
    const std::string original = TestKit::ReadFile(file.string());
    Json doc = Json::parse(original);
    Json& node = doc[row.at][row.key];
    (row.list ? node[0] : node) = nullptr;
    TestKit::WriteFile(file.string(), doc.dump(1));
    {
      Engine::RuntimeOptions options;
      options.assetsDir = assets;
      options.game.SetFlag(Game::kAutoplayOption, true);
      options.seeded = true;
      options.seed = 3;
      TestKit::GameTestContext ctx(1.0f / 60.0f, options);
      Engine::Log::SetQuiet(true);
      std::string error;
      try {
        // The scene loads every template it names; one it does not reach
        // (a showcase's) is built here.
        ctx.runtime().LoadScene(row.rel.rfind("scenes/", 0) == 0 ? fs::path(row.rel).stem().string() : "Main");
        if (row.rel.rfind("templates/", 0) == 0) {
          const std::string name = row.rel.substr(10, row.rel.size() - 15);
          Engine::Instantiate(Engine::TemplateRef(Engine::Assets::GetTemplate(name)));
        }
        ctx.Step(240);
      } catch (const Engine::DataError& e) {
        error = e.what();
      }
      Engine::Log::SetQuiet(false);
      if (row.mayBeEmpty) {
        EXPECT_EQ(error, "") << "a reference that may be empty was refused";
        ++ran;
      } else {
        EXPECT_NE(error.find(row.rel), std::string::npos) << error;
        EXPECT_NE(error.find(row.field + (row.list ? "[0]" : "")), std::string::npos) << error;
        EXPECT_NE(error.find("may not be empty"), std::string::npos) << error;
        ++refused;
      }
    }
    TestKit::WriteFile(file.string(), original);
  }
  std::printf("%zu references emptied: %d refused, %d played with it empty\n", rows.size(), refused, ran);
}

}  // namespace
