/*
 * Reads a .vox file from memory into models, a palette and emission values. Parse() checks the
 * header, then walks the children of the MAIN chunk, giving each chunk a Reader of its own that is
 * confined to that chunk's content. Problems that make the file unusable throw a DataError naming
 * the file and the byte reached, so a caller gets a complete VoxFile or none. Each model takes two
 * chunks, SIZE and then XYZI, while palette and material chunks fill fields shared by the whole
 * file.
 */
#include "engine/render/VoxFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/DataError.h"

namespace Engine {

namespace {

// A bounded little-endian cursor over one chunk's bytes: every read checks
// what is left, so nothing in the file can move it past its end.
class Reader {
 public:
  // begin and end are offsets into the whole file, so error positions are too. Only the address of
  // the file name is kept, so the string must outlive the reader.
  Reader(const uint8_t* data, size_t begin, size_t end, const std::string& file)
      : _data(data), _pos(begin), _end(end), _file(&file) {}

  size_t pos() const { return _pos; }
  size_t left() const { return _end - _pos; }

  uint32_t U32(const char* what) {
    Need(4, what);
    // Put together byte by byte, so neither the host's byte order nor alignment matters: 2C 01 00
    // 00 reads as 300.
    uint32_t v = static_cast<uint32_t>(_data[_pos]) | static_cast<uint32_t>(_data[_pos + 1]) << 8 |
                 static_cast<uint32_t>(_data[_pos + 2]) << 16 | static_cast<uint32_t>(_data[_pos + 3]) << 24;
    _pos += 4;
    return v;
  }
  int32_t I32(const char* what) {
    uint32_t u = U32(what);
    int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  }
  // A length-prefixed string of the MATL dictionaries.
  std::string String(const char* what) {
    int32_t n = I32(what);
    // Must come before the cast to size_t, which would turn -1 into an enormous length.
    if (n < 0) Fail(std::string(what) + " has a negative length");
    Need(static_cast<size_t>(n), what);
    std::string s(reinterpret_cast<const char*>(_data + _pos), static_cast<size_t>(n));
    _pos += static_cast<size_t>(n);
    return s;
  }
  const uint8_t* Bytes(size_t n, const char* what) {
    Need(n, what);
    const uint8_t* p = _data + _pos;
    _pos += n;
    return p;
  }

  [[noreturn]] void Fail(const std::string& problem) const {
    throw DataError(*_file, "", "", problem + " (at byte " + std::to_string(_pos) + ")");
  }

 private:
  void Need(size_t n, const char* what) const {
    // Compares with what is left instead of adding n to _pos, a sum that could wrap round. Readers
    // call this before they touch the bytes or move on.
    if (n > left()) Fail(std::string("the file ends inside ") + what);
  }

