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

struct WavInfo {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  uint32_t dataBytes = 0;
  double Seconds() const {
    // A trailing partial frame is not played: count whole frames only.
    const int frameBytes = channels * (bitsPerSample / 8);
    if (sampleRate <= 0 || frameBytes <= 0) return 0.0;
    const uint32_t frames = dataBytes / uint32_t(frameBytes);
    return double(frames) / sampleRate;
  }
};

// Reads the RIFF header of PCM WAV bytes (format chunk, then the data chunk's
// size). Returns "" on success, or what is wrong with the file.
std::string ParseWavHeader(const uint8_t* data, size_t size, WavInfo& out);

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
