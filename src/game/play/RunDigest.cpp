// --digest FILE: when the run ends (after the quit, before the scene is torn
// down) a few lines of text sum up the run, so that two runs can be compared
// line by line (the golden replay, docs/determinism.md):
//
//   frames 1800
//   events 412 3f9c0d2b7a6e1f45     lines recorded, FNV-1a of their bytes
//   random 9a3b...                  the shared generator's state
//   place level 1 stage 0
//   coins run 38 bank 120 paid 375
//   vehicle 0.25 0.5 120.5          world position of the vehicle's body
//   blocks live 26 broken 31
//   cubes loose 159
//   bodies 163 77c1...               bodies active in the scene, hash of their poses
//
// Floats are written with nine significant digits (exact for a float) and
// hashed from those texts. Bodies are hashed in sorted order of their texts,
// so the order objects were created in (which a refactor may change without
// changing play) does not count, only where they are and how they move.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/EventLog.h"
#include "core/PlayerState.h"
#include "data/CurrencySO.h"
#include "data/DataManager.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/blocks/Block3D.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"

namespace Game {
namespace {

uint64_t Fnv(const std::string& text, uint64_t h = 0xcbf29ce484222325ull) {
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

std::string Hex(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

std::string Floats(std::initializer_list<float> values) {
  std::string out;
  char buf[32];
  for (float v : values) {
    // -0 and 0 are the same place; a sign flip of a zero is no change of play.
    std::snprintf(buf, sizeof buf, "%s%.9g", out.empty() ? "" : " ", double(v == 0.0f ? 0.0f : v));
    out += buf;
  }
  return out;
}

class RunDigest : public Engine::Module {
 public:
  RunDigest(Engine::Runtime& rt, std::string path) : _runtime(rt), _path(std::move(path)) {}

  void Shutdown() override {
    std::string error;
    if (!Engine::FileSystem::WriteTextAtomic(_path, Text(), &error))
      Engine::Log::Error("Cannot write the digest '" + _path + "': " + error);
  }

 private:
  std::string Text() {
    std::string out;
    char line[160];
    auto add = [&](const std::string& s) { out += s + "\n"; };
    add("frames " + std::to_string(Engine::Time::frameCount()));
    add("events " + std::to_string(BaseCore::EventLog::LineCount()) + " " + Hex(BaseCore::EventLog::Hash()));
    add("random " + Hex(Engine::Random::Shared().Fingerprint()));
    if (const BaseCore::PlayerState* state = BaseCore::App::PlayerState())
      add("place level " + std::to_string(state->PlayerLevel()) + " stage " + std::to_string(state->PlayerStage()));
    if (const Data::DataManager* data = BaseCore::Controllers::Data.Get()) {
      const Data::CurrencySO* run = data->RunCoins();
      const Data::CurrencySO* bank = data->Bank();
      std::snprintf(line, sizeof line, "coins run %.0f bank %.0f paid %.0f", run ? run->Count() : 0.0,
                    bank ? bank->Count() : 0.0, Block3D::CoinsPaid());
      add(line);
    }
    if (const Player* player = BaseCore::Controllers::Player.Get()) {
      const Engine::Vec3 p = player->BodyTransform()->position();
      add("vehicle " + Floats({p.x, p.y, p.z}));
    }
    add("blocks live " + std::to_string(Block3D::LiveCount()) + " broken " + std::to_string(Block3D::BrokenCount()));
    const GameController* game = BaseCore::Controllers::Game.Get();
    const Engine::Transform* cubes = game ? game->CubesParent() : nullptr;
    add("cubes loose " + std::to_string(cubes ? cubes->childCount() : 0));
    std::vector<std::string> bodies;
    for (const Engine::Rigidbody* body : _runtime.scene().FindObjectsOfType<Engine::Rigidbody>()) {
      if (!body->isActiveAndEnabled()) continue;
      const Engine::Transform* t = body->transform();
      const Engine::Vec3 p = t->position(), v = body->velocity();
      const Engine::Quat q = t->rotation();
      bodies.push_back(body->gameObject()->name() + " " + Floats({p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z}));
    }
    std::sort(bodies.begin(), bodies.end());
    uint64_t h = Fnv("");
    for (const std::string& b : bodies) h = Fnv(b + "\n", h);
    add("bodies " + std::to_string(bodies.size()) + " " + Hex(h));
    return out;
  }

  Engine::Runtime& _runtime;
  std::string _path;
};

Engine::ModuleRegistrar s_registrar("run-digest", 1, [](Engine::Runtime& rt) -> std::unique_ptr<Engine::Module> {
  if (rt.options().digest.empty()) return nullptr;
  return std::make_unique<RunDigest>(rt, rt.options().digest);
});

}  // namespace
}  // namespace Game
