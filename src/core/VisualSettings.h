/*
 * Holds designer references to templates and exposes them to reflection as one section of the
 * settings.
 */
#pragma once
#include <vector>

#include "core/ISettings.h"
#include "engine/Reflection.h"
#include "engine/Template.h"

namespace BaseCore {

// Visual designer data; nothing in play reads it.
class VisualSettings : public ISettings {
 public:
  std::vector<Engine::TemplateRef> Backgrounds;
  Engine::TemplateRef TemplateDestructibleBlock;

  // Empty because Settings calls all three on each pass over its sections, while these values come
  // from the asset alone and survive a Reset.
  void Save() override {}
  void Load() override {}
  void Reset() override {}

  static void Reflect(Engine::ClassBuilder<VisualSettings>& b) {
    b.Field("Backgrounds", &VisualSettings::Backgrounds)
        .Field("TemplateDestructibleBlock", &VisualSettings::TemplateDestructibleBlock, Engine::kMayBeEmpty);
  }
};

}  // namespace BaseCore