  const uint8_t* _data;
  size_t _pos, _end;
  const std::string* _file;
};

// The offsets count from the start of the file; the children follow directly after the content.
// The fifth byte of id stays zero, so id also works as a C string in messages.
struct ChunkHeader {
  char id[5] = {};
  size_t contentBegin = 0, contentEnd = 0, childrenEnd = 0;
};

// Leaves the cursor at the first content byte. The caller skips or reads the body through the
// offsets returned.
ChunkHeader ReadHeader(Reader& r) {
  ChunkHeader h;
  std::memcpy(h.id, r.Bytes(4, "a chunk header"), 4);
  uint32_t content = r.U32("a chunk header");
  uint32_t children = r.U32("a chunk header");
  // 64-bit sums: two counts near 4 GiB must not wrap round to a small size.
  if (static_cast<uint64_t>(content) + children > r.left())
    r.Fail(std::string("chunk \"") + h.id + "\" claims " + std::to_string(content) + " + " + std::to_string(children) +
           " bytes, " + std::to_string(r.left()) + " are left");
  h.contentBegin = r.pos();
  h.contentEnd = h.contentBegin + content;
  h.childrenEnd = h.contentEnd + children;
  return h;
}

bool Is(const ChunkHeader& h, const char* id) { return std::memcmp(h.id, id, 4) == 0; }

void ReadMaterial(Reader& r, VoxFile& out) {
  int32_t id = r.I32("a MATL chunk");
  int32_t pairs = r.I32("a MATL chunk");
  // Each pair is at least two empty strings of 4 length bytes each.
  if (pairs < 0 || static_cast<uint64_t>(pairs) * 8 > r.left())
    r.Fail("MATL chunk with " + std::to_string(pairs) + " entries in " + std::to_string(r.left()) + " bytes");
  std::string type;
  float emit = 1.0f;
  // The two keys may come in either order, so the decision waits until all pairs are read. An
  // emissive material without an "_emit" entry keeps the full 1.0.
  for (int32_t i = 0; i < pairs; ++i) {
    std::string key = r.String("a MATL key");
    std::string value = r.String("a MATL value");
    if (key == "_type") type = value;
    if (key == "_emit") emit = std::strtof(value.c_str(), nullptr);
  }
  // Ids outside the palette name nothing we draw; they are not an error.
  if (id >= 0 && id < 256 && type == "_emit") {
    if (!(emit >= 0.0f)) emit = 0.0f;  // also NaN
    // Stored as 0 to 1: an entry of 3 becomes 1, and text that is no number reads as 0.
    out.emission[static_cast<size_t>(id)] = std::min(emit, 1.0f);
  }
}

}  // namespace

const std::array<std::array<uint8_t, 4>, 256>& VoxFile::DefaultPalette() {
  // The editors' default: a 6 x 6 x 6 colour cube (blue changing fastest,
  // from white down, black left out), then ramps of red, green, blue and grey.
  static const std::array<std::array<uint8_t, 4>, 256> palette = [] {
    std::array<std::array<uint8_t, 4>, 256> p{};
    // Index 0 means empty and stays all zero. The cube fills 1 to 215 (6 * 6 * 6 less black), and
    // four ramps of ten fill 216 to 255, exactly the end of the array.
    size_t i = 1;
    for (int r = 5; r >= 0; --r)
      for (int g = 5; g >= 0; --g)
        for (int b = 5; b >= 0; --b) {
          if (r == 0 && g == 0 && b == 0) continue;
          // Six levels in steps of 51 span 0 to 255.
          p[i++] = {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51), 255};
        }
    const uint8_t ramp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    for (int channel = 0; channel < 4; ++channel)
      for (uint8_t v : ramp) {
        std::array<uint8_t, 4> c{0, 0, 0, 255};
        if (channel < 3) c[static_cast<size_t>(channel)] = v;
        else c[0] = c[1] = c[2] = v;
        p[i++] = c;
      }
    return p;
  }();
  return palette;
}

