// texgen: draws the game's procedural textures as PNG files.
//   texgen OUTDIR NAME...
// Names: Star (five-pointed star), Dot (soft round particle), Stripes
// (chevrons for scrolling conveyor strips), Checker, BlockTile (one small
// cube's face with a bevel and a groove: tiled 5 x 5 over a block's faces),
// VoxelFace (one voxel's face: white with a darker rim, so the cubes of a
// voxel model show where they meet). White shapes on transparent ground, so
// materials and sprites tint them. Deterministic.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
struct Image {
  int w, h;
  std::vector<uint8_t> px;
  Image(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4, 0) {}
  void Set(int x, int y, float r, float g, float b, float a) {
    uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    auto c = [](float v) { return static_cast<uint8_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255)); };
    p[0] = c(r), p[1] = c(g), p[2] = c(b), p[3] = c(a);
  }
};

float Smooth(float edge, float d) { return std::fmin(1.0f, std::fmax(0.0f, 0.5f - d / edge)); }

// Signed distance to a five-pointed star of outer radius r (negative inside).
float StarDistance(float x, float y, float r) {
  const float pi = 3.14159265f;
  float a = std::atan2(x, y);
  float seg = 2 * pi / 5;
  a = std::fmod(a + pi * 2 + seg / 2, seg) - seg / 2;
  float len = std::sqrt(x * x + y * y);
  float px = std::fabs(std::sin(a)) * len, py = std::cos(a) * len;
  // The edge from the outer tip (0, r) to the inner corner at angle seg/2.
  float ri = r * 0.45f;
  float ax = 0, ay = r, bx = std::sin(seg / 2) * ri, by = std::cos(seg / 2) * ri;
  float ex = bx - ax, ey = by - ay;
  float t = std::fmin(1.0f, std::fmax(0.0f, ((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey)));
  float dx = px - (ax + ex * t), dy = py - (ay + ey * t);
  float d = std::sqrt(dx * dx + dy * dy);
  float side = (px - ax) * ey - (py - ay) * ex;  // > 0 outside
  return side > 0 ? -d : d;
}

Image Star() {
  Image img(128, 128);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float fx = (x + 0.5f) / img.w * 2 - 1, fy = (y + 0.5f) / img.h * 2 - 1;
      float d = StarDistance(fx, -fy, 0.95f) * img.w * 0.5f;
      float a = Smooth(1.5f, d);
      float shade = 0.85f + 0.15f * (1 - fy);
      img.Set(x, y, shade, shade, shade, a);
    }
  return img;
}

Image Dot() {
  Image img(64, 64);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float fx = (x + 0.5f) / img.w * 2 - 1, fy = (y + 0.5f) / img.h * 2 - 1;
      float r = std::sqrt(fx * fx + fy * fy);
      float a = std::fmax(0.0f, 1 - r);
      img.Set(x, y, 1, 1, 1, a * a * (3 - 2 * a));
    }
  return img;
}

Image Stripes() {
  Image img(64, 64);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float fx = std::fabs((x + 0.5f) / img.w * 2 - 1);
      float v = std::fmod((y + 0.5f) / img.h + fx * 0.5f, 1.0f);
      float a = v < 0.35f ? 1.0f : 0.0f;
      img.Set(x, y, 1, 1, 1, 0.25f + 0.75f * a);
    }
  return img;
}

Image Checker() {
  Image img(64, 64);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      bool on = ((x / 8) + (y / 8)) % 2 == 0;
      float v = on ? 1.0f : 0.8f;
      img.Set(x, y, v, v, v, 1);
    }
  return img;
}
// One cube face of a block: a lit upper-left bevel, a shaded lower-right
// one and a dark groove at the edge, so that a tiled block reads as small cubes.
Image BlockTile() {
  Image img(64, 64);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const float fx = (x + 0.5f) / img.w, fy = (y + 0.5f) / img.h;
      const float edge = std::fmin(std::fmin(fx, 1 - fx), std::fmin(fy, 1 - fy)) * img.w;  // pixels to the edge
      float v = 0.93f;
      if (edge < 7) {
        // Which bevel: the nearer of the lit (top, left) and shaded sides.
        const bool lit = std::fmin(fx, fy) < std::fmin(1 - fx, 1 - fy);
        v = lit ? 1.0f : 0.74f;
      }
      if (edge < 2.5f) v = 0.45f;
      img.Set(x, y, v, v, v, 1);
    }
  return img;
}

Image VoxelFace() {
  Image img(32, 32);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      int edge = std::min(std::min(x, img.w - 1 - x), std::min(y, img.h - 1 - y));
      float v = edge == 0 ? 0.62f : edge == 1 ? 0.8f : edge == 2 ? 0.93f : 1.0f;
      img.Set(x, y, v, v, v, 1);
    }
  return img;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: texgen OUTDIR NAME...\n");
    return 2;
  }
  std::string dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string name = argv[i];
    Image img = name == "Star"        ? Star()
                : name == "Dot"       ? Dot()
                : name == "Stripes"   ? Stripes()
                : name == "Checker"   ? Checker()
                : name == "BlockTile" ? BlockTile()
                : name == "VoxelFace" ? VoxelFace()
                                      : Image(0, 0);
    if (img.w == 0) {
      std::fprintf(stderr, "texgen: unknown texture %s\n", name.c_str());
      return 1;
    }
    std::string path = dir + "/" + name + ".png";
    if (!stbi_write_png(path.c_str(), img.w, img.h, 4, img.px.data(), img.w * 4)) {
      std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
