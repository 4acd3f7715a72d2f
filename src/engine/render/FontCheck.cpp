/*
 * Checks the offsets, counts and glyph data of a TrueType file and returns the first problem as
 * text, or an empty string. CheckTrueType works from the outside in: size and signature, the table
 * directory, the fixed fields of the needed tables, each glyph outline, and last CheckCmap with
 * the code points. The order matters because Reader's number readers do not check bounds
 * themselves: each stage proves the range that a later one reads. Offsets are added up in 64 bits,
 * so sums of 32-bit values from the file do not wrap.
 */
#include "engine/render/FontCheck.h"

#include <algorithm>
#include <functional>

namespace Engine {

namespace {
// 64 MiB, printed in the message as 67108864 bytes.
constexpr size_t kMaxFontBytes = 64u << 20;

struct Reader {
  const std::vector<uint8_t>& d;
  // Whether [at, at + n) lies inside the file.
  bool Has(uint64_t at, uint64_t n) const { return at <= d.size() && n <= d.size() - at; }
  // Big-endian, as TrueType stores its numbers; the caller must have shown that both bytes lie in
  // the file.
  uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(d[at] << 8 | d[at + 1]); }
  int16_t S16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(uint64_t at) const {
    return static_cast<uint32_t>(d[at]) << 24 | static_cast<uint32_t>(d[at + 1]) << 16 |
           static_cast<uint32_t>(d[at + 2]) << 8 | d[at + 3];
  }
};

struct Table {
  uint64_t offset = 0, length = 0;
  bool found = false;
};

// The lookup the library does for one code point in a format 4 subtable,
// with every read checked; false when a read would leave the subtable.
bool Format4Lookup(const Reader& r, uint64_t map, uint64_t mapEnd, uint32_t c) {
  if (c > 0xFFFF) return true;  // the library answers 0 without reading
  auto ok = [&](uint64_t at) { return at >= map && at + 2 <= mapEnd; };
  const uint32_t segcount = r.U16(map + 6) >> 1;
  uint32_t searchRange = r.U16(map + 8) >> 1;
  uint32_t entrySelector = r.U16(map + 10);
  const uint32_t rangeShift = r.U16(map + 12) >> 1;
  const uint64_t endCount = map + 14;
  uint64_t search = endCount;
  if (!ok(search + rangeShift * 2ull)) return false;
  if (c >= r.U16(search + rangeShift * 2ull)) search += rangeShift * 2ull;
  // In a well-formed map, stepping back one entry lets `search` stand on the last end code below c
  // during the halving; the += 2 after the loop then moves to the first segment that can hold c.
  search -= 2;
  // searchRange has at most 15 bits, so it has reached 0 before 16 halvings are done; a larger
  // selector comes from a damaged map.
  if (entrySelector > 16) return false;
  while (entrySelector) {
    searchRange >>= 1;
    if (!ok(search + searchRange * 2ull)) return false;
    if (c > r.U16(search + searchRange * 2ull)) search += searchRange * 2ull;
    --entrySelector;
  }
  search += 2;
  if (search < endCount) return false;
  const uint64_t item = (search - endCount) >> 1;
  const uint64_t startAt = map + 14 + segcount * 2ull + 2 + 2 * item;
  const uint64_t lastAt = endCount + 2 * item;
  if (!ok(startAt) || !ok(lastAt)) return false;
  const uint32_t start = r.U16(startAt), last = r.U16(lastAt);
  if (c < start || c > last) return true;
  const uint64_t offsetAt = map + 14 + segcount * 6ull + 2 + 2 * item;
  const uint64_t deltaAt = map + 14 + segcount * 4ull + 2 + 2 * item;
  if (!ok(offsetAt) || !ok(deltaAt)) return false;
  const uint32_t offset = r.U16(offsetAt);
  if (offset == 0) return true;
  // The glyph index is found relative to the address of the offset field itself: with offset 8 at
  // address 200 and c two past start, the read is at 212.
  return ok(offset + (c - start) * 2ull + offsetAt);
}

std::string CheckCmap(const Reader& r, const Table& cmap, const std::vector<uint32_t>& codepoints) {
  if (cmap.length < 4) return "the character map is too short";
  const uint32_t count = r.U16(cmap.offset + 2);
  if (4 + 8ull * count > cmap.length) return "the character map lists more subtables than it holds";
  // 0 stands for none found; a later match replaces an earlier one, so the last Unicode subtable
  // listed wins.
  uint64_t chosen = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t rec = cmap.offset + 4 + 8ull * i;
    const uint16_t platform = r.U16(rec), encoding = r.U16(rec + 2);
    // The subtables the library picks: Unicode, or Microsoft Unicode.
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = cmap.offset + r.U32(rec + 4);
  }
  if (chosen == 0) return "the character map has no Unicode subtable";
  const uint64_t cmapEnd = cmap.offset + cmap.length;
  if (chosen + 4 > cmapEnd) return "a character map subtable lies outside the table";
  const uint16_t format = r.U16(chosen);
  uint64_t length = 0;
  if (format == 0 || format == 4 || format == 6) {
    length = r.U16(chosen + 2);
  } else if (format == 12 || format == 13) {
    // Formats 12 and 13 have a 32-bit length at byte 4 and the group count at byte 12, so 16 bytes
    // are needed.
    if (chosen + 16 > cmapEnd) return "a character map subtable lies outside the table";
    length = r.U32(chosen + 4);
  } else {
    return "character map format " + std::to_string(format) + " is not supported";
  }
  if (chosen + length > cmapEnd) return "a character map subtable runs past its table";
  const uint64_t end = chosen + length;
  switch (format) {
    case 0:
      if (length < 6) return "a format 0 character map is too short";
      return "";
    case 6: {
      if (length < 10) return "a format 6 character map is too short";
      if (10 + 2ull * r.U16(chosen + 8) > length) return "a format 6 character map runs past its end";
      return "";
    }
    case 4:
      if (length < 16) return "a format 4 character map is too short";
      for (uint32_t c : codepoints)
        if (!Format4Lookup(r, chosen, end, c)) return "a format 4 character map points outside itself";
      return "";
    default:  // 12 and 13
      // Each group takes 12 bytes after a 16-byte header: 10 groups need 136.
      if (16 + 12ull * r.U32(chosen + 12) > length) return "the character map lists more groups than it holds";
      return "";
  }
}

