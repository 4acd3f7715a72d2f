/*
 * Opens an SDL window with an OpenGL context and turns SDL's events into game input. BeginFrame
 * applies changed settings, then queued debug panel requests, then drains the event queue through
 * HandleEvent. That converts positions to drawable pixels with a bottom-left origin for the
 * pointer router, and sends keys, sizes and closing to DeviceInput; focus events pass through the
 * focus tracker first. The stored drawable size is shared by this conversion, the overlay and the
 * reported screen size.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Screen.h"
#include "engine/debug/DebugPanel.h"
#include "engine/platform/DebugOverlay.h"
#include "engine/platform/Web.h"
#include "engine/record/DeviceInput.h"
#include "engine/render/GL.h"

namespace Engine {

namespace {
// Gives no module both for a headless run and after a failed open, so other code finds either an
// open window or none.
ModuleRegistrar g_windowReg("window", 0, [](Runtime& rt) -> std::unique_ptr<Module> {
  if (rt.options().headless) return nullptr;
  auto w = std::make_unique<Window>(rt);
  if (!w->isOpen()) return nullptr;
  return w;
});

// Leaves out unset when it returns false, so the result must be tested before the key is read.
// Android's back button arrives as SDLK_AC_BACK and counts as Escape.
bool MapKey(SDL_Keycode code, Key& out) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out = Key::Escape; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_RETURN: out = Key::Return; return true;
    case SDLK_p: out = Key::P; return true;
    case SDLK_F1: out = Key::F1; return true;
    case SDLK_F2: out = Key::F2; return true;
    case SDLK_F5: out = Key::F5; return true;
    default: return false;
  }
}
}  // namespace

Window::Window(Runtime& runtime) : _runtime(runtime), _replaying(runtime.options().replay != nullptr) {
  // The bot's finger is the pointer; in a replay, the recording's.
  _pointer.SetDevicesIgnored(runtime.options().pointerFromGameOnly || _replaying);
  // A failed open does not stop the run: what was created is destroyed, context before window, and
  // the pointers are cleared so that the destructor finds nothing left to do.
  if (!Open()) {
    Log::Warning(std::string("no window (") + SDL_GetError() + "); running without a display");
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    _context = nullptr;
    _window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

Window::~Window() {
  _overlay.reset();  // needs the context
  if (_context) SDL_GL_DeleteContext(_context);
  if (_window) SDL_DestroyWindow(_window);
  if (_window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Each early return leaves what already exists in the members for the constructor to destroy. The
// order is fixed: attributes before the window, the window before the context, and a current
// context before GL is queried.
bool Window::Open() {
  // Mouse clicks stay mouse events; touches arrive as fingers (and SDL's
  // emulated mouse events for them are filtered by the router).
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // On X11, stops SDL from asking the window manager to turn off compositing for this window.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // Desktop: OpenGL 3.3 core. CUBEDRIVE_GLES=1 asks for OpenGL ES 3.0 instead,
  // the phones' dialect, so it can be exercised on the desktop.
  const char* gles = SDL_getenv("CUBEDRIVE_GLES");
#ifdef __EMSCRIPTEN__
  const bool es = true;  // WebGL 2 is OpenGL ES 3.0
  (void)gles;
#else
  const bool es = gles && gles[0] == '1';
#endif
  _gles = es;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  const RuntimeOptions& o = _runtime.options();
  int width = o.windowWidth, height = o.windowHeight;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas (the whole screen, in CSS pixels); SDL follows
  // it and draws at the device pixel ratio, so a phone gets sharp pixels.
  Web::CanvasCssSize(width, height);
  flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  _window = SDL_CreateWindow("cubedrive", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!_window) return false;
  _context = SDL_GL_CreateContext(_window);
  if (!_context) return false;
  if (SDL_GL_MakeCurrent(_window, _context) != 0) return false;
  // The version is major times ten plus minor, so 3.3 is 33. The reason goes into SDL's error text
  // because the constructor's warning reads it from there.
  if (GL::Version() < (GL::IsDesktop() ? 33 : 30)) {
    SDL_SetError("OpenGL 3.3 (or ES 3.0) is needed, the driver offers %d.%d", GL::Version() / 10, GL::Version() % 10);
    return false;
  }
  // On a dense display the drawable has more pixels than the window has units, so its size is
  // asked for. Screen is set directly, so the opening size does not become a recorded resize
  // event.
  SDL_GL_GetDrawableSize(_window, &_drawW, &_drawH);
  Screen::SetSize(_drawW, _drawH);
  _part.Open(_window);
  ApplySettings();
  Log::Info("window " + std::to_string(_drawW) + "x" + std::to_string(_drawH) + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

// Runs every frame, so it calls SDL only when a value differs from the last one applied. The
// starting -99 never equals the 0 or 1 computed for vertical sync, so the first call sets it.
void Window::ApplySettings() {
  // Any positive count becomes 1: a count of 2 still asks for an interval of one refresh.
  int vsync = Application::vSyncCount() > 0 ? 1 : 0;
  if (vsync != _appliedVSync) {
    _appliedVSync = vsync;
    SDL_GL_SetSwapInterval(vsync);
  }
  int sleep = Screen::sleepTimeout();
  if (sleep != _appliedSleep) {
    _appliedSleep = sleep;
    if (sleep == Screen::kNeverSleep) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
  }
}

void Window::SwapBuffers() {
  if (_window) SDL_GL_SwapWindow(_window);
}

void Window::DrawOverlay() {
  if (!_window || !DebugPanel::IsOpen()) return;
  // Made on first use because it needs the live context, then kept until the destructor, even
  // while the panel is closed.
  if (!_overlay) _overlay = std::make_unique<DebugOverlay>(_window, _context, _gles);
  _overlay->Draw(_drawW, _drawH);
}

void Window::Apply(FocusTracker::Change change) {
  if (change == FocusTracker::Change::None) return;
  bool paused = change == FocusTracker::Change::Pause;
  // Cancelled before the pause is sent, so a press in progress is dealt with ahead of the pause.
  if (paused) _pointer.Cancel();
  DeviceInput::ApplicationPause(paused);
}

void Window::BeginFrame() {
  ApplySettings();
  // The debug panel's presses of the last drawn frame come first.
  DeviceInput::ApplyQueuedPanel();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(&e);
}

void Window::HandleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  // A replay plays the recorded input: here only closing and sizing count
  // (the screen keeps the recorded size; the picture is scaled to the window).
  if (_replaying) {
    // Goes straight to the runtime, since DeviceInput::Quit would also hand the event to a
    // recorder.
    if (e.type == SDL_QUIT) _runtime.RequestQuit(0);
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      SDL_GL_GetDrawableSize(_window, &_drawW, &_drawH);
    if (e.type == SDL_WINDOWEVENT) _exposed = true;
    return;
  }
  // The overlay gets each live event first; one it uses goes no further, so the game does not
  // react to it.
  if (_overlay && _overlay->HandleEvent(raw)) return;  // a tester's press on the panel
  using Phase = PointerRouter::Phase;
  const float h = static_cast<float>(_drawH);
  int winW = 1, winH = 1;
  SDL_GetWindowSize(_window, &winW, &winH);
  // Window coordinates (top-left origin) to drawable pixels (bottom-left).
  auto fromWindow = [&](int x, int y) {
    // For a 400x800 window drawn at 800x1600 both factors are 2, so a click at (100, 200) becomes
    // (200, 1600 - 400) = (200, 1200). The test against zero avoids a division by zero for a
    // window without area.
    float sx = static_cast<float>(_drawW) / static_cast<float>(winW > 0 ? winW : 1);
    float sy = static_cast<float>(_drawH) / static_cast<float>(winH > 0 ? winH : 1);
    return Vec2(static_cast<float>(x) * sx, h - static_cast<float>(y) * sy);
  };
  switch (e.type) {
    case SDL_QUIT: DeviceInput::Quit(); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Updated at once, so pointer events later in the same queue are converted with the new
          // size.
          SDL_GL_GetDrawableSize(_window, &_drawW, &_drawH);
          DeviceInput::ScreenSize(_drawW, _drawH);
          _exposed = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED: _exposed = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Apply(_focus.On(FocusTracker::Event::FocusLost)); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Apply(_focus.On(FocusTracker::Event::FocusGained)); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: Apply(_focus.On(FocusTracker::Event::Minimized)); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: Apply(_focus.On(FocusTracker::Event::Restored)); break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: Apply(_focus.On(FocusTracker::Event::Background)); break;
    case SDL_APP_DIDENTERFOREGROUND: Apply(_focus.On(FocusTracker::Event::Foreground)); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      _pointer.Mouse(e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up, fromWindow(e.button.x, e.button.y),
                     e.button.which == SDL_TOUCH_MOUSEID);
      break;
    case SDL_MOUSEMOTION:
      _pointer.Mouse(Phase::Move, fromWindow(e.motion.x, e.motion.y), e.motion.which == SDL_TOUCH_MOUSEID);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Phase phase = e.type == SDL_FINGERDOWN ? Phase::Down : e.type == SDL_FINGERUP ? Phase::Up : Phase::Move;
      // Finger positions are fractions of the window, so they need only the drawable size: (0.25,
      // 0.25) on 800x1600 becomes (200, 0.75 * 1600) = (200, 1200).
      Vec2 p(e.tfinger.x * static_cast<float>(_drawW), (1.0f - e.tfinger.y) * h);
      _pointer.Finger(phase, e.tfinger.fingerId, p, e.tfinger.touchId == SDL_MOUSE_TOUCHID);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key key;
      // Auto-repeat is dropped, so a held key gives one down and one up.
      if (e.key.repeat == 0 && MapKey(e.key.keysym.sym, key)) DeviceInput::KeyChange(key, e.type == SDL_KEYDOWN);
      break;
    }
    default: break;
  }
}

}  // namespace Engine
