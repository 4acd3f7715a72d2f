/*
 * Turns WAV bytes into a playable clip. Loading finds the file, reads it whole, checks its header
 * and keeps the raw bytes in the clip. The sound is decoded from those bytes by SDL_mixer only
 * while a device is open, and that decoded copy is registered with Audio, so closing the device
 * can free it and a later open can decode again. The IMA ADPCM decoder is a separate route from
 * the same header info to plain 16-bit samples; playback through the mixer does not use it.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"

namespace Engine {

namespace {
// The last byte is widened before the shift because a set top bit would not fit in a signed int.
// Reading byte by byte also works at any alignment; callers check that the bytes exist.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// The "sounds" folder of the asset store; registered before main runs.
const bool kSoundsFolder = [] {
  Assets::RegisterFolder(AudioClip::ResourceFolder(),
                         [](const std::string& name) -> std::unique_ptr<Resource> { return AudioClip::Load(name); });
  return true;
}();
}  // namespace

// Counts samples per channel. Mono blocks of 256 bytes hold 505 samples each, so 600 data bytes
// give two full blocks (1010) plus 88 left over: 1 + 84 / 4 * 8 = 169, in all 1179.
uint32_t WavInfo::Frames() const {
  if (channels <= 0) return 0;
  if (format == kImaAdpcm) {
    if (blockAlign <= 4 * channels || samplesPerBlock <= 0) return 0;
    const uint32_t blocks = dataBytes / uint32_t(blockAlign);
    const uint32_t rest = dataBytes % uint32_t(blockAlign);
    uint32_t frames = blocks * uint32_t(samplesPerBlock);
    // A short last block holds its header's sample and whole groups of eight.
    if (rest >= uint32_t(4 * channels)) frames += 1 + (rest - 4 * channels) / (4 * channels) * 8;
    // The fact chunk can only shorten the count, which drops the padding samples at the end of the
    // last block.
    return factFrames > 0 ? std::min(frames, factFrames) : frames;
  }
  const int frameBytes = channels * (bitsPerSample / 8);
  return frameBytes > 0 ? dataBytes / uint32_t(frameBytes) : 0;
}

// Returns an empty string on success, else the problem; `out` may then be partly filled. The walk
// ends at the data chunk, so a fact chunk counts only if it comes earlier.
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
      out.blockAlign = Le16(data + body + 12);
      out.bitsPerSample = Le16(data + body + 14);
      // 1 = integer PCM; 0xFFFE = extensible, which the mixer also reads.
      if (format != 1 && format != 0xFFFE && format != WavInfo::kImaAdpcm)
        return "not PCM or IMA ADPCM (format " + std::to_string(format) + ")";
      out.format = format == WavInfo::kImaAdpcm ? WavInfo::kImaAdpcm : WavInfo::kPcm;
      if (out.channels < 1 || out.channels > 8) return "bad channel count " + std::to_string(out.channels);
      if (out.sampleRate < 1000 || out.sampleRate > 384000) return "bad sample rate " + std::to_string(out.sampleRate);
      if (out.format == WavInfo::kImaAdpcm) {
        if (out.bitsPerSample != 4) return "IMA ADPCM with " + std::to_string(out.bitsPerSample) + " bits a sample";
        if (chunkSize < 20 || body + 20 > size) return "IMA ADPCM format chunk without its samples per block";
        out.samplesPerBlock = Le16(data + body + 18);
        // Each channel: a four-byte header, then groups of four bytes (eight samples).
        const int header = 4 * out.channels;
        // Stereo example: the header is 8 bytes, so a 512-byte block must declare (512 - 8) / 8 *
        // 8 + 1 = 505 samples. The decoder and Frames() rely on this match.
        if (out.blockAlign <= header || (out.blockAlign - header) % header != 0 ||
            out.samplesPerBlock != (out.blockAlign - header) / header * 8 + 1)
          return "IMA ADPCM blocks of " + std::to_string(out.blockAlign) + " bytes cannot hold " +
                 std::to_string(out.samplesPerBlock) + " samples";
      } else if (out.bitsPerSample != 8 && out.bitsPerSample != 16 && out.bitsPerSample != 24 &&
                 out.bitsPerSample != 32) {
        return "unsupported sample size " + std::to_string(out.bitsPerSample) + " bits";
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "fact", 4) == 0) {
      if (chunkSize >= 4 && body + 4 <= size) out.factFrames = Le32(data + body);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return "data chunk before the format chunk";
      // A writer that could not seek back leaves the size open: take the rest.
      out.dataOffset = body;
      out.dataBytes = static_cast<uint32_t>(std::min<size_t>(chunkSize, size - body));
      return "";
    }
    pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  return haveFormat ? "no data chunk" : "no format chunk";
}

namespace {
const int kImaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                           25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                           88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                           307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                           1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                           3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                           12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole 4-bit code. Bit 3 is only the sign, so both halves are equal: small
// differences shrink the step, large ones grow it.
const int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
}  // namespace

// Expects `info` as accepted by ParseWavHeader: the per-channel arrays hold eight entries and the
// block size must exceed its header. `out` gets interleaved samples; after an error it may hold
// those decoded so far.
std::string DecodeImaAdpcm(const uint8_t* file, size_t size, const WavInfo& info, std::vector<int16_t>& out) {
  if (info.format != WavInfo::kImaAdpcm) return "not IMA ADPCM";
  if (info.dataOffset + info.dataBytes > size) return "data chunk past the end of the file";
  const int ch = info.channels;
  const uint32_t frames = info.Frames();
  out.assign(size_t(frames) * size_t(ch), 0);
  const uint8_t* data = file + info.dataOffset;
  uint32_t frame = 0;
  // Stopping when less than a block header is left also keeps the unsigned group count below from
  // wrapping.
  for (uint32_t at = 0; frame < frames && at + uint32_t(4 * ch) <= info.dataBytes; at += uint32_t(info.blockAlign)) {
    const uint8_t* block = data + at;
    const uint32_t blockBytes = std::min<uint32_t>(uint32_t(info.blockAlign), info.dataBytes - at);
    int predictor[8], index[8];
    for (int c = 0; c < ch; ++c) {
      predictor[c] = static_cast<int16_t>(Le16(block + 4 * c));
      index[c] = block[4 * c + 2];
      // The index comes straight from the file and subscripts a table of 89 steps, so it is
      // checked before use.
      if (index[c] > 88)
        return "IMA ADPCM block at byte " + std::to_string(at) + " has step index " + std::to_string(index[c]);
      out[size_t(frame) * ch + c] = static_cast<int16_t>(predictor[c]);
    }
    // Groups of eight samples per channel, four bytes each, channels in turn.
    const uint32_t groups = (blockBytes - 4 * ch) / (4 * ch);
    for (uint32_t g = 0; g < groups; ++g) {
      for (int c = 0; c < ch; ++c) {
        const uint8_t* bytes = block + 4 * ch + (g * ch + c) * 4;
        for (int k = 0; k < 8; ++k) {
          // The low half of each byte is the earlier sample.
          const int nibble = (bytes[k / 2] >> (4 * (k % 2))) & 0xF;
          const int step = kImaSteps[index[c]];
          // Each shift truncates separately, and that rounding is part of the format. With step 7
          // and code 7 the sum is 0 + 7 + 3 + 1 = 11, while 7 * 15 / 8 would give 13 and the error
          // would carry into later samples.
          int diff = step >> 3;
          if (nibble & 4) diff += step;
          if (nibble & 2) diff += step >> 1;
          if (nibble & 1) diff += step >> 2;
          predictor[c] = std::clamp(predictor[c] + ((nibble & 8) ? -diff : diff), -32768, 32767);
          // Updated after the step was read: the new index applies to the next sample. From index
          // 0, code 7 moves to 8, where the step is 16.
          index[c] = std::clamp(index[c] + kImaIndex[nibble], 0, 88);
          const uint32_t f = frame + 1 + g * 8 + uint32_t(k);
          // Samples past the fact count are decoded but not stored.
          if (f < frames) out[size_t(f) * ch + c] = static_cast<int16_t>(predictor[c]);
        }
      }
    }
    frame += 1 + groups * 8;
  }
  return "";
}

std::unique_ptr<AudioClip> AudioClip::Load(const std::string& name) {
  std::string rel = std::string(ResourceFolder()) + "/" + name + ".wav";
  std::string file = Assets::Find(rel);
  if (file.empty()) throw DataError(rel, "", "", "missing sound clip \"" + name + "\"");
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Catches a file that was found but could not be opened, before the parser sees an empty buffer.
  if (!in.good() && !in.eof()) throw DataError(file, "", "", "cannot read the sound file");
  return FromWav(name, std::move(bytes), file);
}

std::unique_ptr<AudioClip> AudioClip::FromWav(const std::string& name, std::vector<uint8_t> bytes,
                                              const std::string& fileForMessages) {
  auto clip = std::make_unique<AudioClip>();
  std::string problem = ParseWavHeader(bytes.data(), bytes.size(), clip->_info);
  if (!problem.empty()) throw DataError(fileForMessages.empty() ? name : fileForMessages, "", "", problem);
  clip->SetName(name);
  clip->_bytes = std::move(bytes);
  // Decoding now spares the first play the work. Without a device the clip stays undecoded until
  // PlayOneShot asks for it.
  if (Audio::IsDeviceOpen()) clip->Chunk();
  return clip;
}

AudioClip::~AudioClip() { ReleaseChunk(); }

int AudioClip::samples() const { return static_cast<int>(_info.Frames()); }

// Returns null without a device or after a failed decode. The failure is remembered, so the
// warning is logged once and not at each play.
Mix_Chunk* AudioClip::Chunk() {
  if (_chunk || _chunkFailed || !Audio::IsDeviceOpen()) return _chunk;
  SDL_RWops* rw = SDL_RWFromConstMem(_bytes.data(), static_cast<int>(_bytes.size()));
  // The 1 makes SDL_mixer close `rw` itself, even on failure. The samples come out converted to
  // the open device's format, which is why a chunk must not outlive that device.
  _chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!_chunk) {
    _chunkFailed = true;
    Log::Warning("audio: cannot decode sound clip \"" + name() + "\": " + Mix_GetError());
    return nullptr;
  }
  Audio::TrackChunk(this);
  return _chunk;
}

void AudioClip::ReleaseChunk() {
  if (!_chunk) return;
  // Must come before the free: it clears, under the mixer's lock, the voices still reading this
  // chunk. It also removes the clip from the list that CloseDevice empties, without which that
  // loop would not end.
  Audio::UntrackChunk(this);
  Mix_FreeChunk(_chunk);
  // Lets Chunk() decode again for the next device.
  _chunk = nullptr;
}

}  // namespace Engine
