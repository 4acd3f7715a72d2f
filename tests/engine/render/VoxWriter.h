#pragma once
// Test helper: .vox bytes written chunk by chunk, the way the editors lay
// them out, for the reader's tests and for scenes that need a small model.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace TestKit {

struct VoxWriter {
  std::string children;  // of MAIN

  static void U32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  static std::string Chunk(const char* id, const std::string& content, const std::string& kids = "") {
    std::string s(id, 4);
    U32(s, static_cast<uint32_t>(content.size()));
    U32(s, static_cast<uint32_t>(kids.size()));
    return s + content + kids;
  }
  VoxWriter& Raw(const std::string& chunk) {
    children += chunk;
    return *this;
  }
  // voxels: {x, y, z, colour} in the file's axes (z up).
  VoxWriter& Model(int sx, int sy, int sz, const std::vector<std::array<uint8_t, 4>>& voxels) {
    std::string size;
    for (int d : {sx, sy, sz}) U32(size, static_cast<uint32_t>(d));
    std::string xyzi;
    U32(xyzi, static_cast<uint32_t>(voxels.size()));
    for (const auto& v : voxels) xyzi.append(reinterpret_cast<const char*>(v.data()), 4);
    return Raw(Chunk("SIZE", size)).Raw(Chunk("XYZI", xyzi));
  }
  // colours: palette index -> RGBA.
  VoxWriter& Palette(const std::vector<std::pair<int, std::array<uint8_t, 4>>>& colours) {
    std::string rgba(1024, '\0');
    for (const auto& [index, c] : colours) std::memcpy(&rgba[static_cast<size_t>(index - 1) * 4], c.data(), 4);
    return Raw(Chunk("RGBA", rgba));
  }
  VoxWriter& Glow(int index, const std::string& amount) {
    std::string m;
    U32(m, static_cast<uint32_t>(index));
    U32(m, 2);
    for (const std::string& s : {std::string("_type"), std::string("_emit"), std::string("_emit"), amount}) {
      U32(m, static_cast<uint32_t>(s.size()));
      m += s;
    }
    return Raw(Chunk("MATL", m));
  }
  std::string Bytes() const {
    std::string s = "VOX ";
    U32(s, 150);
    return s + Chunk("MAIN", "", children);
  }
};

}  // namespace TestKit