// The points of a simple glyph fit its data: flags, then x and y.
bool SimpleGlyphFits(const Reader& r, uint64_t g, uint64_t end, int contours) {
  uint64_t at = g + 10;
  // Covers the contour ends and the two-byte instruction length after them: 3 contours need 8
  // bytes.
  if (at + 2ull * contours + 2 > end) return false;
  int last = -1;
  for (int i = 0; i < contours; ++i) {
    const int e = r.U16(at + 2ull * i);
    if (e <= last) return false;  // ends of contours must rise
    last = e;
  }
  const uint64_t points = static_cast<uint64_t>(last) + 1;
  at += 2ull * contours;
  at += 2 + r.U16(at);  // instructions
  uint64_t xBytes = 0, yBytes = 0;
  for (uint64_t p = 0; p < points;) {
    if (at >= end) return false;
    const uint8_t flag = r.d[at++];
    uint64_t repeat = 1;
    if (flag & 8) {
      if (at >= end) return false;
      repeat += r.d[at++];
    }
    // A repeat may run beyond the last point; just the points that remain count towards the
    // coordinate bytes.
    const uint64_t n = std::min(repeat, points - p);
    // Flag 2 means a one-byte x; without it, flag 16 means x is unchanged and takes no bytes, and
    // neither means two bytes. y follows the same rule with 4 and 32.
    xBytes += n * ((flag & 2) ? 1 : ((flag & 16) ? 0 : 2));
    yBytes += n * ((flag & 4) ? 1 : ((flag & 32) ? 0 : 2));
    p += repeat;
  }
  return at + xBytes + yBytes <= end;
}
}  // namespace

