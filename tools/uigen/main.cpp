// uigen: draws the interface's shapes and icons as PNGs (white on clear, for
// tinting): rounded rectangle (9-sliced), circle, soft shadow, radial glow,
// pause, play and gear icons. Shapes are signed-distance functions, so every edge is
// anti-aliased by its distance to the pixel centre. The output is the same
// on every run.
//
//   uigen OUTPUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

namespace {

struct V2 {
  float x, y;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
float Len(V2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Signed distances in pixels: negative inside.
float Circle(V2 p, V2 c, float r) { return Len(p - c) - r; }
float RoundBox(V2 p, V2 c, V2 half, float r) {
  V2 q{std::abs(p.x - c.x) - (half.x - r), std::abs(p.y - c.y) - (half.y - r)};
  V2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Len(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// Distance to a convex polygon given counter-clockwise: the largest signed
// distance to its edge lines (exact along edges, which is where it counts).
float Convex(V2 p, const std::vector<V2>& pts) {
  float d = -1e9f;
  for (size_t i = 0; i < pts.size(); ++i) {
    V2 a = pts[i], b = pts[(i + 1) % pts.size()];
    V2 e = b - a;
    float len = Len(e);
    float side = ((p.x - a.x) * e.y - (p.y - a.y) * e.x) / len;  // > 0 outside for CCW
    d = std::max(d, side);
  }
  return d;
}

bool Write(const std::string& dir, const char* name, int size, const std::function<float(V2)>& alphaAt) {
  std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // PNG rows run top to bottom; shapes are drawn with y up.
      V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(size - 1 - y) + 0.5f};
      float a = std::clamp(alphaAt(p), 0.0f, 1.0f);
      unsigned char* px = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      px[0] = px[1] = px[2] = 255;
      px[3] = static_cast<unsigned char>(std::lround(a * 255.0f));
    }
  std::string path = dir + "/" + name + ".png";
  if (!stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4)) {
    std::fprintf(stderr, "uigen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Coverage of a pixel whose centre lies `d` pixels from the edge.
float Cover(float d) { return 0.5f - d; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: uigen OUTPUT_DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  const float pi = 3.14159265358979f;
  bool ok = true;
  // 128 px with a 48 px corner radius; its sprite slices 56 px borders.
  ok &= Write(dir, "RoundedRect", 128, [](V2 p) { return Cover(RoundBox(p, {64, 64}, {64, 64}, 48)); });
  ok &= Write(dir, "Circle", 128, [](V2 p) { return Cover(Circle(p, {64, 64}, 63)); });
  // A rounded rectangle blurred over 40 px, inset so the blur fits the
  // sprite's 60 px borders.
  ok &= Write(dir, "Shadow", 128, [](V2 p) {
    float d = RoundBox(p, {64, 64}, {24, 24}, 20);
    float t = std::clamp((d + 4) / 40.0f, 0.0f, 1.0f);
    float s = 1 - t * t * (3 - 2 * t);  // smooth falloff across the edge
    return 0.6f * s;
  });
  // A radial glow for backdrops: bright in the middle, gone at the rim.
  ok &= Write(dir, "Glow", 128, [](V2 p) {
    float r = std::clamp(Len(p - V2{64, 64}) / 64.0f, 0.0f, 1.0f);
    return (1 - r) * (1 - r);
  });
  ok &= Write(dir, "IconPause", 128, [](V2 p) {
    return Cover(std::min(RoundBox(p, {44, 64}, {14, 44}, 6), RoundBox(p, {84, 64}, {14, 44}, 6)));
  });
  ok &= Write(dir, "IconPlay", 128, [](V2 p) {
    return Cover(Convex(p, {{40, 30}, {100, 64}, {40, 98}}));
  });
  ok &= Write(dir, "IconGear", 128, [pi](V2 p) {
    float body = Circle(p, {64, 64}, 38);
    for (int i = 0; i < 8; ++i) {
      float a = static_cast<float>(i) * pi / 4;
      // The tooth's own frame: rotate the point into it.
      V2 q = p - V2{64, 64};
      V2 r{q.x * std::cos(a) + q.y * std::sin(a), -q.x * std::sin(a) + q.y * std::cos(a)};
      body = std::min(body, RoundBox(r, {46, 0}, {12, 10}, 3));
    }
    float hole = Circle(p, {64, 64}, 16);
    return Cover(std::max(body, -hole));
  });
  return ok ? 0 : 1;
}
