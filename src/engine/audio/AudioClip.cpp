/*
 * Turns WAV files into clips that know their length at once and get a mixer copy later. Load()
 * finds and reads the file, FromWav() checks the header with ParseWavHeader() and keeps the raw
 * bytes, and Chunk() decodes those bytes once a device is open. ReleaseChunk() drops only the
 * decoded copy, so the kept bytes can be decoded again after the device has been reopened.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"

namespace Engine {

namespace {
// Builds the value byte by byte, so neither host byte order nor alignment matters: bytes 0x44,
// 0xAC, 0, 0 give 44100. The cast keeps the top byte from being shifted into an int's sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// The "sounds" folder of the asset store; registered before main runs.
const bool kSoundsFolder = [] {
  Assets::RegisterFolder(AudioClip::ResourceFolder(),
                         [](const std::string& name) -> std::unique_ptr<Resource> { return AudioClip::Load(name); });
  return true;
}();
}  // namespace

// Walks the chunks after the 12-byte RIFF header, skipping unknown ones, and stops at the data
// chunk. On an error, out may already be partly filled.
std::string ParseWavHeader(const uint8_t* data, size_t size, WavInfo& out) {
  out = WavInfo{};
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return "not a WAV file (no RIFF/WAVE header)";
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = data + pos;
    uint32_t chunkSize = Le32(chunk + 4);
    size_t body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16 || body + 16 > size) return "truncated format chunk";
      uint16_t format = Le16(data + body);
      out.channels = Le16(data + body + 2);
      out.sampleRate = static_cast<int>(Le32(data + body + 4));
      out.bitsPerSample = Le16(data + body + 14);
      // 1 = integer PCM; 0xFFFE = extensible, which the mixer also reads.
      if (format != 1 && format != 0xFFFE) return "not PCM (format " + std::to_string(format) + ")";
      if (out.channels < 1 || out.channels > 8) return "bad channel count " + std::to_string(out.channels);
      if (out.sampleRate < 1000 || out.sampleRate > 384000) return "bad sample rate " + std::to_string(out.sampleRate);
      if (out.bitsPerSample != 8 && out.bitsPerSample != 16 && out.bitsPerSample != 24 && out.bitsPerSample != 32)
        return "unsupported sample size " + std::to_string(out.bitsPerSample) + " bits";
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return "data chunk before the format chunk";
      // A writer that could not seek back leaves the size open: take the rest.
      out.dataBytes = static_cast<uint32_t>(std::min<size_t>(chunkSize, size - body));
      return "";
    }
    // A 5-byte chunk with its body at 20 puts the next header at 26.
    pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  return haveFormat ? "no data chunk" : "no format chunk";
}

std::unique_ptr<AudioClip> AudioClip::Load(const std::string& name) {
  std::string rel = std::string(ResourceFolder()) + "/" + name + ".wav";
  std::string file = Assets::Find(rel);
  if (file.empty()) throw DataError(rel, "", "", "missing sound clip \"" + name + "\"");
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that failed to open sets failbit without eofbit and so is reported here.
  if (!in.good() && !in.eof()) throw DataError(file, "", "", "cannot read the sound file");
  return FromWav(name, std::move(bytes), file);
}

std::unique_ptr<AudioClip> AudioClip::FromWav(const std::string& name, std::vector<uint8_t> bytes,
                                              const std::string& fileForMessages) {
  auto clip = std::make_unique<AudioClip>();
  std::string problem = ParseWavHeader(bytes.data(), bytes.size(), clip->_info);
  if (!problem.empty()) throw DataError(fileForMessages.empty() ? name : fileForMessages, "", "", problem);
  // The name is set before Chunk() can run, as its warning prints it.
  clip->SetName(name);
  clip->_bytes = std::move(bytes);
  if (Audio::IsDeviceOpen()) clip->Chunk();
  return clip;
}

AudioClip::~AudioClip() { ReleaseChunk(); }

// Counts whole frames, not single channel values: 1002 bytes of 16-bit stereo give 250.
int AudioClip::samples() const {
  int frameBytes = _info.channels * (_info.bitsPerSample / 8);
  return frameBytes > 0 ? static_cast<int>(_info.dataBytes / frameBytes) : 0;
}

Mix_Chunk* AudioClip::Chunk() {
  // A failed decode is remembered and not retried, even after the device reopens.
  if (_chunk || _chunkFailed || !Audio::IsDeviceOpen()) return _chunk;
  SDL_RWops* rw = SDL_RWFromConstMem(_bytes.data(), static_cast<int>(_bytes.size()));
  // The 1 hands rw to SDL_mixer, which closes it on success and failure alike.
  _chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!_chunk) {
    _chunkFailed = true;
    Log::Warning("audio: cannot decode sound clip \"" + name() + "\": " + Mix_GetError());
    return nullptr;
  }
  Audio::TrackChunk(this);
  return _chunk;
}

// Does nothing without a chunk, so the destructor may run after CloseDevice() has already had it
// freed.
void AudioClip::ReleaseChunk() {
  if (!_chunk) return;
  Audio::UntrackChunk(this);
  Mix_FreeChunk(_chunk);
  _chunk = nullptr;
}

}  // namespace Engine