std::string CheckTrueType(const std::vector<uint8_t>& data, const std::vector<uint32_t>& codepoints) {
  Reader r{data};
  if (data.size() < 12) return "too short for a font";
  if (data.size() > kMaxFontBytes) return "larger than " + std::to_string(kMaxFontBytes) + " bytes";
  const uint32_t tag = r.U32(0);
  if (tag != 0x00010000u && tag != 0x74727565u /* "true" */) return "not a TrueType font (no TrueType signature)";
  const uint32_t numTables = r.U16(4);
  if (!r.Has(12, 16ull * numTables)) return "the table directory runs past the end of the file";
  auto find = [&](const char* name) {
    Table t;
    for (uint32_t i = 0; i < numTables; ++i) {
      const uint64_t rec = 12 + 16ull * i;
      if (std::equal(name, name + 4, data.begin() + static_cast<std::ptrdiff_t>(rec))) {
        t.offset = r.U32(rec + 8);
        t.length = r.U32(rec + 12);
        t.found = true;
        break;  // the library takes the first one
      }
    }
    return t;
  };
  // Every listed table is checked, also ones not used here, so later code may read within a
  // table's length without asking Has again.
  for (uint32_t i = 0; i < numTables; ++i) {
    const uint64_t rec = 12 + 16ull * i;
    if (!r.Has(r.U32(rec + 8), r.U32(rec + 12))) return "a table lies outside the file";
  }
  const Table head = find("head"), hhea = find("hhea"), hmtx = find("hmtx"), maxp = find("maxp"), loca = find("loca"),
              glyf = find("glyf"), cmap = find("cmap");
  for (const auto& [t, name] : {std::pair{head, "head"},
                                {hhea, "hhea"},
                                {hmtx, "hmtx"},
                                {maxp, "maxp"},
                                {loca, "loca"},
                                {glyf, "glyf"},
                                {cmap, "cmap"}})
    if (!t.found) return std::string("the font has no ") + name + " table (only TrueType outlines are supported)";
  if (head.length < 54) return "the head table is too short";
  const uint32_t unitsPerEm = r.U16(head.offset + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384)
    return "the head table gives " + std::to_string(unitsPerEm) + " units per em";
  const int locFormat = r.U16(head.offset + 50);
  if (locFormat > 1) return "the head table names an unknown glyph index format";
  if (maxp.length < 6) return "the maxp table is too short";
  const uint32_t glyphs = r.U16(maxp.offset + 4);
  if (glyphs == 0) return "the font has no glyphs";
  if (hhea.length < 36) return "the hhea table is too short";
  const uint32_t metrics = r.U16(hhea.offset + 34);
  if (metrics == 0 || metrics > glyphs) return "the hhea table gives a wrong number of metrics";
  // Full metrics take 4 bytes, the remaining glyphs 2 each: 100 metrics for 250 glyphs need 400 +
  // 300 = 700 bytes.
  if (4ull * metrics + 2ull * (glyphs - metrics) > hmtx.length) return "the hmtx table is too short";
  const uint64_t entry = locFormat ? 4 : 2;
  // One entry more than there are glyphs, because a glyph ends where the next one starts.
  if (entry * (glyphs + 1ull) > loca.length) return "the loca table is too short for the glyph count";
  // The short format stores offsets halved, so 150 means byte 300.
  auto glyphAt = [&](uint32_t i) -> uint64_t {
    const uint64_t at = loca.offset + entry * i;
    return locFormat ? r.U32(at) : 2ull * r.U16(at);
  };

  // Every outline, and the parts of composites without loops or deep chains
  // (the library follows them by recursion).
  std::vector<int> depth(glyphs, -1);  // -1 unknown, -2 being checked
  std::string problem;
  constexpr int kMaxNesting = 16;
  // Returns how many levels of parts lie under glyph i: 0 for empty and simple outlines, one more
  // than the deepest part for a composite, -1 with `problem` set on failure. Finished glyphs are
  // remembered in depth, so a part shared by many composites is walked once.
  std::function<int(uint32_t, int)> check = [&](uint32_t i, int level) -> int {
    if (depth[i] >= 0) return depth[i];
    if (level > kMaxNesting) {
      problem = "composite glyphs nest their parts too deep";
      return -1;
    }
    if (depth[i] == -2) {
      problem = "composite glyph " + std::to_string(i) + " contains itself";
      return -1;
    }
    const uint64_t g = glyphAt(i), gEnd = glyphAt(i + 1);
    if (gEnd < g || gEnd > glyf.length) {
      problem = "glyph " + std::to_string(i) + " lies outside the glyf table";
      return -1;
    }
    if (gEnd == g) return depth[i] = 0;  // no outline
    const uint64_t start = glyf.offset + g, end = glyf.offset + gEnd;
    if (end - start < 10) {
      problem = "glyph " + std::to_string(i) + " is too short";
      return -1;
    }
    const int contours = r.S16(start);
    if (contours >= 0) {
      if (!SimpleGlyphFits(r, start, end, contours)) {
        problem = "the outline of glyph " + std::to_string(i) + " runs past its data";
        return -1;
      }
      return depth[i] = 0;
    }
    // Marked before the parts are followed, so that meeting this glyph again further down is
    // recognised as a loop.
    depth[i] = -2;
    int deepest = 0;
    uint64_t at = start + 10;
    for (bool more = true; more;) {
      if (at + 4 > end) {
        problem = "composite glyph " + std::to_string(i) + " runs past its data";
        return -1;
      }
      const uint16_t flags = r.U16(at);
      const uint32_t part = r.U16(at + 2);
      // The two arguments are words with flag 1 set, otherwise bytes. After them comes one scale,
      // two scales, a 2x2 matrix or nothing: 2, 4, 8 or 0 bytes.
      at += 4 + ((flags & 1) ? 4 : 2);
      at += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
      if (at > end) {
        problem = "composite glyph " + std::to_string(i) + " runs past its data";
        return -1;
      }
      if (part >= glyphs) {
        problem = "composite glyph " + std::to_string(i) + " names glyph " + std::to_string(part) + " of " +
                  std::to_string(glyphs);
        return -1;
      }
      const int d = check(part, level + 1);
      if (d < 0) return -1;
      deepest = std::max(deepest, d + 1);
      more = (flags & 0x20) != 0;
    }
    // `level` limits the current walk; a part finished earlier returns its stored depth at once,
    // so the total is limited here again. A part of depth 16 makes this glyph 17, one too many.
    if (deepest > kMaxNesting) {
      problem = "composite glyph " + std::to_string(i) + " nests its parts too deep";
      return -1;
    }
    return depth[i] = deepest;
  };
  for (uint32_t i = 0; i < glyphs; ++i)
    if (check(i, 0) < 0) return problem;
  return CheckCmap(r, cmap, codepoints);
}

}  // namespace Engine
