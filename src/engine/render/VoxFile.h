#pragma once
// Reader of voxel models in the .vox format that voxel editors read and
// write: a RIFF-style file ("VOX ", version, then a MAIN chunk whose
// children are SIZE + XYZI pairs, one per model, an optional RGBA palette
// and MATL materials). Scene graph, layer, camera and other chunks are
// skipped. The reader trusts nothing in the file: every size and count is
// checked against the bytes that are there, dimensions are limited, and a
// bad file throws DataError naming it. Used by the "models" asset loader
// (VoxelModel.cpp) and by tests; the parse needs no GPU.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct VoxVoxel {
  uint8_t x, y, z;  // in the file's axes: z is up
  uint8_t color;    // palette index 1..255
};

struct VoxModelData {
  int sizeX = 0, sizeY = 0, sizeZ = 0;  // in the file's axes: z is up
  std::vector<VoxVoxel> voxels;
};

struct VoxFile {
  // The longest side a model may have (the format's own limit).
  static constexpr int kMaxDimension = 256;
  // Models in one file.
  static constexpr int kMaxModels = 1024;
  // Voxels in all models of one file (a solid 128-cube is 2 097 152).
  static constexpr uint32_t kMaxVoxels = 1u << 21;

  std::vector<VoxModelData> models;
  // RGBA bytes per palette index (index 0 is empty space, never drawn).
  // Without an RGBA chunk, the editors' default palette.
  std::array<std::array<uint8_t, 4>, 256> palette{};
  // Per palette index, 0..1: how much the colour glows (drawn unlit), from
  // MATL chunks of type "_emit".
  std::array<float, 256> emission{};
  bool hasPalette = false;

  // Throws DataError(file, ...) on anything malformed. `file` only names the
  // source in messages.
  static VoxFile Parse(const uint8_t* data, size_t size, const std::string& file);
  static VoxFile Parse(const std::string& bytes, const std::string& file) {
    return Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file);
  }
  static const std::array<std::array<uint8_t, 4>, 256>& DefaultPalette();
};

}  // namespace Engine
