// uigen: draws the interface's shapes and icons as PNGs (white on clear, for
// tinting): rounded rectangle (9-sliced), circle, soft shadow, radial glow,
// pause, play and gear icons. Shapes are signed-distance functions, so every edge is
// anti-aliased by its distance to the pixel centre. The output is the same
// on every run.
//
//   uigen OUTPUT_DIR
//   uigen --app-icons OUTPUT_DIR   the game's own icon for a phone's home
//                                  screen, at the sizes browsers ask for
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

struct Rgba {
  float r, g, b, a;
};

// The same for a picture in its own colours (straight alpha).
bool WriteColor(const std::string& dir, const char* name, int size, const std::function<Rgba(V2)>& colorAt) {
  std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(size - 1 - y) + 0.5f};
      Rgba c = colorAt(p);
      unsigned char* px = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      const float ch[4] = {c.r, c.g, c.b, c.a};
      for (int i = 0; i < 4; ++i)
        px[i] = static_cast<unsigned char>(std::lround(std::clamp(ch[i], 0.0f, 1.0f) * 255.0f));
    }
  std::string path = dir + "/" + name + ".png";
  if (!stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4)) {
    std::fprintf(stderr, "uigen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Distance to the segment a-b.
float Segment(V2 p, V2 a, V2 b) {
  V2 pa = p - a, ba = b - a;
  float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
  return Len({pa.x - ba.x * h, pa.y - ba.y * h});
}

// A five-pointed star around c, point up: outer radius r, inner radius
// rf * r. The plane is folded into one tenth of the star, where the edge is
// one segment from the tip towards the inner corner.
float Star(V2 p, V2 c, float r, float rf) {
  const V2 k1{0.809016994f, -0.587785252f};
  const V2 k2{-k1.x, k1.y};
  V2 q = p - c;
  q.x = std::abs(q.x);
  float d1 = std::max(q.x * k1.x + q.y * k1.y, 0.0f);
  q = {q.x - 2 * d1 * k1.x, q.y - 2 * d1 * k1.y};
  float d2 = std::max(q.x * k2.x + q.y * k2.y, 0.0f);
  q = {q.x - 2 * d2 * k2.x, q.y - 2 * d2 * k2.y};
  q.x = std::abs(q.x);
  q.y -= r;
  V2 ba{rf * -k1.y, rf * k1.x - 1};
  float h = std::clamp((q.x * ba.x + q.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, r);
  V2 e{q.x - ba.x * h, q.y - ba.y * h};
  float side = q.y * ba.x - q.x * ba.y;
  return Len(e) * (side > 0 ? 1.0f : -1.0f);
}

Rgba Over(Rgba top, Rgba under) {
  float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Coverage of a pixel whose centre lies `d` pixels from the edge.
float Cover(float d) { return 0.5f - d; }

// Coverage of a convex polygon given in either winding.
float ConvexAnyWinding(V2 p, std::vector<V2> pts) {
  float area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    V2 a = pts[i], b = pts[(i + 1) % pts.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(pts.begin(), pts.end());
  return std::clamp(Cover(Convex(p, pts)), 0.0f, 1.0f);
}

// The home-screen icon: a block of the game's blue cubes seen from above at
// an angle, with a few loose cubes bursting off its top corner, on the
// page's night blue. `size` pixels square. `fullBleed`: the background
// fills the square and the picture keeps to the middle 70 % (a "maskable"
// icon, which the phone crops to its own shape); otherwise a rounded square.
Rgba AppIconAt(V2 p, float size, bool fullBleed) {
  const float u = size / 512.0f;  // drawn on a 512 grid
  V2 q{p.x / u, p.y / u};
  const Rgba top{0.16f, 0.22f, 0.39f, 1}, bottom{0.06f, 0.09f, 0.13f, 1};
  const float t = std::clamp(q.y / 512.0f, 0.0f, 1.0f);
  Rgba c{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t, bottom.b + (top.b - bottom.b) * t, 1};
  if (!fullBleed) c.a = std::clamp(Cover(RoundBox(q, {256, 256}, {256, 256}, 112) * u), 0.0f, 1.0f);
  // Everything else shrinks towards the middle on a maskable icon.
  const float k = fullBleed ? 0.78f : 1.0f;
  q = {256 + (q.x - 256) / k, 256 + (q.y - 256) / k};
  const float aa = u / k;  // one pixel in grid units: keeps edges one pixel soft
  auto cover = [&](const std::vector<V2>& pts) {
    std::vector<V2> scaled;
    for (V2 v : pts) scaled.push_back({v.x / aa, v.y / aa});
    return ConvexAnyWinding({q.x / aa, q.y / aa}, scaled);
  };
  // Isometric axes in grid units: right-back, left-back, up.
  const float s = 62;
  const V2 a{0.866f * s, 0.5f * s}, b{-0.866f * s, 0.5f * s}, up{0, s};
  auto cube = [&](V2 f, float scale, Rgba lit, Rgba mid, Rgba dark) {
    const V2 sa{a.x * scale, a.y * scale}, sb{b.x * scale, b.y * scale}, sc{up.x * scale, up.y * scale};
    auto add = [](V2 x, V2 y) { return V2{x.x + y.x, x.y + y.y}; };
    const V2 fa = add(f, sa), fb = add(f, sb), fc = add(f, sc);
    const V2 fac = add(fa, sc), fbc = add(fb, sc), fabc = add(fac, sb);
    c = Over({mid.r, mid.g, mid.b, cover({f, fa, fac, fc})}, c);
    c = Over({dark.r, dark.g, dark.b, cover({f, fc, fbc, fb})}, c);
    c = Over({lit.r, lit.g, lit.b, cover({fc, fac, fabc, fbc})}, c);
  };
  const Rgba blueLit{0.55f, 0.75f, 1.0f, 1}, blue{0.30f, 0.59f, 1.0f, 1}, blueDark{0.18f, 0.42f, 0.84f, 1};
  const Rgba orangeLit{1.0f, 0.80f, 0.45f, 1}, orange{0.98f, 0.58f, 0.18f, 1}, orangeDark{0.80f, 0.40f, 0.10f, 1};
  // A block three cubes wide, three deep and two high; back cubes first.
  const V2 origin{256, 96};
  const float gap = 0.1f;
  for (int k = 0; k < 2; ++k)
    for (int i = 2; i >= 0; --i)
      for (int j = 2; j >= 0; --j) {
        V2 f{origin.x + a.x * (i + gap / 2) + b.x * (j + gap / 2),
             origin.y + a.y * (i + gap / 2) + b.y * (j + gap / 2) + up.y * k};
        cube(f, 1 - gap, blueLit, blue, blueDark);
      }
  // Loose cubes off the top: a burst.
  cube({338, 372}, 0.62f, orangeLit, orange, orangeDark);
  cube({382, 300}, 0.42f, orangeLit, orange, orangeDark);
  cube({300, 430}, 0.34f, orangeLit, orange, orangeDark);
  return c;
}

int WriteAppIcons(const std::string& dir) {
  bool ok = true;
  struct Icon {
    const char* name;
    int size;
    bool fullBleed;
  };
  // Browsers ask for 192 and 512 (Android, the install prompt), a maskable
  // one for shaped launchers, and 180 for an iPhone's home screen (which
  // rounds the corners itself).
  for (const Icon& icon : {Icon{"icon-192", 192, false}, Icon{"icon-512", 512, false},
                           Icon{"icon-maskable-512", 512, true}, Icon{"apple-touch-icon", 180, true}}) {
    const float size = static_cast<float>(icon.size);
    ok &= WriteColor(dir, icon.name, icon.size, [&](V2 p) { return AppIconAt(p, size, icon.fullBleed); });
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--app-icons") return WriteAppIcons(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: uigen OUTPUT_DIR\n       uigen --app-icons OUTPUT_DIR\n");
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
  ok &= Write(dir, "IconPlay", 128, [](V2 p) { return Cover(Convex(p, {{40, 30}, {100, 64}, {40, 98}})); });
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
  // Top-to-bottom fade: opaque at the top row, clear at the bottom.
  ok &= Write(dir, "FadeV", 64, [](V2 p) {
    float t = p.y / 64.0f;
    return t * t;
  });
  ok &= Write(dir, "IconUp", 128, [](V2 p) {
    float head = Convex(p, {{22, 60}, {106, 60}, {64, 106}});
    float stem = RoundBox(p, {64, 44}, {17, 30}, 5);
    return Cover(std::min(head, stem));
  });
  ok &= Write(dir, "IconClose", 128, [](V2 p) {
    return Cover(std::min(Segment(p, {34, 34}, {94, 94}), Segment(p, {34, 94}, {94, 34})) - 11);
  });
  ok &= Write(dir, "IconRestart", 128, [pi](V2 p) {
    // A ring open at the top right, with an arrow head at its end.
    V2 q = p - V2{64, 60};
    float ring = std::abs(Len(q) - 34) - 10;
    float angle = std::atan2(q.y, q.x);  // -pi..pi
    if (angle > pi / 8 && angle < pi / 2 + pi / 16) ring = std::max(ring, 2.0f);
    float head = Convex(p, {{52, 118}, {52, 70}, {84, 94}});
    return Cover(std::min(ring, head));
  });
  ok &= Write(dir, "IconBolt", 128, [](V2 p) {
    float top = Convex(p, {{74, 118}, {34, 58}, {66, 58}});
    float bottom = Convex(p, {{62, 70}, {54, 10}, {94, 70}});
    float mid = Convex(p, {{46, 58}, {82, 58}, {82, 70}, {46, 70}});
    return Cover(std::min(std::min(top, bottom), mid));
  });
  ok &= Write(dir, "IconCrosshair", 128, [](V2 p) {
    float ring = std::abs(Circle(p, {64, 64}, 36)) - 8;
    float dot = Circle(p, {64, 64}, 10);
    float bars = std::min(std::min(RoundBox(p, {64, 112}, {7, 14}, 3), RoundBox(p, {64, 16}, {7, 14}, 3)),
                          std::min(RoundBox(p, {112, 64}, {14, 7}, 3), RoundBox(p, {16, 64}, {14, 7}, 3)));
    return Cover(std::min(std::min(ring, dot), bars));
  });
  ok &= Write(dir, "IconCheck", 128, [](V2 p) {
    return Cover(std::min(Segment(p, {30, 66}, {54, 40}), Segment(p, {54, 40}, {100, 92})) - 11);
  });
  // A speaker with two sound waves to its right.
  ok &= Write(dir, "IconSound", 128, [pi](V2 p) {
    float body = Convex(p, {{18, 48}, {40, 48}, {66, 24}, {66, 104}, {40, 80}, {18, 80}});
    V2 q = p - V2{66, 64};
    float angle = std::atan2(q.y, q.x);
    float waves = std::min(std::abs(Len(q) - 22) - 5, std::abs(Len(q) - 42) - 5);
    if (std::abs(angle) > pi / 3.2f) waves = std::max(waves, 2.0f);
    return Cover(std::min(body, waves));
  });
  // A phone with its screen cut out and a buzz on either side.
  ok &= Write(dir, "IconVibra", 128, [](V2 p) {
    float phone = std::max(RoundBox(p, {64, 64}, {24, 42}, 8), -RoundBox(p, {64, 68}, {15, 28}, 3));
    float left = std::min(Segment(p, {24, 40}, {14, 56}), Segment(p, {14, 56}, {24, 72}));
    left = std::min(left, Segment(p, {24, 72}, {14, 88}));
    float right = std::min(Segment(p, {104, 40}, {114, 56}), Segment(p, {114, 56}, {104, 72}));
    right = std::min(right, Segment(p, {104, 72}, {114, 88}));
    return Cover(std::min(phone, std::min(left, right) - 4));
  });
  // A hand pointing up with its index finger: the steering hint's finger.
  ok &= Write(dir, "IconHand", 128, [](V2 p) {
    float finger = RoundBox(p, {54, 86}, {12, 32}, 12);
    float palm = RoundBox(p, {66, 42}, {32, 32}, 16);
    float knuckles = std::min(std::min(Circle(p, {80, 66}, 12), Circle(p, {100, 58}, 10)), Circle(p, {88, 72}, 9));
    float thumb = Segment(p, {36, 50}, {20, 74}) - 10;
    return Cover(std::min(std::min(finger, palm), std::min(knuckles, thumb)));
  });
  ok &= Write(dir, "IconStar", 128, [](V2 p) { return Cover(Star(p, {64, 60}, 60, 0.45f)); });
  // The coin: a gold disc with a darker rim, a light inner ring and a star.
  ok &= WriteColor(dir, "icon_coin", 128, [](V2 p) {
    const Rgba rim{0.85f, 0.55f, 0.05f, 1}, face{1.0f, 0.78f, 0.16f, 1}, ringC{1.0f, 0.90f, 0.45f, 1};
    const Rgba starC{0.93f, 0.62f, 0.05f, 1};
    float outer = Circle(p, {64, 64}, 62);
    Rgba c{rim.r, rim.g, rim.b, std::clamp(Cover(outer), 0.0f, 1.0f)};
    c = Over({face.r, face.g, face.b, std::clamp(Cover(Circle(p, {64, 64}, 52)), 0.0f, 1.0f)}, c);
    c = Over({ringC.r, ringC.g, ringC.b, std::clamp(Cover(std::abs(Circle(p, {64, 64}, 44)) - 3), 0.0f, 1.0f)}, c);
    c = Over({starC.r, starC.g, starC.b, std::clamp(Cover(Star(p, {64, 62}, 30, 0.45f)), 0.0f, 1.0f)}, c);
    return c;
  });
  // The power-ups' icons: a white glyph on a rounded tile of the power-up's
  // own colour with a darker rim, so each reads at a glance on a gate or a
  // button at phone size (the glyphs are bold: strokes 10 px and more of 128).
  auto powerUp = [&](const char* name, Rgba tile, const std::function<float(V2)>& glyph) {
    ok &= WriteColor(dir, name, 128, [tile, glyph](V2 p) {
      const Rgba rim{tile.r * 0.6f, tile.g * 0.6f, tile.b * 0.6f, 1};
      Rgba c{rim.r, rim.g, rim.b, std::clamp(Cover(RoundBox(p, {64, 64}, {62, 62}, 26)), 0.0f, 1.0f)};
      c = Over({tile.r, tile.g, tile.b, std::clamp(Cover(RoundBox(p, {64, 66}, {54, 52}, 20)), 0.0f, 1.0f)}, c);
      c = Over({1, 1, 1, std::clamp(Cover(glyph(p)), 0.0f, 1.0f)}, c);
      return c;
    });
  };
  // Front shot: three bullets in a column, pointing up.
  powerUp("icon_front_shot", {0.20f, 0.55f, 1.0f, 1}, [](V2 p) {
    float d = 1e9f;
    for (float y : {36.0f, 62.0f, 88.0f}) d = std::min(d, RoundBox(p, {64, y}, {9, 11}, 8));
    return std::min(d, Convex(p, {{52, 98}, {76, 98}, {64, 114}}));
  });
  // Side shot: arrows to both sides of a centre bar.
  powerUp("icon_side_shot", {0.15f, 0.75f, 0.55f, 1}, [](V2 p) {
    float bar = RoundBox(p, {64, 64}, {8, 30}, 4);
    float left = std::min(Convex(p, {{18, 64}, {42, 86}, {42, 42}}), RoundBox(p, {46, 64}, {12, 7}, 2));
    float right = std::min(Convex(p, {{110, 64}, {86, 42}, {86, 86}}), RoundBox(p, {82, 64}, {12, 7}, 2));
    return std::min(bar, std::min(left, right));
  });
  // Drones: two small rotors beside a body.
  powerUp("icon_drones", {0.55f, 0.40f, 0.95f, 1}, [](V2 p) {
    float body = RoundBox(p, {64, 58}, {18, 14}, 6);
    float arms = Segment(p, {30, 82}, {98, 82}) - 5;
    float rotors = std::min(std::abs(Circle(p, {30, 82}, 15)) - 5, std::abs(Circle(p, {98, 82}, 15)) - 5);
    float legs = std::min(Segment(p, {50, 44}, {42, 30}), Segment(p, {78, 44}, {86, 30})) - 5;
    float mast = Segment(p, {64, 70}, {64, 82}) - 5;
    return std::min(std::min(body, arms), std::min(std::min(rotors, legs), mast));
  });
  // Laser: a beam from an emitter, with a glint at the far end.
  powerUp("icon_laser", {0.95f, 0.30f, 0.70f, 1}, [](V2 p) {
    float emitter = RoundBox(p, {64, 28}, {20, 12}, 5);
    float beam = RoundBox(p, {64, 70}, {8, 36}, 4);
    float glint = std::min(Segment(p, {44, 106}, {84, 106}), Segment(p, {64, 90}, {64, 118})) - 4;
    return std::min(std::min(emitter, beam), glint);
  });
  // Ricochet: a path bouncing off a wall.
  powerUp("icon_ricochet", {0.95f, 0.60f, 0.15f, 1}, [](V2 p) {
    float wall = RoundBox(p, {104, 64}, {6, 42}, 3);
    float path = std::min(Segment(p, {26, 28}, {90, 64}), Segment(p, {90, 64}, {34, 100})) - 7;
    float head = Convex(p, {{20, 106}, {32, 84}, {46, 106}});
    return std::min(std::min(wall, path), head);
  });
  // Damage: a burst (an eight-pointed star).
  powerUp("icon_damage", {0.90f, 0.20f, 0.20f, 1}, [pi](V2 p) {
    V2 q = p - V2{64, 64};
    float a = std::atan2(q.y, q.x), r = Len(q);
    float spikes = 0.5f + 0.5f * std::cos(a * 8);
    float edge = 22 + 24 * spikes * spikes;
    (void)pi;
    return r - edge;
  });
  // Fire rate: the bolt.
  powerUp("icon_fire_rate", {0.95f, 0.78f, 0.10f, 1}, [](V2 p) {
    float top = Convex(p, {{74, 112}, {38, 60}, {66, 60}});
    float bottom = Convex(p, {{62, 68}, {54, 16}, {90, 68}});
    float mid = Convex(p, {{48, 60}, {80, 60}, {80, 68}, {48, 68}});
    return std::min(std::min(top, bottom), mid);
  });
  // Shield: a crest with a band across.
  powerUp("icon_shield", {0.10f, 0.70f, 0.90f, 1}, [](V2 p) {
    float crest = std::min(RoundBox(p, {64, 84}, {34, 22}, 6), Convex(p, {{30, 72}, {64, 18}, {98, 72}}));
    float band = RoundBox(p, {64, 74}, {22, 6}, 3);
    return std::max(crest, -band);
  });
  return ok ? 0 : 1;
}
