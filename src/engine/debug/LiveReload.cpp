/*
 * Re-reads changed designer data while the game runs and reports the outcome in the log and as a
 * timed notice over the picture. A module asks for a reload on F5 or when a poll finds a touched
 * file; both end in ReloadNow, which turns a DataError into a message and a result instead of
 * letting it stop the frame. The notice is one shared state behind N(): ReloadNow fills it through
 * Post, and the module's Render draws it and clears it when its time is over.
 */
#include "engine/debug/LiveReload.h"

#include <algorithm>
#include <memory>

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Runtime.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/debug/DebugPanel.h"
#include "engine/render/Draw2D.h"

namespace Engine {

namespace {
constexpr float kNoticeSeconds = 4;
constexpr float kErrorNoticeSeconds = 12;
constexpr float kPollSeconds = 0.5f;

struct NoticeState {
  std::string text;
  bool error = false;
  double until = 0;  // real time
};
NoticeState& N() {
  static NoticeState n;
  return n;
}

void Post(std::string text, bool error) {
  // The label's markup uses angle brackets; a message shows them as brackets.
  std::replace(text.begin(), text.end(), '<', '[');
  std::replace(text.begin(), text.end(), '>', ']');
  N().text = std::move(text);
  N().error = error;
  // Unscaled time lets the notice run out even while game time is paused. Posted at 10 s, a
  // success shows until 14 s and a refusal until 22 s.
  N().until = Time::unscaledTimeAsDouble() + (error ? kErrorNoticeSeconds : kNoticeSeconds);
}

class LiveReloadModule : public Module {
 public:
  explicit LiveReloadModule(bool watch) : _watch(watch) {}

  void AfterUpdate() override {
    // Tested before the watch check, so F5 works without file polling when the debug panel is
    // enabled.
    if (Input::GetKeyDown(Key::F5) && (_watch || DebugPanel::Enabled())) LiveReload::ReloadNow();
    if (!_watch) return;
    const double now = Time::unscaledTimeAsDouble();
    if (now < _nextPoll) return;
    // Counted from now, not from the missed time, so a long frame is followed by one poll and not
    // by a burst.
    _nextPoll = now + kPollSeconds;
    // A file saved with the same text (or not yet changed) stays quiet.
    if (Assets::AnyFileTouched()) {
      LiveReload::Result r = LiveReload::ReloadNow();
      (void)r;
    }
  }

  // After the interface has submitted its graphics, so the notice is on top.
  void Render() override {
    NoticeState& n = N();
    if (n.text.empty()) return;
    if (Time::unscaledTimeAsDouble() > n.until) {
      // Emptying the text is also what makes NoticeText return "" again, so expiry takes effect in
      // a rendered frame.
      n.text.clear();
      return;
    }
    const Font* font = nullptr;
    try {
      font = Assets::Get<Font>("Main");
    } catch (const DataError&) {
      return;  // a build without fonts: the log has the message
    }
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (w <= 0 || h <= 0 || !font) return;
    TextStyle style;
    style.size = std::max(14.0f, w / 30.0f);
    style.align = TextAlign::UpperLeft;
    style.wrap = true;
    style.color = Color(1, 1, 1, 1);
    const float pad = style.size * 0.6f;
    // At a width of 900 the text size is 30 and pad is 18, so lines wrap at 864.
    const Vec2 size = Draw2D::MeasureText(font, n.text, style, w - 2 * pad);
    const float top = h - pad * 0.5f, bottom = top - size.y - 2 * pad;
    const Vec2 box[4] = {{pad * 0.5f, bottom}, {w - pad * 0.5f, bottom}, {w - pad * 0.5f, top}, {pad * 0.5f, top}};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Draw2D::Quad(box, uvs, n.error ? Color(0.55f, 0.05f, 0.1f, 0.92f) : Color(0.05f, 0.35f, 0.2f, 0.9f), nullptr);
    const Vec2 text[4] = {{pad, bottom + pad}, {w - pad, bottom + pad}, {w - pad, top - pad}, {pad, top - pad}};
    Draw2D::Text(font, n.text, text, style);
  }

 private:
  bool _watch;
  double _nextPoll = 0;
};
ModuleRegistrar g_liveReloadReg("live-reload", 850, [](Runtime& rt) -> std::unique_ptr<Module> {
  return std::make_unique<LiveReloadModule>(rt.options().watch);
});
}  // namespace

LiveReload::Result LiveReload::ReloadNow() {
  Result r;
  try {
    r.applied = Assets::ReloadChanged();
  } catch (const DataError& e) {
    r.ok = false;
    r.error = e.what();
    Log::Error(std::string("live reload refused, the game keeps its data: ") + e.what());
    Post("Live reload refused, the game keeps its data:\n" + r.error, true);
    return r;
  }
  if (r.applied.empty()) {
    Log::Info("live reload: no designer file has changed");
    Post("Live reload: no designer file has changed", false);
    return r;
  }
  std::string list;
  for (const std::string& f : r.applied) list += (list.empty() ? "" : ", ") + f;
  Log::Info("live reload: " + list);
  Post("Reloaded " + list + "\nLevels and bosses change at the next level load.", false);
  return r;
}

const std::string& LiveReload::NoticeText() { return N().text; }
bool LiveReload::NoticeIsError() { return N().error; }
void LiveReload::ResetForTests() { N() = NoticeState{}; }

}  // namespace Engine
