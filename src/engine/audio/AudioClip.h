#pragma once
// Sound clips: WAV files in the "sounds" asset folder (made at build time by
// tools/sfxgen into <build>/generated/sounds/), referred to by name in
// designer data ("_audioClips": ["BallHit", ...]).
//
// Loading only reads the file and its header, so headless runs and tests
// know every clip's length without an audio device; the mixer's copy is made
// when a device is open (at load, or at the first play after it opens).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Resource.h"

struct Mix_Chunk;

namespace Engine {

// What the header of a WAV file says. Integer PCM, or IMA ADPCM (4 bits a
// sample in blocks; the music loops use it, a quarter of the size).
struct WavInfo {
  static constexpr int kPcm = 1;
  static constexpr int kImaAdpcm = 0x11;
  int format = 0;  // kPcm (also for the extensible header) or kImaAdpcm
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  int blockAlign = 0;       // IMA ADPCM: bytes per block
  int samplesPerBlock = 0;  // IMA ADPCM: frames per block
  uint32_t factFrames = 0;  // IMA ADPCM: the "fact" chunk's exact length, 0 when absent
  size_t dataOffset = 0;    // where the samples start in the file
  uint32_t dataBytes = 0;
  // Frames that play: whole PCM frames (a trailing partial one is not
  // played); for ADPCM the frames the blocks hold, cut to the fact length.
  uint32_t Frames() const;
  double Seconds() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0.0; }
};

// Reads the RIFF header of WAV bytes (format chunk, an optional fact chunk,
// then the data chunk's size). Returns "" on success, or what is wrong.
std::string ParseWavHeader(const uint8_t* data, size_t size, WavInfo& out);

// Decodes the IMA ADPCM samples of a parsed file into interleaved 16-bit
// frames (info.Frames() of them). Returns "" on success, or what is wrong.
std::string DecodeImaAdpcm(const uint8_t* file, size_t size, const WavInfo& info, std::vector<int16_t>& out);

class AudioClip : public Resource {
 public:
  static const char* ResourceFolder() { return "sounds"; }
  // Loads sounds/<name>.wav from the asset roots; throws DataError naming the
  // file when it is missing or not a PCM WAV file.
  static std::unique_ptr<AudioClip> Load(const std::string& name);
  // A clip from WAV bytes already in memory (tests, tools); throws DataError.
  static std::unique_ptr<AudioClip> FromWav(const std::string& name, std::vector<uint8_t> bytes,
                                            const std::string& fileForMessages = "");
  ~AudioClip() override;

  float length() const { return static_cast<float>(_info.Seconds()); }
  int frequency() const { return _info.sampleRate; }
  int channels() const { return _info.channels; }
  int samples() const;

  // The mixer's copy, made on first use; null when no device is open or the
  // mixer could not read the file (a warning is logged once).
  Mix_Chunk* Chunk();
  // Frees the mixer's copy (before the device closes).
  void ReleaseChunk();

 private:
  WavInfo _info;
  std::vector<uint8_t> _bytes;
  Mix_Chunk* _chunk = nullptr;
  bool _chunkFailed = false;
};

}  // namespace Engine
