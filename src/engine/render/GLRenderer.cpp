// The OpenGL 3.3 core renderer. Owned by the runtime as the "renderer"
// module when a window exists; see Renderer.h for what a frame draws.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/debug/DebugPanel.h"
#include "engine/platform/Web.h"
#include "engine/platform/Window.h"
#include "engine/record/ReplayPlayer.h"
#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Effects.h"
#include "engine/render/FrameHash.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShownList2D.h"
#include "engine/render/VoxelModel.h"

namespace Engine {

namespace {

// ---- shaders --------------------------------------------------------------------
const char* kLitVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 8) in vec4 a_color;
layout(location = 9) in float a_emission;
#if INSTANCED
layout(location = 3) in mat4 i_model;
layout(location = 7) in vec4 i_color;
#else
uniform mat4 u_model;
uniform vec4 u_color;
#endif
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform vec4 u_texST;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadowPos;
out float v_depth;
out vec3 v_world;
out float v_emission;
void main() {
#if INSTANCED
  mat4 model = i_model;
  vec4 color = i_color;
#else
  mat4 model = u_model;
  vec4 color = u_color;
#endif
  vec4 world = model * vec4(a_pos, 1.0);
  v_world = world.xyz;
  v_normal = mat3(model) * a_normal;
  v_uv = a_uv * u_texST.xy + u_texST.zw;
  v_color = color * a_color;
  v_emission = a_emission;
  v_shadowPos = u_lightViewProj * world;
  gl_Position = u_viewProj * world;
  v_depth = gl_Position.w;
}
)";

// Unlit materials skip to the fog. Lit ones add ambient and diffuse light, the latter dimmed by
// the shadow map: with strength 0.6 a fully shadowed point keeps 0.4 of it. Points outside the
// light box count as lit. Ambient is 1.0 facing up and 0.5 facing down, and emission blends back
// towards the base colour. A normal from derivatives may point either way, hence the flip towards
// the eye. The fog factor is squared: halfway through the range it covers a quarter.
const char* kLitFS = R"(
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadowPos;
in float v_depth;
in vec3 v_world;
in float v_emission;
uniform sampler2D u_tex;
uniform sampler2DShadow u_shadowMap;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform float u_shadowStrength;
uniform int u_unlit;
uniform int u_shadowed;
uniform vec2 u_shadowTexel;
uniform vec3 u_fogColor;
uniform vec2 u_fog;  // start, 1 / (end - start)
uniform int u_flat;       // corners-only mesh: face normals from screen derivatives
uniform vec3 u_camPos;
uniform vec3 u_camForward;
uniform int u_ortho;
out vec4 o_color;
void main() {
  vec4 base = texture(u_tex, v_uv) * v_color;
  vec3 rgb = base.rgb;
  if (u_unlit == 0) {
    vec3 n;
    if (u_flat != 0) {
      n = normalize(cross(dFdx(v_world), dFdy(v_world)));
      vec3 toEye = u_ortho != 0 ? -u_camForward : u_camPos - v_world;
      if (dot(n, toEye) < 0.0) n = -n;
    } else {
      n = normalize(v_normal);
    }
    float ndl = max(dot(n, u_toLight), 0.0);
    float lit = 1.0;
    if (u_shadowed != 0 && ndl > 0.0) {
      vec3 p = v_shadowPos.xyz / v_shadowPos.w * 0.5 + 0.5;
      if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) {
        // Two bilinear comparison taps: cheap, soft enough at this map size.
        float bias = 0.0015;
        lit = 0.5 * (texture(u_shadowMap, vec3(p.xy + vec2(-0.5, 0.25) * u_shadowTexel, p.z - bias)) +
                     texture(u_shadowMap, vec3(p.xy + vec2(0.5, -0.25) * u_shadowTexel, p.z - bias)));
      }
    }
    float shade = 1.0 - u_shadowStrength * (1.0 - lit);
    // Sky light from above, a little less from below, keeps unlit faces apart.
    vec3 ambient = u_ambient * (0.75 + 0.25 * n.y);
    rgb = mix(base.rgb * (ambient + u_lightColor * ndl * shade), base.rgb, v_emission);
  }
  float fog = clamp((v_depth - u_fog.x) * u_fog.y, 0.0, 1.0);
  o_color = vec4(mix(rgb, u_fogColor, fog * fog), base.a);
}
)";

// Needs the position and the model matrix alone, which lets the shadow pass draw the welded,
// positions-only copy of a mesh.
const char* kDepthVS = R"(
layout(location = 0) in vec3 a_pos;
#if INSTANCED
layout(location = 3) in mat4 i_model;
#else
uniform mat4 u_model;
#endif
uniform mat4 u_lightViewProj;
void main() {
#if INSTANCED
  gl_Position = u_lightViewProj * i_model * vec4(a_pos, 1.0);
#else
  gl_Position = u_lightViewProj * u_model * vec4(a_pos, 1.0);
#endif
}
)";

const char* kDepthFS = R"(
void main() {}
)";

// Takes vertices already placed on the CPU, in world space for sprites, labels, particles and
// trails, or in pixels for the 2D list; u_viewProj tells the two uses apart.
const char* kQuadVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// The limit lies just above 1/255 (about 0.0039), so fragments with an alpha of 0 or 1 out of 255
// are dropped.
const char* kQuadFS = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
  vec4 c = texture(u_tex, v_uv) * v_color;
  if (c.a < 0.004) discard;
  o_color = c;
}
)";

// Builds one shader from three strings, so that a single body yields the instanced and the
// single-object variant. A failed compile is logged and the name is still returned; the link that
// follows then fails and logs as well.
GLuint Compile(GLenum type, const char* body, const char* defines) {
  GLuint s = glCreateShader(type);
  // The same shaders serve desktop GL 3.3 and the phones' OpenGL ES 3.0.
  const char* header = GL::IsDesktop() ? "#version 330 core\n"
                                       : "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
  // GLSL wants #version ahead of everything else, so the header comes first; the defines come
  // before the body, whose #if INSTANCED tests them.
  const char* parts[3] = {header, defines, body};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("shader compile failed: ") + log);
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, const char* defines) {
  GLuint p = glCreateProgram();
  GLuint v = Compile(GL_VERTEX_SHADER, vs, defines), f = Compile(GL_FRAGMENT_SHADER, fs, defines);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("shader link failed: ") + log);
  }
  // Deleting here only marks the shaders: GL keeps them as long as they are attached to the
  // program.
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

// A variant of the lit shader with its uniform locations. A uniform the variant does not have,
// such as u_model in the instanced one, gives -1, and GL ignores a glUniform call on -1, so
// DrawMeshes can set the shared uniforms for either variant.
struct LitProgram {
  GLuint id = 0;
  GLint model, color, viewProj, lightViewProj, texST, tex, shadowMap, toLight, lightColor, ambient, shadowStrength,
      unlit, shadowed, shadowTexel, fogColor, fog, flat, camPos, camForward, ortho;
  void Build(const char* defines) {
    id = Link(kLitVS, kLitFS, defines);
    auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
    model = u("u_model"), color = u("u_color"), viewProj = u("u_viewProj"), lightViewProj = u("u_lightViewProj");
    texST = u("u_texST"), tex = u("u_tex"), shadowMap = u("u_shadowMap"), toLight = u("u_toLight");
    lightColor = u("u_lightColor"), ambient = u("u_ambient"), shadowStrength = u("u_shadowStrength");
    unlit = u("u_unlit"), shadowed = u("u_shadowed"), shadowTexel = u("u_shadowTexel");
    fogColor = u("u_fogColor"), fog = u("u_fog");
    flat = u("u_flat"), camPos = u("u_camPos"), camForward = u("u_camForward"), ortho = u("u_ortho");
  }
};

struct DepthProgram {
  GLuint id = 0;
  GLint model, lightViewProj;
  void Build(const char* defines) {
    id = Link(kDepthVS, kDepthFS, defines);
    model = glGetUniformLocation(id, "u_model");
    lightViewProj = glGetUniformLocation(id, "u_lightViewProj");
  }
};

// ---- per-frame data ---------------------------------------------------------------
struct Instance {
  // This layout goes to the GPU byte for byte through SetInstanceAttribs. SceneHash also reads the
  // raw bytes, so a new member that brings padding could make equal frames look different.
  Mat4 model;
  Vec4 color;
};