VoxFile VoxFile::Parse(const uint8_t* data, size_t size, const std::string& file) {
  VoxFile out;
  // Set first, so a file without an RGBA chunk still has colours; such a chunk replaces every
  // entry.
  out.palette = DefaultPalette();
  Reader r(data, 0, size, file);
  // The size test runs first, so the comparison never reads past a short buffer.
  if (size < 8 || std::memcmp(data, "VOX ", 4) != 0) r.Fail("not a .vox file (no \"VOX \" header)");
  r.Bytes(4, "the header");
  r.U32("the header");  // version: 150 and 200 are both read the same way
  ChunkHeader main = ReadHeader(r);
  if (!Is(main, "MAIN")) r.Fail(std::string("the first chunk is \"") + main.id + "\", not \"MAIN\"");
  // Bytes after MAIN belong to nothing; the editors never write any.
  Reader children(data, main.contentEnd, main.childrenEnd, file);

  // True between a SIZE chunk and its XYZI chunk, while model holds a size but no voxels. Other
  // chunks may come in between, but a second SIZE may not.
  bool sizePending = false;
  uint64_t voxels = 0;  // in the models read so far
  VoxModelData model;
  while (children.left() > 0) {
    ChunkHeader h = ReadHeader(children);
    Reader c(data, h.contentBegin, h.contentEnd, file);
    if (Is(h, "SIZE")) {
      if (sizePending) c.Fail("SIZE chunk without the voxels (XYZI) of the model before it");
      if (static_cast<int>(out.models.size()) >= kMaxModels)
        c.Fail("more than " + std::to_string(kMaxModels) + " models");
      int32_t x = c.I32("a SIZE chunk"), y = c.I32("a SIZE chunk"), z = c.I32("a SIZE chunk");
      for (int32_t d : {x, y, z})
        if (d < 1 || d > kMaxDimension)
          c.Fail("model " + std::to_string(out.models.size()) + " is " + std::to_string(x) + " x " + std::to_string(y) +
                 " x " + std::to_string(z) + " voxels; each side must be 1.." + std::to_string(kMaxDimension));
      model = VoxModelData{x, y, z, {}};
      sizePending = true;
    } else if (Is(h, "XYZI")) {
      if (!sizePending) c.Fail("XYZI chunk without a SIZE chunk before it");
      uint32_t count = c.U32("an XYZI chunk");
      // Widened before multiplying, so that the product of the sides is not limited to 32 bits.
      uint64_t cells =
          static_cast<uint64_t>(model.sizeX) * static_cast<uint64_t>(model.sizeY) * static_cast<uint64_t>(model.sizeZ);
      if (count > cells)
        c.Fail("model " + std::to_string(out.models.size()) + " lists " + std::to_string(count) + " voxels in " +
               std::to_string(cells) + " cells");
      // Checked before the resize below, so a false count cannot ask for memory that the chunk has
      // no data for.
      if (static_cast<uint64_t>(count) * 4 > c.left())
        c.Fail("model " + std::to_string(out.models.size()) + " lists " + std::to_string(count) +
               " voxels, its chunk holds " + std::to_string(c.left() / 4));
      voxels += count;
      if (voxels > kMaxVoxels)
        c.Fail("model " + std::to_string(out.models.size()) + " brings the file to " + std::to_string(voxels) +
               " voxels; a file may hold at most " + std::to_string(kMaxVoxels));
      const uint8_t* v = c.Bytes(static_cast<size_t>(count) * 4, "an XYZI chunk");
      model.voxels.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        // Four bytes for each voxel: x, y, z and colour index. They are unsigned, so only the
        // upper bounds need a test.
        VoxVoxel vox{v[i * 4], v[i * 4 + 1], v[i * 4 + 2], v[i * 4 + 3]};
        if (vox.x >= model.sizeX || vox.y >= model.sizeY || vox.z >= model.sizeZ)
          c.Fail("voxel " + std::to_string(i) + " of model " + std::to_string(out.models.size()) + " at (" +
                 std::to_string(vox.x) + ", " + std::to_string(vox.y) + ", " + std::to_string(vox.z) +
                 ") lies outside its size");
        if (vox.color == 0)
          c.Fail("voxel " + std::to_string(i) + " of model " + std::to_string(out.models.size()) +
                 " has colour index 0 (empty)");
        model.voxels[i] = vox;
      }
      out.models.push_back(std::move(model));
      // The old contents were moved into the list; a fresh value keeps nothing of that model.
      model = VoxModelData{};
      sizePending = false;
    } else if (Is(h, "RGBA")) {
      if (c.left() != 1024) c.Fail("RGBA chunk of " + std::to_string(c.left()) + " bytes; a palette is 1024");
      const uint8_t* p = c.Bytes(1024, "an RGBA chunk");
      // Entry k of the chunk is colour index k + 1; the last entry is unused.
      for (size_t k = 0; k < 255; ++k) out.palette[k + 1] = {p[k * 4], p[k * 4 + 1], p[k * 4 + 2], p[k * 4 + 3]};
      // The loop above starts at index 1, so the empty entry is set here.
      out.palette[0] = {0, 0, 0, 0};
      out.hasPalette = true;
    } else if (Is(h, "MATL")) {
      ReadMaterial(c, out);
    }
    // Anything else (PACK, scene graph, layers, cameras, notes) is skipped,
    // with its children.
    children = Reader(data, h.childrenEnd, main.childrenEnd, file);
  }
  // Only the end of the walk can show that a SIZE chunk was left without its voxels.
  if (sizePending) children.Fail("the last model has a SIZE chunk but no voxels (XYZI)");
  if (out.models.empty()) children.Fail("no model in the file");
  return out;
}

}  // namespace Engine
