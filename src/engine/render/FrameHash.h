#pragma once
// A 64-bit digest of what a frame draws, built by the renderer from the data
// it is about to submit (instances, quads, the 2D list, camera and light).
// Equal digests on consecutive frames mean the same picture: the renderer
// then skips the frame (or the pass). Engine-internal.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Engine {

class FrameHash {
 public:
  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Eight bytes at a time: instance buffers run to hundreds of kilobytes.
    for (; bytes >= 8; p += 8, bytes -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      Mix(w);
    }
    if (bytes) {
      uint64_t w = 0;
      std::memcpy(&w, p, bytes);
      Mix(w ^ (static_cast<uint64_t>(bytes) << 56));
    }
  }
  // A pointer is hashed as the address it holds: the scene hash compares the
  // frames of one process, where a mesh or a material is who it is.
  template <class T> void Value(const T& v) {
    Add(&v, sizeof v);  // NOLINT(bugprone-sizeof-expression): see above
  }
  uint64_t value() const { return _h ^ (_h >> 29); }

 private:
  void Mix(uint64_t w) {
    _h ^= w * 0x9E3779B97F4A7C15ull;
    _h = ((_h << 31) | (_h >> 33)) * 0xC2B2AE3D27D4EB4Full;
  }
  uint64_t _h = 0x27D4EB2F165667C5ull;
};

}  // namespace Engine
