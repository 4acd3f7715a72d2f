/*
 * Runs a Dear ImGui context on the window's SDL and OpenGL backends and builds the debug window in
 * it from DebugPanel's categories. Clicks are not applied while drawing: they are queued through
 * DeviceInput by entry name. Draw sets _frameHadPanel for HandleEvent, which therefore judges an
 * event against the frame drawn before it. With CUBEDRIVE_NO_IMGUI defined, the same members do
 * nothing.
 */
#include "engine/platform/DebugOverlay.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/debug/DebugPanel.h"
#include "engine/record/DeviceInput.h"

#ifndef CUBEDRIVE_NO_IMGUI
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#endif

namespace Engine {

#ifndef CUBEDRIVE_NO_IMGUI

DebugOverlay::DebugOverlay(SDL_Window* window, void* glContext, bool gles) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written next to the game
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  _ok = ImGui_ImplSDL2_InitForOpenGL(window, glContext) &&
        ImGui_ImplOpenGL3_Init(gles ? "#version 300 es" : "#version 330 core");
  if (!_ok) Log::Warning("debug options panel: Dear ImGui could not start; the panel stays hidden");
}

DebugOverlay::~DebugOverlay() {
  // The backends keep their state in the ImGui context, so they are shut down before it is
  // destroyed.
  if (_ok) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext();
}

bool DebugOverlay::HandleEvent(const void* sdlEvent) {
  if (!_ok || !DebugPanel::IsOpen()) return false;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  // ImGui gets the event even when the answer below is false, so it also hears the releases that
  // the game receives.
  ImGui_ImplSDL2_ProcessEvent(&e);
  // Whether the pointer is over the panel is known from the last drawn frame.
  if (!_frameHadPanel) return false;
  const ImGuiIO& io = ImGui::GetIO();
  // Releases always reach the game too, so a press that began outside the
  // panel still ends there.
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION: return io.WantCaptureMouse;
    default: return false;
  }
}

void DebugOverlay::Draw(int drawableWidth, int drawableHeight) {
  const int w = drawableWidth, h = drawableHeight;
  // Cleared before the early return, so once a frame is drawn without the panel, pointer events go
  // to the game again.
  _frameHadPanel = false;
  if (!_ok || !DebugPanel::IsOpen() || w <= 0 || h <= 0) return;
  // Readable on a portrait phone screen: about 28 rows over the height.
  const float scale = std::clamp(static_cast<float>(std::min(w, h)) / 420.0f, 1.0f, 4.0f);
  // A 1080 by 2400 drawable gives 1080 / 420, about 2.57. The style is rebuilt first because
  // ScaleAllSizes multiplies the sizes it finds, so repeated changes would compound.
  if (scale != _scale) {
    _scale = scale;
    ImGui::GetStyle() = ImGuiStyle();
    ImGui::StyleColorsDark();
    ImGui::GetStyle().ScaleAllSizes(scale);
    ImGui::GetIO().FontGlobalScale = scale;
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();

  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  ImGui::SetNextWindowPos(ImVec2(fw * 0.04f, fh * 0.12f), ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(fw * 0.92f, 0), ImGuiCond_Appearing);
  ImGui::SetNextWindowBgAlpha(0.88f);
  bool open = true;
  if (ImGui::Begin("Debug options", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    for (const DebugPanel::Category& category : DebugPanel::Categories()) {
      if (!ImGui::CollapsingHeader(category.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
      // Scopes the widget IDs, so equal entry names in two categories do not clash.
      ImGui::PushID(category.name.c_str());
      for (const DebugPanel::Entry* entry : category.entries) {
        if (entry->IsSwitch()) {
          bool value = entry->get();
          // The box edits a local copy that is read again through get() each frame, so it follows
          // the entry's state, not the click.
          if (ImGui::Checkbox(entry->name.c_str(), &value)) DeviceInput::QueuePanelSwitch(entry->name, value);
        } else if (ImGui::Button(entry->name.c_str())) {
          DeviceInput::QueuePanelPress(entry->name);
        }
      }
      ImGui::PopID();
    }
    ImGui::Separator();
    ImGui::TextDisabled("F1 or the close box hides this panel");
  }
  // Needed even when Begin returned false.
  ImGui::End();
  if (!open) DebugPanel::Close();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  _frameHadPanel = true;
}

#else  // no Dear ImGui in this build

DebugOverlay::DebugOverlay(SDL_Window*, void*, bool) {}
DebugOverlay::~DebugOverlay() = default;
bool DebugOverlay::HandleEvent(const void*) { return false; }
void DebugOverlay::Draw(int, int) {}

#endif

}  // namespace Engine