// Objects that share a mesh, a material and the shadow flag, drawn with one call when instancing
// is on. Gather copies the lists into _frameInstances, visible instances first and shadowOnly
// right after, so `first` plus a count describes either pass.
struct MeshBatch {
  const Mesh* mesh;
  const Material* material;
  bool castShadows;
  std::vector<Instance> instances;   // kept across frames for their capacity
  std::vector<float> depths;         // transparent batches: view depth per instance
  std::vector<Instance> shadowOnly;  // off screen but inside the shadow box: shadow pass only
  size_t first = 0;                  // offset into the frame's instance buffer
};

struct WorldVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
};

// A stretch of consecutive vertices with one texture, and so one draw call. Runs are drawn in list
// order, which keeps the far-to-near order of the quads.
struct QuadRun {
  const Texture* texture;
  uint32_t firstVertex, vertexCount;
};

enum class ItemKind : uint8_t { Sprite, Label, Particles, Trail };
// A see-through object waiting to be sorted. `kind` tells which class `component` really is;
// BuildWorldQuads relies on it for its static_cast, so the two have to be set together.
struct WorldItem {
  float depth;
  int order;
  ItemKind kind;
  Component* component;
};

struct Frustum {
  Vec4 planes[6];
  // A point is inside when x, y and z lie between -w and w in clip space. Written with the matrix
  // rows, each comparison is a plane: x >= -w turns into row 3 + row 0. glm stores columns, so the
  // transpose makes the rows available as t[i]. Dividing by the normal's length then makes plane
  // values distances in world units.
  void From(const Mat4& m) {
    Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  // Rejects a sphere that lies wholly behind one plane: with radius 2, a centre 1.5 outside is
  // kept and one 2.5 outside is dropped. Near the corners an invisible sphere may pass, which
  // costs a draw but loses nothing.
  bool Sphere(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// Software GL rasterises every shadow texel: 1024 is the sharpest size that
// keeps the depth pass cheap at phone resolutions.
constexpr int kShadowSize = 1024;

class GLRenderer : public Renderer {
 public:
  // Each renderer takes the next context number, starting at 1. Upload and BindTexture compare it
  // with the number stored in an asset and create new GL names when the asset was last used by an
  // earlier renderer.
  GLRenderer(Runtime& rt, Window& w) : _runtime(rt), _window(w), _context(++s_contexts) {}
  ~GLRenderer() override;

  bool isNull() const override { return false; }
  void Start() override;
  void Render() override;
  void Shutdown() override;
  void Finish() override { glFinish(); }
  std::string StatsReport() override;

 private:
  void Upload(const Mesh* m);
  void BindTexture(const Texture* t, int unit);
  MeshBatch& BatchFor(const Mesh* mesh, const Material* mat, bool castShadows);
  void Gather(const Camera& cam);
  void FitShadowBox(const Light& light, const Camera& cam);
  void DrawShadowMap();
  void DrawMeshes(const Camera& cam, const Light* light, bool transparent);
  // corners: draw the welded positions-only copy (shadow pass, flat meshes).
  void DrawBatch(MeshBatch& b, bool depthOnly, bool corners);
  void SetInstanceAttribs(size_t first);
  void BuildWorldQuads(const Camera& cam);
  void DrawQuads(const std::vector<WorldVertex>& verts, const std::vector<QuadRun>& runs, const Mat4& viewProj);
  // The 2D list; with `clip`, only what falls inside that rectangle.
  void Draw2DList(const PixelRect* clip = nullptr);
  void Capture();
  // Digests of what the frame is about to draw (see FrameHash.h).
  uint64_t SceneHash(const Camera* cam, const Light* light, int w, int h) const;
  uint64_t ShadowHash() const;
  uint64_t ScreenHash() const;
  // The still-screen picture of the 3D scene: drawn into _sceneFbo, then
  // copied to the window under the 2D list while the scene stays the same.
  void EnsureSceneTarget(int w, int h);
  void DrawSceneTexture(int w, int h);
  void UploadInstances();
  void DrawScene(const Camera* cam, const Light* light, GLuint target, int w, int h);
  void PushQuad(const Vec3 c[4], const Vec2 uv[4], const Vec4& color, const Texture* tex);

  Runtime& _runtime;
  Window& _window;
  // Meshes and textures outlive a renderer (assets stay loaded), so they
  // remember which context holds their GL names.
  static inline uint32_t s_contexts = 0;
  uint32_t _context;
  LitProgram _lit, _litSingle;
  DepthProgram _depth, _depthSingle;
  GLuint _quadProgram = 0;
  GLint _quadViewProj = -1, _quadTex = -1;
  GLuint _instanceVbo = 0;
  size_t _instanceCapacity = 0;
  GLuint _quadVao = 0, _quadVbo = 0;
  size_t _quadCapacity = 0;
  GLuint _white = 0;
  GLuint _shadowFbo = 0, _shadowTex = 0;
  Mat4 _lightViewProj{1.0f};
  bool _shadowsDrawn = false;

  std::vector<MeshBatch> _batches;
  size_t _lastBatch = 0;
  std::vector<Instance> _frameInstances;
  std::vector<WorldItem> _items;
  std::vector<WorldVertex> _worldVerts;
  std::vector<QuadRun> _worldRuns;
  std::vector<WorldVertex> _screenVerts;
  std::vector<uint32_t> _order;
  Frustum _frustum;
  Frustum _shadowFrustum;
  bool _shadowsWanted = false;
  FrameStats _stats;
  const Mesh* _cube = nullptr;

  // Skipping what did not change. The shadow map is kept while no caster
  // moved and the light box stayed; on a still screen the whole frame is
  // skipped when nothing drawn changed, and the 3D pass when only the 2D
  // list did. Application::redrawAlways() turns the skipping off (still
  // screens are then drawn in full through the same scene target).
  bool _redrawAlways = false;
  bool _shadowValid = false;
  Mat4 _shadowViewProj{0.0f};
  uint64_t _shadowHash = 0;
  // False after the light box moved: the map was then drawn without a digest of its casters, so
  // _shadowHash does not describe it.
  bool _shadowHashKnown = false;
  bool _sceneValid = false;  // _sceneFbo holds the picture of _sceneHash
  uint64_t _sceneHash = 0, _screenHash = 0;
  bool _presented = false;  // the window shows _sceneHash + _screenHash
  GLuint _sceneFbo = 0, _sceneColor = 0, _sceneDepth = 0;
  int _sceneW = 0, _sceneH = 0;
  // Falls to false for good once the framebuffer turns out incomplete; still screens are then
  // drawn straight into the window.
  bool _sceneTargetOk = true;
  int64_t _framesSkipped = 0, _scenesReused = 0, _shadowsReused = 0;
  // Frames shown in part (PartialPresent.h): the back buffer holds the
  // picture last shown, and the 2D list it was made with is kept here.
  bool _backHolds = false;
  int _backW = 0, _backH = 0;
  ShownList2D _shown;
  int64_t _framesInPart = 0;
  double _partPixels = 0;  // the share of the window they drew, summed

  bool _reportedError = false;
  bool _captureShown = false;
  std::vector<uint8_t> _capture;
  int _captureW = 0, _captureH = 0;
};

GLRenderer::~GLRenderer() {
  // The context goes with the window; deleting names first keeps drivers quiet.
  if (_instanceVbo) glDeleteBuffers(1, &_instanceVbo);
  if (_quadVbo) glDeleteBuffers(1, &_quadVbo);
  if (_quadVao) glDeleteVertexArrays(1, &_quadVao);
  if (_white) glDeleteTextures(1, &_white);
  if (_shadowTex) glDeleteTextures(1, &_shadowTex);
  if (_shadowFbo) glDeleteFramebuffers(1, &_shadowFbo);
  if (_sceneFbo) glDeleteFramebuffers(1, &_sceneFbo);
  if (_sceneColor) glDeleteTextures(1, &_sceneColor);
  if (_sceneDepth) glDeleteRenderbuffers(1, &_sceneDepth);
}

void GLRenderer::Start() {
  _redrawAlways = Application::redrawAlways();
  const char* shown = std::getenv("CUBEDRIVE_SCREENSHOT_WINDOW");
  _captureShown = shown && shown[0] == '1';
  _lit.Build("#define INSTANCED 1\n");
  _litSingle.Build("#define INSTANCED 0\n");
  _depth.Build("#define INSTANCED 1\n");
  _depthSingle.Build("#define INSTANCED 0\n");
  _quadProgram = Link(kQuadVS, kQuadFS, "");
  _quadViewProj = glGetUniformLocation(_quadProgram, "u_viewProj");
  _quadTex = glGetUniformLocation(_quadProgram, "u_tex");

  glGenBuffers(1, &_instanceVbo);
  glGenVertexArrays(1, &_quadVao);
  glGenBuffers(1, &_quadVbo);
  // The vertex array remembers the layout and the buffer, so the quad draws just bind _quadVao and
  // refill _quadVbo.
  glBindVertexArray(_quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                        reinterpret_cast<void*>(offsetof(WorldVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                        reinterpret_cast<void*>(offsetof(WorldVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                        reinterpret_cast<void*>(offsetof(WorldVertex, color)));
  glBindVertexArray(0);

  // Stands in for a missing texture: sampling it gives 1 in all four channels, so colour alone
  // decides and the shaders need no untextured variant.
  const uint32_t white = 0xFFFFFFFFu;
  glGenTextures(1, &_white);
  glBindTexture(GL_TEXTURE_2D, _white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenTextures(1, &_shadowTex);
  glBindTexture(GL_TEXTURE_2D, _shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  // With comparison mode on, linear filtering usually blends the results of four depth
  // comparisons, not four depths, so a shadow edge gets values between 0 and 1 from a single
  // texture read.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &_shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTex, 0);
  // The framebuffer has a depth attachment alone, so colour output and reading are switched off;
  // desktop GL 3.3 would otherwise report it as incomplete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Warning("shadow map framebuffer incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Creates the GL copy of a mesh on its first draw in this context and returns at once afterwards.
// The test looks at the context alone, so vertices edited later are not sent again. Two vertex
// arrays are made: the full one, and a positions-only one with welded corners for the shadow pass
// and for flat meshes.
void GLRenderer::Upload(const Mesh* m) {
  if (m->gpuContext == _context) return;
  m->gpuContext = _context;
  glGenVertexArrays(1, &m->gpuVao);
  glGenBuffers(1, &m->gpuVbo);
  glGenBuffers(1, &m->gpuIbo);
  glBindVertexArray(m->gpuVao);
  glBindBuffer(GL_ARRAY_BUFFER, m->gpuVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(MeshVertex)), m->vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // Left disabled otherwise, in which case the shader reads the constants that DrawMeshes sets for
  // attributes 8 and 9: white and no emission.
  if (m->vertexColors) {
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, emission)));
  }
  // The index buffer binding is stored in the vertex array that is bound, so this has to happen
  // before another one is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->gpuIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
               m->indices.data(), GL_STATIC_DRAW);
  // Instance attributes come from the shared instance buffer (offsets set per batch).
  glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
  // Attributes 3 to 6 are the matrix columns and 7 is the colour; a divisor of 1 makes them
  // advance once per instance instead of once per vertex.
  for (int i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribDivisor(3 + i, 1);
  }

  // The shadow pass needs positions only: weld vertices that share a corner.
  std::vector<Vec3> corners;
  // remap[i] is the corner that vertex i was welded to. A cube with 24 vertices, four per face,
  // ends up with 8 corners.
  std::vector<uint32_t> remap(m->vertices.size());
  if (m->vertices.size() <= 512) {
    // Small meshes: a linear search beats hashing floats.
    for (size_t i = 0; i < m->vertices.size(); ++i) {
      const Vec3& p = m->vertices[i].position;
      size_t j = 0;
      while (j < corners.size() && corners[j] != p) ++j;
      if (j == corners.size()) corners.push_back(p);
      remap[i] = static_cast<uint32_t>(j);
    }
  } else {
    // Voxel models: thousands of vertices on a few hundred shared corners.
    struct Bits {
      // Mixes the raw bits of the three floats. A collision merely costs time: the map still
      // compares the positions, so two different corners are not welded.
      size_t operator()(const Vec3& p) const {
        uint32_t b[3];
        std::memcpy(b, glm::value_ptr(p), sizeof b);
        return (static_cast<size_t>(b[0]) * 73856093u) ^ (static_cast<size_t>(b[1]) * 19349663u) ^
               (static_cast<size_t>(b[2]) * 83492791u);
      }
    };
    std::unordered_map<Vec3, uint32_t, Bits> seen;
    seen.reserve(m->vertices.size());
    for (size_t i = 0; i < m->vertices.size(); ++i) {
      const Vec3& p = m->vertices[i].position;
      auto [it, added] = seen.try_emplace(p, static_cast<uint32_t>(corners.size()));
      if (added) corners.push_back(p);
      remap[i] = it->second;
    }
  }
  // Flat when every vertex carries its triangle's face normal: then the
  // corners-only copy shades the same with normals from derivatives.
  m->gpuFlat = true;
  // The loop ends after the first triangle that fails. A dot product of 0.999 allows about 2.5
  // degrees between a vertex normal and the face, enough for rounding but not for smooth shading.
  for (size_t t = 0; t + 2 < m->indices.size() && m->gpuFlat; t += 3) {
    const MeshVertex& a = m->vertices[m->indices[t]];
    const MeshVertex& b = m->vertices[m->indices[t + 1]];
    const MeshVertex& c = m->vertices[m->indices[t + 2]];
    Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    float len = glm::length(face);
    // A triangle without area has no normal to compare and covers no pixels, so it does not count
    // against flatness.
    if (len < 1e-12f) continue;
    face /= len;
    for (const MeshVertex* v : {&a, &b, &c})
      if (glm::dot(glm::normalize(v->normal), face) < 0.999f) m->gpuFlat = false;
  }
  std::vector<uint32_t> depthIndices(m->indices.size());
  for (size_t i = 0; i < m->indices.size(); ++i) depthIndices[i] = remap[m->indices[i]];
  m->gpuDepthIndexCount = static_cast<int32_t>(depthIndices.size());
  glGenVertexArrays(1, &m->gpuDepthVao);
  glGenBuffers(1, &m->gpuDepthVbo);
  glGenBuffers(1, &m->gpuDepthIbo);
  glBindVertexArray(m->gpuDepthVao);
  glBindBuffer(GL_ARRAY_BUFFER, m->gpuDepthVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(Vec3)), corners.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->gpuDepthIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(depthIndices.size() * sizeof(uint32_t)),
               depthIndices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
  for (int i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribDivisor(3 + i, 1);
  }
  glBindVertexArray(0);
}

void GLRenderer::SetInstanceAttribs(size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
  size_t base = first * sizeof(Instance);
  for (int i = 0; i < 4; ++i)
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, model) + sizeof(Vec4) * i));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
}

// Binds a texture to a unit and uploads its pixels when the context or the version differs from
// what was last sent. A null or empty texture becomes the white one. The unit stays active
// afterwards.
void GLRenderer::BindTexture(const Texture* t, int unit) {
  glActiveTexture(GL_TEXTURE0 + unit);
  if (!t || t->width() <= 0) {
    glBindTexture(GL_TEXTURE_2D, _white);
    return;
  }
  if (t->gpuContext != _context) {
    t->gpuContext = _context;
    t->gpuVersion = 0;
    glGenTextures(1, &t->gpuHandle);
  }
  glBindTexture(GL_TEXTURE_2D, t->gpuHandle);
  if (t->gpuVersion != t->version()) {
    t->gpuVersion = t->version();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    // Mipmaps are rebuilt with each upload, as the linear minification filter reads them. The
    // filter setting is applied just here, so changing it alone shows no effect until the version
    // changes too.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->filter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filter ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
}

// Finds the batch for this combination, or makes one. The reference holds until the next call,
// which may grow _batches and move its elements, so the callers fill it straight away.
MeshBatch& GLRenderer::BatchFor(const Mesh* mesh, const Material* mat, bool castShadows) {
  if (_lastBatch < _batches.size()) {
    MeshBatch& b = _batches[_lastBatch];
    if (b.mesh == mesh && b.material == mat && b.castShadows == castShadows) return b;
  }
  for (size_t i = 0; i < _batches.size(); ++i) {
    MeshBatch& b = _batches[i];
    if (b.mesh == mesh && b.material == mat && b.castShadows == castShadows) {
      _lastBatch = i;
      return b;
    }
  }
  // Reuse a batch that stayed empty last frame before growing the list.
  for (size_t i = 0; i < _batches.size(); ++i)
    if (_batches[i].instances.empty() && _batches[i].first == SIZE_MAX) {
      _batches[i].mesh = mesh;
      _batches[i].material = mat;
      _batches[i].castShadows = castShadows;
      _lastBatch = i;
      return _batches[i];
    }
  _batches.push_back(MeshBatch{mesh, mat, castShadows, {}, {}, {}, 0});
  _lastBatch = _batches.size() - 1;
  return _batches.back();
}

// Sorts mesh renderers, voxel renderers and cube particles into batches, then lays the batches out
// in _frameInstances. _frustum, _shadowsWanted and _shadowFrustum have to be set for this frame
// before, as they decide what is culled. Culled objects also stay out of the scene digest.
void GLRenderer::Gather(const Camera& cam) {
  // Batches that got nothing last frame are marked free for reuse (their
  // mesh and material pointers may be stale after assets were unloaded).
  for (MeshBatch& b : _batches) {
    b.first = b.instances.empty() && b.shadowOnly.empty() ? SIZE_MAX : 0;
    b.instances.clear();
    b.shadowOnly.clear();
    b.depths.clear();
  }
  const Vec3 camPos = cam.transform()->position();
  const Vec3 camFwd = cam.transform()->forward();
  for (MeshRenderer* r : Registry<MeshRenderer>::All()) {
    const Mesh* mesh = r->mesh;
    if (!mesh || mesh->indices.empty()) continue;
    const Mat4& m = r->transform()->localToWorldMatrix();
    Vec3 localCenter = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
    Vec3 c = Vec3(m * Vec4(localCenter, 1.0f));
    // The largest axis scale is used, so the sphere still covers the mesh under uneven scaling. A
    // 2 x 2 x 2 box has a half diagonal of 1.73; scaled by (1, 3, 1) its radius is 5.2.
    float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    float radius = glm::length(mesh->boundsMax - mesh->boundsMin) * 0.5f * scale;
    const Material* mat = r->drawMaterial();
    if (!_frustum.Sphere(c, radius)) {
      // Off screen, but it may still throw a shadow into view.
      bool casts = _shadowsWanted && r->castShadows && mat->castShadows && !mat->transparent;
      if (casts && _shadowFrustum.Sphere(c, radius)) BatchFor(mesh, mat, true).shadowOnly.push_back({m, Vec4(0.0f)});
      else ++_stats.culled;
      continue;
    }
    MeshBatch& b = BatchFor(mesh, mat, r->castShadows && mat->castShadows);
    b.instances.push_back({m, r->GetColor().ToVec4()});
    // Goes in step with the push above: depths[i] belongs to instances[i].
    if (mat->transparent) b.depths.push_back(glm::dot(c - camPos, camFwd));
  }
  // Voxel models: one shared mesh per model, batched like mesh renderers.
  for (VoxelRenderer* r : Registry<VoxelRenderer>::All()) {
    const Mesh* mesh = r->mesh();
    if (!mesh || mesh->indices.empty()) continue;
    const Mat4 m = r->transform()->localToWorldMatrix() * r->MeshToLocal();
    Vec3 c = Vec3(m * Vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1.0f));
    float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    float radius = glm::length(mesh->boundsMax - mesh->boundsMin) * 0.5f * scale;
    const Material* mat = r->drawMaterial();
    if (!_frustum.Sphere(c, radius)) {
      bool casts = _shadowsWanted && r->castShadows && mat->castShadows && !mat->transparent;
      if (casts && _shadowFrustum.Sphere(c, radius)) BatchFor(mesh, mat, true).shadowOnly.push_back({m, Vec4(0.0f)});
      else ++_stats.culled;
      continue;
    }
    MeshBatch& b = BatchFor(mesh, mat, r->castShadows && mat->castShadows);
    b.instances.push_back({m, r->GetColor().ToVec4()});
    if (mat->transparent) b.depths.push_back(glm::dot(c - camPos, camFwd));
  }
  // Cube particles draw as instances of the cube mesh.
  for (ParticleBurst* p : Registry<ParticleBurst>::All()) {
    if (p->shape != ParticleShape::Cube || p->particles().empty()) continue;
    const Material* mat = p->material ? p->material : Material::Default();
    MeshBatch& b = BatchFor(_cube, mat, false);
    for (const Particle& q : p->particles()) {
      float s = p->SizeAt(q);
      // The size serves as the radius: the corners of a cube with edge s lie 0.87 s from its
      // centre. A particle whose size has blended down to 0 draws nothing.
      if (s <= 0 || !_frustum.Sphere(q.position, s)) continue;
      Mat4 model =
          glm::translate(Mat4(1.0f), q.position) * glm::mat4_cast(Euler(q.rotation)) * glm::scale(Mat4(1.0f), Vec3(s));
      Color c = p->ColorAt(q);
      // The material's colour is already in ColorAt.
      b.instances.push_back({model, c.ToVec4()});
      if (mat->transparent) b.depths.push_back(glm::dot(q.position - camPos, camFwd));
    }
  }
  // Sort transparent instances far to near, then lay every batch out in one buffer.
  _frameInstances.clear();
  for (MeshBatch& b : _batches) {
    if (b.instances.empty() && b.shadowOnly.empty()) continue;
    if (b.material->transparent && b.depths.size() == b.instances.size() && b.instances.size() > 1) {
      // Sorts indices instead of the instances themselves. Depths 3, 9 and 5 give the order 1, 2,
      // 0, so the farthest is drawn first and nearer ones blend over it.
      _order.resize(b.instances.size());
      for (uint32_t i = 0; i < _order.size(); ++i) _order[i] = i;
      std::sort(_order.begin(), _order.end(), [&](uint32_t x, uint32_t y) { return b.depths[x] > b.depths[y]; });
      b.first = _frameInstances.size();
      for (uint32_t i : _order) _frameInstances.push_back(b.instances[i]);
    } else {
      b.first = _frameInstances.size();
      _frameInstances.insert(_frameInstances.end(), b.instances.begin(), b.instances.end());
    }
    // Behind the visible ones, so the colour pass can stop after instances.size() while the shadow
    // pass goes on. Transparent batches have none, since off-screen casting requires an opaque
    // material.
    _frameInstances.insert(_frameInstances.end(), b.shadowOnly.begin(), b.shadowOnly.end());
    _stats.instances += static_cast<int>(b.instances.size());
    ++_stats.batches;
  }
}

// Sends _frameInstances to the GPU; the `first` values set by Gather index into this buffer. When
// it has to grow, it at least doubles: a capacity of 8000 bytes and a need of 8800 give 16000.
void GLRenderer::UploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
  size_t bytes = _frameInstances.size() * sizeof(Instance);
  if (bytes > _instanceCapacity) {
    _instanceCapacity = std::max(bytes, _instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
  } else {
    // Orphan the old storage so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _frameInstances.data());
}

// Draws one batch with the program the caller has bound. With depthOnly the off-screen casters are
// included; with corners the welded copy is drawn, which has as many indices as the full mesh.
void GLRenderer::DrawBatch(MeshBatch& b, bool depthOnly, bool corners) {
  const Mesh* mesh = b.mesh;
  Upload(mesh);
  glBindVertexArray(corners ? mesh->gpuDepthVao : mesh->gpuVao);
  GLsizei count = corners ? mesh->gpuDepthIndexCount : static_cast<GLsizei>(mesh->indices.size());
  // The shadow pass also draws the off-screen casters laid out after the visible ones.
  size_t n = b.instances.size() + (depthOnly ? b.shadowOnly.size() : 0);
  if (n == 0) return;
  if (_instancing) {
    SetInstanceAttribs(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(n));
    ++_stats.drawCalls;
    return;
  }
  // The baseline path: one draw call per object with its own uniforms.
  GLint modelLoc = depthOnly ? _depthSingle.model : _litSingle.model;
  for (size_t i = 0; i < n; ++i) {
    // Read from _frameInstances and not from b.instances, because that copy has the sorted order
    // and the shadow-only instances at its end.
    const Instance& in = _frameInstances[b.first + i];
    glUniformMatrix4fv(modelLoc, 1, GL_FALSE, glm::value_ptr(in.model));
    if (!depthOnly) glUniform4fv(_litSingle.color, 1, glm::value_ptr(in.color));
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
  }
}

// Sets _lightViewProj and from it _shadowFrustum. The box is shadowDistance wide and centred on
// the plane y = 0, ahead of the camera by 0.8 of the half width: 16 units for a distance of 40.
// Thus more of the map covers what is in view than what is behind.
void GLRenderer::FitShadowBox(const Light& light, const Camera& cam) {
  // Fit an orthographic box around the part of the track in front of the camera.
  Vec3 dir = glm::normalize(light.direction());
  Vec3 camPos = cam.transform()->position();
  Vec3 fwd = cam.transform()->forward();
  // A camera looking straight up or down has no horizontal direction to normalize, so +z is used.
  Vec3 flatFwd = glm::length(Vec3(fwd.x, 0, fwd.z)) > 1e-3f ? glm::normalize(Vec3(fwd.x, 0, fwd.z)) : Vec3(0, 0, 1);
  float half = light.shadowDistance * 0.5f;
  Vec3 focus = Vec3(camPos.x, 0, camPos.z) + flatFwd * (half * 0.8f);
  // lookAt needs an up vector that is not parallel to the view direction, which +y would be for a
  // light from straight above.
  Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // The eye stands two half widths before the focus, about the middle of the depth range that ends
  // at four, so casters above the focus are covered as well as ground beyond it.
  Mat4 view = glm::lookAtLH(focus - dir * (half * 2), focus, up);
  // Snap the box to whole shadow texels so the edges do not crawl as the camera moves.
  Vec4 origin = view * Vec4(0, 0, 0, 1);
  float texel = (2 * half) / kShadowSize;
  Vec2 snap(std::fmod(origin.x, texel), std::fmod(origin.y, texel));
  Mat4 proj = glm::orthoLH_NO(-half, half, -half, half, 0.1f, half * 4);
  // Shifts the picture by the part of a texel by which the world origin misses the grid. With half
  // = 20 a texel is 0.0390625 units; origin.x = 1.0 is 25.6 texels, and the remainder 0.0234375
  // becomes a shift of 0.00117, or 0.6 texels. Standing left of proj, the translation acts after
  // the projection.
  proj = glm::translate(Mat4(1.0f), Vec3(-snap.x / half, -snap.y / half, 0)) * proj;
  _lightViewProj = proj * view;
  _shadowFrustum.From(_lightViewProj);
}

// Renders the depth of the opaque casters as the light sees them. FitShadowBox, Gather and
// UploadInstances have to run before. It leaves the window's framebuffer bound and the viewport at
// the map's size, so DrawScene sets both after it.
void GLRenderer::DrawShadowMap() {
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light, more on steep slopes, so that surfaces
  // do not shadow themselves; the shader's bias adds to this.
  glPolygonOffset(1.5f, 2.0f);
  // Only faces turned to the light go into the map: half the triangles, and
  // the software rasteriser pays per triangle.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  const DepthProgram& prog = _instancing ? _depth : _depthSingle;
  glUseProgram(prog.id);
  glUniformMatrix4fv(prog.lightViewProj, 1, GL_FALSE, glm::value_ptr(_lightViewProj));
  for (MeshBatch& b : _batches)
    if (b.castShadows && !b.material->transparent) DrawBatch(b, true, true);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  _shadowsDrawn = true;
}

// Draws either the opaque or the transparent batches; the caller sets blending and depth writes to
// match. Without a light, a fixed direction, white light and half grey ambient are used.
void GLRenderer::DrawMeshes(const Camera& cam, const Light* light, bool transparent) {
  const LitProgram& p = _instancing ? _lit : _litSingle;
  glUseProgram(p.id);
  Mat4 vp = cam.viewProjectionMatrix();
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
  glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(_lightViewProj));
  Vec3 toLight = light ? -glm::normalize(light->direction()) : glm::normalize(Vec3(0.3f, 1, -0.5f));
  Color lc = light ? light->color : Color::White();
  float li = light ? light->intensity : 1.0f;
  Color amb = light ? light->ambientColor : Color(0.5f, 0.5f, 0.5f, 1);
  glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
  glUniform3f(p.lightColor, lc.r * li, lc.g * li, lc.b * li);
  glUniform3f(p.ambient, amb.r, amb.g, amb.b);
  glUniform1f(p.shadowStrength, light ? light->shadowStrength : 0.0f);
  glUniform2f(p.shadowTexel, 1.0f / kShadowSize, 1.0f / kShadowSize);
  const Color& bg = cam.backgroundColor;
  glUniform3f(p.fogColor, bg.r, bg.g, bg.b);
  // A start of 0 or below means 35 % of the far plane, and an end not beyond the start means the
  // far plane. With far = 200 and neither set, fog runs from 70 to 200, and the shader gets 1 /
  // 130 to multiply by.
  float fogStart = cam.fogStart > 0 ? cam.fogStart : cam.farClipPlane * 0.35f;
  float fogEnd = cam.fogEnd > fogStart ? cam.fogEnd : std::max(cam.farClipPlane, fogStart + 1.0f);
  glUniform2f(p.fog, fogStart, 1.0f / std::max(1e-3f, fogEnd - fogStart));
  glUniform1i(p.tex, 0);
  glUniform1i(p.shadowMap, 1);
  Vec3 camPos = cam.transform()->position(), camFwd = cam.transform()->forward();
  glUniform3f(p.camPos, camPos.x, camPos.y, camPos.z);
  glUniform3f(p.camForward, camFwd.x, camFwd.y, camFwd.z);
  glUniform1i(p.ortho, cam.orthographic ? 1 : 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _shadowTex);
  // Meshes without vertex colours read these constants instead (they are
  // context state, not part of a vertex array).
  glVertexAttrib4f(8, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib1f(9, 0.0f);
  for (MeshBatch& b : _batches) {
    // A batch may hold nothing but off-screen casters, which have no place in the colour passes.
    if (b.instances.empty() || b.material->transparent != transparent) continue;
    const Material* m = b.material;
    BindTexture(m->texture, 0);
    glUniform4f(p.texST, m->textureScale.x, m->textureScale.y, m->textureOffset.x, m->textureOffset.y);
    glUniform1i(p.unlit, m->unlit ? 1 : 0);
    glUniform1i(p.shadowed, _shadowsDrawn && m->receiveShadows ? 1 : 0);
    // Flat-shaded, untextured meshes (cubes, boxes) draw from their corners
    // only: a third of the vertices, which is most of the cost in software GL.
    bool corners = !m->texture && b.mesh->gpuFlat && !b.mesh->vertexColors;
    glUniform1i(p.flat, corners ? 1 : 0);
    DrawBatch(b, false, corners);
  }
}

// Appends a quad and extends the last run if the texture is the same. Just neighbours are merged,
// since joining runs further apart would change the drawing order: textures A, A, B, A give runs
// of 12, 6 and 6 vertices. The corners have to go around the quad.
void GLRenderer::PushQuad(const Vec3 c[4], const Vec2 uv[4], const Vec4& color, const Texture* tex) {
  if (_worldRuns.empty() || _worldRuns.back().texture != tex)
    _worldRuns.push_back({tex, static_cast<uint32_t>(_worldVerts.size()), 0});
  // Two triangles: 0 1 2, 0 2 3.
  static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
  for (int i : kIdx) _worldVerts.push_back({c[i], uv[i], color});
  _worldRuns.back().vertexCount += 6;
}

// Turns sprites, labels, quad particles and trails into one vertex list, sorted far to near along
// the camera's forward direction. The object is the unit of sorting: particles of one burst keep
// their list order, and a trail counts with the position of its moving end.
void GLRenderer::BuildWorldQuads(const Camera& cam) {
  _items.clear();
  _worldVerts.clear();
  _worldRuns.clear();
  Vec3 camPos = cam.transform()->position();
  Vec3 camFwd = cam.transform()->forward();
  Vec3 camRight = cam.transform()->right(), camUp = cam.transform()->up();
  auto depthOf = [&](const Vec3& p) { return glm::dot(p - camPos, camFwd); };
  for (SpriteRenderer* s : Registry<SpriteRenderer>::All())
    if (s->sprite && s->color.a > 0)
      _items.push_back({depthOf(s->transform()->position()), s->sortingOrder, ItemKind::Sprite, s});
  for (TextLabel* l : Registry<TextLabel>::All())
    if (!l->text().empty() && l->color.a > 0)
      _items.push_back({depthOf(l->transform()->position()), 0, ItemKind::Label, l});
  for (ParticleBurst* p : Registry<ParticleBurst>::All())
    if (p->shape == ParticleShape::Quad && !p->particles().empty())
      _items.push_back({depthOf(p->transform()->position()), 0, ItemKind::Particles, p});
  for (TrailRenderer* t : Registry<TrailRenderer>::All())
    if (t->positionCount() > 0) _items.push_back({depthOf(t->transform()->position()), 0, ItemKind::Trail, t});
  // The sorting order decides between objects at exactly the same depth; otherwise the farther one
  // comes first, whatever its order.
  std::sort(_items.begin(), _items.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
  });

  for (const WorldItem& item : _items) {
    switch (item.kind) {
      case ItemKind::Sprite: {
        auto* s = static_cast<SpriteRenderer*>(item.component);
        Transform* t = s->transform();
        const Sprite* sp = s->sprite;
        Vec3 scale = t->lossyScale();
        // Pixels to world units: a sprite 64 pixels wide at 32 pixels per unit and a scale of 2 is
        // 4 units wide.
        float w = sp->rect.z / sp->pixelsPerUnit * scale.x, h = sp->rect.w / sp->pixelsPerUnit * scale.y;
        Vec3 right = s->billboard ? camRight : t->right(), up = s->billboard ? camUp : t->up();
        Vec3 p = t->position(), hr = right * (w * 0.5f), hu = up * (h * 0.5f);
        Vec3 c[4] = {p - hr - hu, p + hr - hu, p + hr + hu, p - hr + hu};
        Vec2 a = sp->uvMin(), b = sp->uvMax();
        if (s->flipX) std::swap(a.x, b.x);
        if (s->flipY) std::swap(a.y, b.y);
        Vec2 uv[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
        PushQuad(c, uv, s->color.ToVec4(), sp->texture);
        break;
      }
      case ItemKind::Label: {
        auto* l = static_cast<TextLabel*>(item.component);
        const TextLayout& layout = l->layout();
        const Font* f = l->resolvedFont();
        Transform* t = l->transform();
        Vec3 scale = t->lossyScale();
        Vec3 right = (l->billboard ? camRight : t->right()) * scale.x;
        Vec3 up = (l->billboard ? camUp : t->up()) * scale.y;
        Vec3 p = t->position();
        Vec4 tint = l->color.ToVec4();
        float boldShift = l->fontSize * 0.04f;
        for (const PlacedGlyph& g : layout.glyphs) {
          Vec3 c[4] = {p + right * g.min.x + up * g.min.y, p + right * g.max.x + up * g.min.y,
                       p + right * g.max.x + up * g.max.y, p + right * g.min.x + up * g.max.y};
          Vec2 uv[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
          Vec4 col = g.color.ToVec4() * tint;
          PushQuad(c, uv, col, f->atlas());
          // Bold is the same glyph drawn again, 4 % of the font size further right.
          if (g.bold) {
            for (Vec3& v : c) v += right * boldShift;
            PushQuad(c, uv, col, f->atlas());
          }
        }
        break;
      }
      case ItemKind::Particles: {
        auto* ps = static_cast<ParticleBurst*>(item.component);
        const Texture* tex = ps->material ? ps->material->texture : nullptr;
        Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const Particle& q : ps->particles()) {
          float s = ps->SizeAt(q) * 0.5f;
          if (s <= 0) continue;
          Vec3 hr = camRight * s, hu = camUp * s;
          Vec3 c[4] = {q.position - hr - hu, q.position + hr - hu, q.position + hr + hu, q.position - hr + hu};
          PushQuad(c, uv, ps->ColorAt(q).ToVec4(), tex);
        }
        break;
      }
      case ItemKind::Trail: {
        auto* tr = static_cast<TrailRenderer*>(item.component);
        const Texture* tex = tr->material ? tr->material->texture : nullptr;
        Color base = tr->material ? tr->material->color : Color::White();
        int n = tr->positionCount();
        float now = Time::time();
        Vec3 head = tr->transform()->position();
        // Points oldest first, with the live head at the end.
        auto pointAt = [&](int i, float& age) {
          if (i >= n) {
            // Index n is the object itself, not yet stored as a point. Its age of 0 gives it the
            // start width and start colour.
            age = 0;
            return head;
          }
          age = now - tr->PointAt(i).time;
          return tr->PointAt(i).position;
        };
        // While emitting, the ribbon reaches up to the object, so no gap opens between it and the
        // last stored point. One stored point then makes a segment; otherwise two are needed.
        int total = tr->emitting ? n + 1 : n;
        for (int i = 0; i + 1 < total; ++i) {
          float a0, a1;
          Vec3 p0 = pointAt(i, a0), p1 = pointAt(i + 1, a1);
          Vec3 seg = p1 - p0;
          if (glm::length(seg) < 1e-5f) continue;
          // At right angles to the segment and to the line towards the camera, so the ribbon shows
          // its broad side. It has no length when the segment points at the eye, and that piece is
          // skipped before the division.
          Vec3 side = glm::cross(seg, camPos - p0);
          float sl = glm::length(side);
          if (sl < 1e-6f) continue;
          side /= sl;
          // How far each end has aged, 0 new and 1 expired. With a time of 0.5 and ages of 0.25
          // and 0, widths from 0.2 to 0 give half widths of 0.05 and 0.1.
          float t0 = tr->time > 0 ? Clamp01(a0 / tr->time) : 1, t1 = tr->time > 0 ? Clamp01(a1 / tr->time) : 1;
          float w0 = LerpUnclamped(tr->startWidth, tr->endWidth, t0) * 0.5f;
          float w1 = LerpUnclamped(tr->startWidth, tr->endWidth, t1) * 0.5f;
          Color c0 = Color::Lerp(tr->startColor, tr->endColor, t0), c1 = Color::Lerp(tr->startColor, tr->endColor, t1);
          // PushQuad takes one colour per quad, so each piece gets the average of its two ends and
          // the ribbon fades in steps.
          Vec4 col = (Vec4(c0.r, c0.g, c0.b, c0.a) + Vec4(c1.r, c1.g, c1.b, c1.a)) * 0.5f * base.ToVec4();
          Vec3 c[4] = {p0 - side * w0, p0 + side * w0, p1 + side * w1, p1 - side * w1};
          Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
          PushQuad(c, uv, col, tex);
        }
        break;
      }
    }
  }
}

void GLRenderer::DrawQuads(const std::vector<WorldVertex>& verts, const std::vector<QuadRun>& runs,
                           const Mat4& viewProj) {
  if (verts.empty()) return;
  glUseProgram(_quadProgram);
  glUniformMatrix4fv(_quadViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform1i(_quadTex, 0);
  glBindVertexArray(_quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
  size_t bytes = verts.size() * sizeof(WorldVertex);
  if (bytes > _quadCapacity) _quadCapacity = std::max(bytes, _quadCapacity * 2);
  // Fresh storage on each use, so that this does not wait for a draw still reading the old
  // contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_quadCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
  for (const QuadRun& r : runs) {
    BindTexture(r.texture, 0);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.firstVertex), static_cast<GLsizei>(r.vertexCount));
    ++_stats.drawCalls;
  }
}

// Draws the 2D list over what the window holds, batch by batch in list order. It expects blending
// to be on and the window's framebuffer to be bound, and leaves the list filled, because Render
// still needs it for _shown.Keep.
void GLRenderer::Draw2DList(const PixelRect* clip) {
  DrawList2D& list = DrawList2D::Get();
  if (list.batches().empty()) return;
  _screenVerts.clear();
  const auto& v = list.vertices();
  static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
  for (size_t q = 0; q < list.quadCount(); ++q)
    for (int i : kIdx) {
      // The list stores four corners per quad; they are spread to six vertices here, which is why
      // the batches below multiply quad numbers by 6.
      const Vertex2D& s = v[q * 4 + static_cast<size_t>(i)];
      _screenVerts.push_back({Vec3(s.position, 0), s.uv, s.color});
    }
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  Mat4 proj = glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Scissor changes split the list; each batch is one draw.
  glUseProgram(_quadProgram);
  glUniformMatrix4fv(_quadViewProj, 1, GL_FALSE, glm::value_ptr(proj));
  glUniform1i(_quadTex, 0);
  glBindVertexArray(_quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
  size_t bytes = _screenVerts.size() * sizeof(WorldVertex);
  if (bytes > _quadCapacity) _quadCapacity = std::max(bytes, _quadCapacity * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_quadCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _screenVerts.data());
  for (const Batch2D& b : list.batches()) {
    // A negative width in b.scissor means that the batch has no clipping of its own; it still has
    // to stay inside `clip` when there is one.
    if (b.scissor.z >= 0 || clip) {
      PixelRect r = clip ? *clip : PixelRect{};
      if (b.scissor.z >= 0) {
        const int x = static_cast<int>(b.scissor.x), y = static_cast<int>(b.scissor.y);
        const int x1 = x + static_cast<int>(b.scissor.z), y1 = y + static_cast<int>(b.scissor.w);
        if (!clip) {
          r = {x, y, x1 - x, y1 - y};
        } else {
          // The overlap of both rectangles: clip x 100 to 150 and a batch from 120 to 200 leave x
          // = 120 and a width of 30. Without overlap the size is 0 or less; glScissor rejects
          // negative sizes, so the batch is skipped.
          const int rx = std::max(r.x, x), ry = std::max(r.y, y);
          r = {rx, ry, std::min(r.x + r.w, x1) - rx, std::min(r.y + r.h, y1) - ry};
          if (r.w <= 0 || r.h <= 0) continue;
        }
      }
      glEnable(GL_SCISSOR_TEST);
      glScissor(r.x, r.y, r.w, r.h);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    BindTexture(b.texture, 0);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstQuad * 6), static_cast<GLsizei>(b.quadCount * 6));
    ++_stats.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
}

// A digest of camera, light, batches and world quads, which Render compares between still frames.
// Gather and BuildWorldQuads have to run before. A setting that is not added here does not cause a
// redraw by itself.
uint64_t GLRenderer::SceneHash(const Camera* cam, const Light* light, int w, int h) const {
  FrameHash f;
  f.Value(w);
  f.Value(h);
  f.Value(cam != nullptr);
  if (cam) {
    f.Value(cam->viewProjectionMatrix());
    f.Value(cam->backgroundColor);
    f.Value(cam->transform()->position());
    f.Value(cam->transform()->forward());
    f.Value(cam->farClipPlane);
    f.Value(cam->orthographic);
  }
  f.Value(light != nullptr);
  if (light) {
    f.Value(light->direction());
    f.Value(light->color);
    f.Value(light->intensity);
    f.Value(light->ambientColor);
    f.Value(light->shadowStrength);
  }
  f.Value(_shadowsWanted);
  f.Value(_lightViewProj);
  for (const MeshBatch& b : _batches) {
    // A batch without instances keeps its old pointers, and the material may be gone by now, so it
    // is passed over before m is used.
    if (b.instances.empty() && b.shadowOnly.empty()) continue;
    const Material* m = b.material;
    f.Value(b.mesh);
    f.Value(m);
    f.Value(m->color);
    f.Value(m->texture);
    // The pointer stays the same when a texture's pixels change; the version tells the two states
    // apart.
    f.Value(m->texture ? m->texture->version() : 0u);
    f.Value(m->textureOffset);
    f.Value(m->textureScale);
    f.Value(m->unlit);
    f.Value(m->transparent);
    f.Value(m->receiveShadows);
    f.Value(b.castShadows);
    f.Value(b.instances.size());
    f.Value(b.shadowOnly.size());
  }
  f.Add(_frameInstances.data(), _frameInstances.size() * sizeof(Instance));
  f.Add(_worldVerts.data(), _worldVerts.size() * sizeof(WorldVertex));
  for (const QuadRun& r : _worldRuns) {
    f.Value(r.texture);
    f.Value(r.texture ? r.texture->version() : 0u);
    f.Value(r.firstVertex);
    f.Value(r.vertexCount);
  }
  return f.value();
}

// Covers the batches that DrawShadowMap draws, under the same conditions. The two have to stay in
// agreement, or a moved caster could leave the old map in use.
uint64_t GLRenderer::ShadowHash() const {
  // Where the casters stand, not their colours: a hit flash leaves the map as it is.
  FrameHash f;
  for (const MeshBatch& b : _batches) {
    if (!b.castShadows || b.material->transparent) continue;
    const size_t n = b.instances.size() + b.shadowOnly.size();
    if (n == 0) continue;
    f.Value(b.mesh);
    f.Value(n);
    for (size_t i = 0; i < n; ++i) f.Value(_frameInstances[b.first + i].model);
  }
  return f.value();
}

uint64_t GLRenderer::ScreenHash() const {
  const DrawList2D& list = DrawList2D::Get();
  FrameHash f;
  f.Add(list.vertices().data(), list.vertices().size() * sizeof(Vertex2D));
  for (const Batch2D& b : list.batches()) {
    f.Value(b.texture);
    f.Value(b.texture ? b.texture->version() : 0u);
    f.Value(b.alphaTexture);
    f.Value(b.scissor);
    f.Value(b.firstQuad);
    f.Value(b.quadCount);
  }
  return f.value();
}

// Makes or resizes the offscreen picture of the 3D scene. The GL names are created once; a new
// size gives them new storage, so the old picture is lost and _sceneValid is cleared.
void GLRenderer::EnsureSceneTarget(int w, int h) {
  if (_sceneFbo && w == _sceneW && h == _sceneH) return;
  if (!_sceneFbo) {
    glGenFramebuffers(1, &_sceneFbo);
    glGenTextures(1, &_sceneColor);
    glGenRenderbuffers(1, &_sceneDepth);
  }
  _sceneW = w, _sceneH = h;
  _sceneValid = false;
  glBindTexture(GL_TEXTURE_2D, _sceneColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Same size as the window: nearest sampling copies pixel for pixel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, _sceneDepth);
  // The window's own format (24-bit depth with stencil), so that depth ties
  // resolve as they do when drawing straight into the window.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _sceneColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _sceneDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Warning("scene framebuffer incomplete: still screens are drawn like play");
    _sceneTargetOk = false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Copies the scene picture over the whole window and leaves the window's framebuffer bound for the
// 2D list.
void GLRenderer::DrawSceneTexture(int w, int h) {
  // A blit, not a textured quad: software GL copies rows instead of shading
  // every pixel.
  //
  // A browser clears the canvas it has shown lazily, at the first draw or
  // clear into it after that, and a blit does not count as one there: the
  // blitted picture would be wiped by the 2D list's first draw, leaving the
  // panels over black. A clear first takes that turn.
  if (Web::kBrowser) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the 3D part of a frame into `target`, 0 being the window. The shadow pass comes first
// because it uses its own framebuffer and viewport; then come the opaque meshes, which fill the
// depth buffer, and last the see-through ones tested against it. Without a camera the target is
// just cleared to black.
void GLRenderer::DrawScene(const Camera* cam, const Light* light, GLuint target, int w, int h) {
  _shadowsDrawn = false;
  if (cam) {
    UploadInstances();
    if (_shadowsWanted) {
      // The map stays while the light box and every caster stay: first the
      // box (cheap), then a digest of the casters' matrices.
      if (_shadowValid && !_redrawAlways && _lightViewProj == _shadowViewProj) {
        const uint64_t casters = ShadowHash();
        if (_shadowHashKnown && casters == _shadowHash) {
          _shadowsDrawn = true;
          ++_shadowsReused;
        } else {
          DrawShadowMap();
          _shadowHash = casters;
          _shadowHashKnown = true;
        }
      } else {
        DrawShadowMap();
        _shadowValid = true;
        _shadowViewProj = _lightViewProj;
        // No digest is taken while the box moves. In the first frame after it stops the map is
        // drawn once more and its digest stored; from the next frame on the map can be reused.
        _shadowHashKnown = false;
      }
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, w, h);
  Color bg = cam ? cam->backgroundColor : Color::Black();
  glClearColor(bg.r, bg.g, bg.b, 1);
  // glClear leaves the depth buffer alone while depth writes are off.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // meshes list their triangles clockwise seen from outside
  glDisable(GL_BLEND);
  DrawMeshes(*cam, light, false);
  // Everything see-through: blended, depth-tested, not depth-written.
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque picture stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1. With GL_SRC_ALPHA for alpha too it would be 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawMeshes(*cam, light, true);
  // World quads may be seen from either side, and a mirrored scale or a ribbon can turn their
  // winding.
  glDisable(GL_CULL_FACE);
  DrawQuads(_worldVerts, _worldRuns, cam->viewProjectionMatrix());
  glDepthMask(GL_TRUE);
}

// Produces one frame by the cheapest way open to it. In play the scene is drawn straight into the
// window. A still screen has shorter ways: skip the frame if both digests match, redraw a
// rectangle if a small part of the 2D list changed, or copy the stored scene and draw the 2D list
// over it. The 2D list is cleared on each way out, or its quads would still be there in the next
// frame.
void GLRenderer::Render() {
  _stats = FrameStats{};
  // A replay's frames before the part to watch are played, not shown.
  if (const ReplayPlayer* replay = _runtime.replayer(); replay && replay->FastForwarding()) {
    DrawList2D::Get().Clear();
    return;
  }
  if (!_cube) _cube = Assets::Get<Mesh>("Cube");
  int w = _window.drawableWidth(), h = _window.drawableHeight();
  Camera* cam = Camera::main();
  Light* light = Light::main();
  const bool exposed = _window.TakeExposed();
  const RuntimeOptions& o = _runtime.options();
  // With frames = 100 the picture is taken from frame 100 on, with a negative number in each drawn
  // frame. A later capture overwrites the earlier one, so Shutdown writes the last.
  const bool screenshot = !o.screenshot.empty() && (o.frames < 0 || Time::frameCount() >= o.frames);
  // CUBEDRIVE_SCREENSHOT_WINDOW=1, where frames are shown in part: the
  // screenshot is the picture the window shows after the frame (skipped,
  // shown in part or whole), which the back buffer holds then; otherwise
  // the frame is drawn whole and read before it is shown.
  const bool shownCapture = _captureShown && _window.CanPresentPart();
  const bool capture = screenshot && !shownCapture;

  _shadowsWanted = false;
  if (cam) {
    _frustum.From(cam->viewProjectionMatrix());
    _shadowsWanted = light && light->shadows && light->shadowStrength > 0;
    // Before Gather, which tests off-screen casters against this box.
    if (_shadowsWanted) FitShadowBox(*light, *cam);
    Gather(*cam);
    BuildWorldQuads(*cam);
  }

  bool still = Application::idleScreen();
  uint64_t scene = 0;
  if (still) {
    // A still screen: present a new picture only when something drawn
    // changed. A skipped frame swaps nothing, so the window keeps showing
    // the last presented picture, which is this frame's too.
    scene = SceneHash(cam, light, w, h);
    const uint64_t screen = ScreenHash();
    // Equal digests alone are not enough: an exposed window may have lost its picture, a capture
    // needs the frame in the back buffer, and the debug panel is not part of either digest.
    if (_presented && !_redrawAlways && !exposed && !capture && !DebugPanel::IsOpen() && scene == _sceneHash &&
        screen == _screenHash) {
      DrawList2D::Get().Clear();
      ++_framesSkipped;
      if (screenshot && shownCapture) Capture();
      return;
    }
    EnsureSceneTarget(w, h);
    still = _sceneTargetOk;  // no usable scene target: draw as in play
    _screenHash = screen;
  }
  if (still) {
    // Only the 2D list changed (a pop-up sliding over the frozen run): the
    // 3D picture is copied instead of drawn again.
    const bool sceneChanged = !_sceneValid || scene != _sceneHash || _redrawAlways;
    if (sceneChanged) {
      DrawScene(cam, light, _sceneFbo, w, h);
      _sceneHash = scene;
      _sceneValid = true;
    } else {
      ++_scenesReused;
    }
    // And where the window can show part of a frame over the last one,
    // only the part that changed is drawn and shown (a breathing button).
    PixelRect part;
    // The partial way needs an unchanged scene, a back buffer that still holds the last picture at
    // this size, and a change small enough to pay off: in an 800 x 600 window the rectangle has to
    // stay below 240000 pixels. ChangedRect has to be called before Keep replaces the list it
    // compares with.
    if (!sceneChanged && _backHolds && w == _backW && h == _backH && !exposed && !capture && !DebugPanel::IsOpen() &&
        _shown.ChangedRect(DrawList2D::Get(), w, h, part) && static_cast<double>(part.w) * part.h < 0.5 * w * h) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, w, h);
      glEnable(GL_SCISSOR_TEST);
      glScissor(part.x, part.y, part.w, part.h);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, _sceneFbo);
      // The scene is put back inside the rectangle first, which wipes the old 2D picture there;
      // blending the new one over the old would show both.
      glBlitFramebuffer(part.x, part.y, part.x + part.w, part.y + part.h, part.x, part.y, part.x + part.w,
                        part.y + part.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      Draw2DList(&part);
      // Draw2DList switches the test off itself, but not when it returns early on an empty list.
      glDisable(GL_SCISSOR_TEST);
      _shown.Keep(DrawList2D::Get());
      DrawList2D::Get().Clear();
      glBindVertexArray(0);
      _window.PresentPart(part.x, part.y, part.w, part.h);
      ++_framesInPart;
      // A 200 x 120 rectangle in an 800 x 600 window adds 0.05; StatsReport turns the sum into an
      // average.
      _partPixels += static_cast<double>(part.w) * part.h / (static_cast<double>(w) * h);
      if (screenshot && shownCapture) Capture();
      RecordFrame(_stats);
      return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    DrawSceneTexture(w, h);
    _presented = true;
  } else {
    DrawScene(cam, light, 0, w, h);
    // Play draws past the scene target, so neither the stored picture nor the digests describe the
    // window any more.
    _sceneValid = false;
    _presented = false;
  }
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Draw2DList();
  const bool inParts = still && _window.CanPresentPart() && !_redrawAlways && !DebugPanel::IsOpen();
  // Kept before the clear below, and just when the back buffer will hold this picture, as a later
  // ChangedRect compares with it.
  if (inParts) _shown.Keep(DrawList2D::Get());
  DrawList2D::Get().Clear();
  glBindVertexArray(0);

  _window.DrawOverlay();
  // After the overlay, which is thus in the picture, and before the swap, which leaves the back
  // buffer undefined.
  if (capture) Capture();
  // A still screen shown whole the partial way keeps the back buffer for
  // the next frame to draw over; a swap leaves it undefined.
  if (inParts) {
    _window.PresentPart(0, 0, w, h);
    _backHolds = true;
    _backW = w, _backH = h;
  } else {
    _window.SwapBuffers();
    _backHolds = false;
  }
  // The back buffer can be read here because PresentPart kept it; after a swap there is nothing to
  // read, and an earlier capture stays.
  if (screenshot && shownCapture && _backHolds) Capture();
  RecordFrame(_stats);
  // In a browser glGetError waits for the GPU process to finish the frame
  // (a hitch of a frame or more, which the busy moments showed every 600th
  // frame as the longest): there it is asked after the first frame only, and
  // the browser's console reports WebGL's errors itself.
  if (Web::kBrowser && Time::frameCount() != 1) return;
  GLenum err = glGetError();
  // Reported once per renderer: an error that comes back in each frame would flood the log.
  if (err != GL_NO_ERROR && !_reportedError) {
    _reportedError = true;
    Log::Warning("OpenGL error " + std::to_string(err) + " during a frame");
  }
}

// Adds this renderer's counters to the base report. The partial share is an average: 10 partial
// frames that sum up to 0.5 windows print 5.0 %.
std::string GLRenderer::StatsReport() {
  char line[260];
  std::snprintf(line, sizeof line,
                "; frames skipped unchanged %lld, 3D picture reused %lld, shadow map reused %lld, shown in part %lld "
                "(%.1f %% of the window each)",
                static_cast<long long>(_framesSkipped), static_cast<long long>(_scenesReused),
                static_cast<long long>(_shadowsReused), static_cast<long long>(_framesInPart),
                _framesInPart ? 100.0 * _partPixels / static_cast<double>(_framesInPart) : 0.0);
  return Renderer::StatsReport() + line;
}

// Reads the window's back buffer into _capture, four bytes per pixel: 800 x 600 takes 1920000
// bytes. The call waits until the GPU has finished the frame.
void GLRenderer::Capture() {
  _captureW = _window.drawableWidth();
  _captureH = _window.drawableHeight();
  _capture.resize(static_cast<size_t>(_captureW) * _captureH * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, _captureW, _captureH, GL_RGBA, GL_UNSIGNED_BYTE, _capture.data());
}

// Writes the last captured frame as a PNG, if a file was asked for. It works from the copy in
// memory and makes no GL calls. Failures are logged and not passed on.
void GLRenderer::Shutdown() {
  const std::string& file = _runtime.options().screenshot;
  if (file.empty()) return;
  if (_capture.empty()) {
    Log::Warning("--screenshot " + file + ": no frame was drawn");
    return;
  }
  // GL rows start at the bottom; PNG rows at the top. Alpha is forced opaque.
  size_t row = static_cast<size_t>(_captureW) * 4;
  std::vector<uint8_t> flipped(_capture.size());
  for (int y = 0; y < _captureH; ++y) std::memcpy(&flipped[row * y], &_capture[row * (_captureH - 1 - y)], row);
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  if (!stbi_write_png(file.c_str(), _captureW, _captureH, 4, flipped.data(), static_cast<int>(row)))
    Log::Error("--screenshot: cannot write " + file);
  else Log::Info("screenshot written to " + file);
}

}  // namespace

// The class itself stays private to this file; callers see the Renderer interface. The runtime and
// the window have to outlive the renderer, which stores references to them.
std::unique_ptr<Renderer> MakeGLRenderer(Runtime& runtime, Window& window) {
  return std::make_unique<GLRenderer>(runtime, window);
}

}  // namespace Engine
