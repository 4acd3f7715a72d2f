// Fonts are checked before the font library reads them: damaged copies of
// the game's own font, one fault each, are load errors naming the file; real
// fonts load when they have the characters the game needs.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/DataError.h"
#include "engine/Log.h"
#include "engine/render/Draw2D.h"
#include "engine/render/FontCheck.h"

using namespace Engine;

namespace {
// A file that cannot be opened gives an empty vector, not an error; the size check in the first
// test catches that.
std::vector<uint8_t> GameFont() {
  std::ifstream in(std::string(CUBEDRIVE_GENERATED_ASSETS) + "/fonts/Main.ttf", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// TrueType numbers are big-endian: bytes 01 02 read as 258. These helpers do no bounds checks, so
// the offset must lie inside the data.
uint32_t U16(const std::vector<uint8_t>& d, size_t at) { return d[at] << 8 | d[at + 1]; }
uint32_t U32(const std::vector<uint8_t>& d, size_t at) { return U16(d, at) << 16 | U16(d, at + 2); }
void Put16(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  d[at] = static_cast<uint8_t>(v >> 8);
  d[at + 1] = static_cast<uint8_t>(v);
}
void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  Put16(d, at, v >> 16);
  Put16(d, at + 2, v & 0xFFFF);
}
// Offset of a table in the file.
size_t TableAt(const std::vector<uint8_t>& d, const char* tag) {
  // The table count is at byte 4 and the 16-byte records start at byte 12. Each record opens with
  // its four-letter tag and holds the table's offset 8 bytes in. A result of 0 means the tag was
  // not found.
  for (size_t i = 0, n = U16(d, 4); i < n; ++i)
    if (std::equal(tag, tag + 4, d.begin() + static_cast<std::ptrdiff_t>(12 + 16 * i))) return U32(d, 12 + 16 * i + 8);
  return 0;
}
// The field at head + 50 selects the loca format. Long entries are 4-byte offsets; short ones are
// 2 bytes and hold half the offset, so they are doubled. Glyph 5 is read at loca + 20 or loca +
// 10.
size_t GlyphAt(const std::vector<uint8_t>& d, uint32_t glyph) {
  const bool longLoca = U16(d, TableAt(d, "head") + 50) == 1;
  const size_t loca = TableAt(d, "loca");
  return TableAt(d, "glyf") + (longLoca ? U32(d, loca + 4 * glyph) : 2 * U16(d, loca + 2 * glyph));
}
const std::vector<uint32_t> kCodepoints = {'A', 'z', '0', '?', 0x20AC};
}  // namespace

TEST(FontCheckTest, DamagedFontsAreRefusedWithTheFault) {
  const std::vector<uint8_t> good = GameFont();
  ASSERT_GT(good.size(), 1000u);
  // The undamaged font must pass first, so that a message below can only come from the damage.
  ASSERT_EQ(CheckTrueType(good, kCodepoints), "");
  struct Case {
    const char* expected;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Each entry pairs part of the expected message with one edit, made on a fresh copy. The edits
  // aim at single header fields, such as the table count at byte 4 or the glyph count at maxp + 4,
  // and leave the rest as it was. The 11-byte case is one byte short of the file header.
  const std::vector<Case> cases = {
      {"too short", [](auto& d) { d.resize(11); }},
      {"not a TrueType font", [](auto& d) { Put32(d, 0, 0x4F54544F); }},  // "OTTO": outlines the check does not cover
      {"a table lies outside the file", [](auto& d) { d.resize(d.size() / 2); }},
      {"table directory runs past", [](auto& d) { Put16(d, 4, 0xFFFF); }},
      {"units per em", [](auto& d) { Put16(d, TableAt(d, "head") + 18, 0); }},
      {"wrong number of metrics", [](auto& d) { Put16(d, TableAt(d, "hhea") + 34, 0xFFFF); }},
      {"table is too short", [](auto& d) { Put16(d, TableAt(d, "maxp") + 4, 0xFFFF); }},
      {"outside the glyf table",
       [](auto& d) {
         // The bad offset must be written in the font's own loca format, or it would land on a
         // different entry.
         const bool longLoca = U16(d, TableAt(d, "head") + 50) == 1;
         const size_t loca = TableAt(d, "loca");
         if (longLoca) Put32(d, loca + 4 * 5, 0x7FFFFFFF);
         else Put16(d, loca + 2 * 5, 0xFFFF);
       }},
      {"runs past its data", [](auto& d) { Put16(d, GlyphAt(d, 36) + 10, 0xFFFF); }},  // a contour end far out
      {"character map", [](auto& d) { Put16(d, TableAt(d, "cmap") + 2, 0xFFFF); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> d = good;
    c.damage(d);
    const std::string problem = CheckTrueType(d, kCodepoints);
    EXPECT_NE(problem.find(c.expected), std::string::npos) << "'" << c.expected << "' not in '" << problem << "'";
  }
}

TEST(FontCheckTest, ACompositeGlyphThatContainsItselfIsRefused) {
  std::vector<uint8_t> d = GameFont();
  const uint32_t glyphs = U16(d, TableAt(d, "maxp") + 4);
  // Zero doubles as "none found", so a match on glyph 0 does not count. The search stops at the
  // first composite, which is marked by a negative contour count. Reading entry g + 1 is valid for
  // the last glyph because loca has one entry more than there are glyphs; equal neighbours mean an
  // empty glyph with no header to read.
  uint32_t composite = 0;
  for (uint32_t g = 0; g < glyphs && !composite; ++g)
    if (GlyphAt(d, g + 1) > GlyphAt(d, g) && static_cast<int16_t>(U16(d, GlyphAt(d, g))) < 0) composite = g;
  ASSERT_NE(composite, 0u) << "the game font has no composite glyph";
  // The glyph header takes 10 bytes and the first part's flags 2, which puts its glyph index at
  // 12.
  Put16(d, GlyphAt(d, composite) + 12, composite);  // the first part is the glyph itself
  EXPECT_NE(CheckTrueType(d, kCodepoints).find("contains itself"), std::string::npos);
}

TEST(FontCheckTest, TheFontLoaderReportsABadFontAsALoadErrorNamingTheFile) {
  std::vector<uint8_t> d = GameFont();
  // 65535 tables would need a directory of 12 + 16 * 65535 = 1048572 bytes.
  Put16(d, 4, 0xFFFF);
  try {
    Font font("fonts/Broken.ttf", d);
    FAIL() << "a damaged font loaded";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("fonts/Broken.ttf"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("not a usable TrueType font"), std::string::npos) << e.what();
  }
}

TEST(FontCheckTest, MutatedFontsLoadOrAreRefusedNeverReadOutOfBounds) {
  // A fixed seed: a few bytes changed in the directory, in the tables the
  // library reads, or anywhere. Under the sanitizers an unchecked read fails.
  const std::vector<uint8_t> good = GameFont();
  const std::vector<const char*> tables = {"head", "hhea", "hmtx", "maxp", "loca", "glyf", "cmap"};
  std::mt19937 rng(15);
  int refused = 0;
  for (int run = 0; run < 150; ++run) {
    std::vector<uint8_t> d = good;
    const int where = static_cast<int>(rng() % 3);
    size_t from = 0, span = d.size();
    if (where == 0) {
      span = 12 + 16 * U16(d, 4);
    } else if (where == 1) {
      const char* tag = tables[rng() % tables.size()];
      from = TableAt(d, tag);
      span = std::min<size_t>(2048, d.size() - from);
    }
    for (int i = 0, n = 1 + static_cast<int>(rng() % 8); i < n; ++i)
      d[from + rng() % span] = static_cast<uint8_t>(rng());
    try {
      Font font("fonts/Mutated.ttf", d);
    } catch (const DataError&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
}

// Every TrueType font of three Debian packages (installed by
// scripts/install-deps.sh): a font with the game's basic Latin loads, one
// without it is refused saying what it lacks. The expectation is read from
// each font's own character map here.
TEST(FontCheckTest, DebianFontsWithBasicLatinLoad) {
  int fonts = 0, loaded = 0;
  for (const char* package : {"fonts-dejavu-core", "fonts-liberation", "fonts-noto-core"}) {
    SCOPED_TRACE(package);
    std::ifstream list(std::string("/var/lib/dpkg/info/") + package + ".list");
    ASSERT_TRUE(list) << package << " is not installed (scripts/install-deps.sh installs it)";
    int ofPackage = 0;
    for (std::string path; std::getline(list, path);) {
      if (path.size() < 4 || path.compare(path.size() - 4, 4, ".ttf") != 0) continue;
      ++ofPackage;
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), {});
      stbtt_fontinfo info;
      ASSERT_TRUE(stbtt_InitFont(&info, d.data(), stbtt_GetFontOffsetForIndex(d.data(), 0))) << path;
      std::string lacks;
      for (int c = 0x20; c <= 0x7E; ++c)
        if (stbtt_FindGlyphIndex(&info, c) == 0) lacks += static_cast<char>(c);
      try {
        Font font(path, d);
        ++loaded;
        EXPECT_EQ(lacks, "") << path << " loaded without these";
      } catch (const DataError& e) {
        EXPECT_NE(lacks, "") << path << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find("basic Latin"), std::string::npos) << e.what();
      }
    }
    EXPECT_GT(ofPackage, 0);
    fonts += ofPackage;
  }
  std::printf("%d of %d Debian fonts load\n", loaded, fonts);
}

// DejaVu Sans ExtraLight has all of basic Latin but no U+2022: the font
// loads, says so once, and draws the bullet as its missing-glyph box.
TEST(FontCheckTest, AMissingSymbolIsDrawnAsTheFontsBoxAndListedOnce) {
  const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "fonts-dejavu-core is not installed";
  const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), {});
  LogCapture log;
  Font font(path, d);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no U+2022; shown as the font's missing-glyph box"));
  const Glyph& bullet = font.GetGlyph(0x2022);
  EXPECT_GT(bullet.size.x * bullet.size.y, 0.0f);  // a box, not nothing
  EXPECT_NE(bullet.uvMin, font.GetGlyph('?').uvMin);
  EXPECT_NE(font.GetGlyph(0x20AC).uvMin, bullet.uvMin);  // the euro it has
}
