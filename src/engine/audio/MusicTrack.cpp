/*
 * Keeps a music loop as WAV bytes and, once an output device is open, as a second copy in that
 * device's format. Load or FromWav fills the bytes and header info; a track loaded as pending gets
 * them later through Arrive. DevicePcm builds the converted copy once and returns it on later
 * calls. ReleasePcm drops that copy but not the bytes, so a later DevicePcm can build it again.
 */
#include "engine/audio/MusicTrack.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"

namespace Engine {

namespace {
// The "music" folder of the asset store; registered before main runs.
const bool kMusicFolder = [] {
  Assets::RegisterFolder(MusicTrack::ResourceFolder(),
                         [](const std::string& name) -> std::unique_ptr<Resource> { return MusicTrack::Load(name); });
  return true;
}();
}  // namespace

std::unique_ptr<MusicTrack> MusicTrack::Load(const std::string& name) {
  std::string rel = std::string(ResourceFolder()) + "/" + name + ".wav";
  std::string file = Assets::Find(rel);
  // The page's music package comes after its first frame: what is not there
  // yet is pending (a wrong name fails the desktop's load and tests).
  if (file.empty() && LateArrivals()) {
    auto track = std::make_unique<MusicTrack>();
    track->SetName(name);
    // The relative path is kept because Arrive looks it up again through Assets::Find.
    track->_file = rel;
    track->_pending = true;
    return track;
  }
  if (file.empty()) throw DataError(rel, "", "", "missing music track \"" + name + "\"");
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end sets eof, so that is not an error. A file that could not be opened is
  // neither good nor at its end and is refused here.
  if (!in.good() && !in.eof()) throw DataError(file, "", "", "cannot read the music file");
  return FromWav(name, std::move(bytes), file);
}

std::unique_ptr<MusicTrack> MusicTrack::FromWav(const std::string& name, std::vector<uint8_t> bytes,
                                                const std::string& fileForMessages) {
  auto track = std::make_unique<MusicTrack>();
  track->_file = fileForMessages.empty() ? name : fileForMessages;
  std::string problem = ParseWavHeader(bytes.data(), bytes.size(), track->_info);
  // DecodeFile copies PCM data straight into 16-bit samples, so other PCM widths are refused
  // before they get there.
  if (problem.empty() && track->_info.format == WavInfo::kPcm && track->_info.bitsPerSample != 16)
    problem = "music must be 16-bit PCM or IMA ADPCM, not " + std::to_string(track->_info.bitsPerSample) + "-bit";
  if (problem.empty() && track->_info.Frames() == 0) problem = "the track holds no samples";
  if (!problem.empty()) throw DataError(track->_file, "", "", problem);
  track->SetName(name);
  track->_bytes = std::move(bytes);
  // With a device open the conversion is done at load; otherwise it waits for the first DevicePcm
  // call.
  if (Audio::IsDeviceOpen()) {
    uint32_t frames = 0;
    track->DevicePcm(frames);
  }
  return track;
}

// Goes through ReleasePcm so that a tracked copy is also untracked from Audio before the object
// goes away.
MusicTrack::~MusicTrack() { ReleasePcm(); }

namespace {
#ifdef __EMSCRIPTEN__
bool g_lateArrivals = true;
#else
bool g_lateArrivals = false;
#endif
}  // namespace

void MusicTrack::SetLateArrivals(bool late) { g_lateArrivals = late; }
bool MusicTrack::LateArrivals() { return g_lateArrivals; }

bool MusicTrack::Arrive() {
  if (!_pending) return true;
  const std::string file = Assets::Find(_file);
  if (file.empty()) return false;
  // Cleared before the read, so a bad file is tried only once; _pcmFailed then keeps DevicePcm
  // returning null.
  _pending = false;
  try {
    // The file is read into a temporary track and its contents taken over, so pointers to this
    // object stay good.
    std::unique_ptr<MusicTrack> loaded = Load(name());
    _info = loaded->_info;
    _bytes = std::move(loaded->_bytes);
    _file = loaded->_file;
  } catch (const DataError& e) {
    _pcmFailed = true;
    Log::Warning(std::string("music: ") + e.what() + "; it stays silent");
    return false;
  }
  return true;
}

std::vector<int16_t> MusicTrack::DecodeFile(std::string& problem) const {
  std::vector<int16_t> pcm;
  if (_info.format == WavInfo::kImaAdpcm) {
    problem = DecodeImaAdpcm(_bytes.data(), _bytes.size(), _info, pcm);
    return pcm;
  }
  const size_t samples = size_t(_info.Frames()) * size_t(_info.channels);
  // The frame count comes from the header, so it is checked against the bytes really held before
  // the copy. For example, 1000 stereo frames need 4000 bytes after dataOffset.
  if (_info.dataOffset + samples * 2 > _bytes.size()) {
    problem = "data chunk past the end of the file";
    return pcm;
  }
  pcm.resize(samples);
  std::memcpy(pcm.data(), _bytes.data() + _info.dataOffset, samples * 2);  // little-endian, as the file
  return pcm;
}

const int16_t* MusicTrack::DevicePcm(uint32_t& frames) {
  frames = _pcmFrames;
  // A pending track or a closed device returns null without setting _pcmFailed, so a later call
  // can still convert.
  if (_pending || !_pcm.empty() || _pcmFailed || !Audio::IsDeviceOpen()) return _pcm.empty() ? nullptr : _pcm.data();
  std::string problem;
  std::vector<int16_t> source = DecodeFile(problem);
  const int srcCh = _info.channels, srcRate = _info.sampleRate;
  const int dstCh = Audio::DeviceChannels(), dstRate = Audio::DeviceFrequency();
  const uint32_t n = _info.Frames();
  if (problem.empty() && (srcCh != dstCh || srcRate != dstRate)) {
    // Converted with a stretch of the loop's end before it and of its start
    // after it, so the resampler sees the loop as the endless signal it is
    // and the seam stays as smooth as the file's.
    const uint32_t pad = std::min<uint32_t>(n, 2048);
    std::vector<int16_t> padded;
    padded.reserve(size_t(n + 2 * pad) * srcCh);
    padded.insert(padded.end(), source.end() - std::ptrdiff_t(pad) * srcCh, source.end());
    padded.insert(padded.end(), source.begin(), source.end());
    padded.insert(padded.end(), source.begin(), source.begin() + std::ptrdiff_t(pad) * srcCh);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(srcCh), srcRate, AUDIO_S16SYS, Uint8(dstCh), dstRate) < 0) {
      problem = std::string("cannot convert it for the output: ") + SDL_GetError();
    } else {
      cvt.len = static_cast<int>(padded.size() * 2);
      // SDL converts in place, and the data may grow by len_mult on the way, so the buffer is
      // sized for that.
      std::vector<uint8_t> work(size_t(cvt.len) * size_t(std::max(cvt.len_mult, 1)));
      std::memcpy(work.data(), padded.data(), padded.size() * 2);
      cvt.buf = work.data();
      if (SDL_ConvertAudio(&cvt) < 0) {
        problem = std::string("cannot convert it for the output: ") + SDL_GetError();
      } else {
        const double ratio = double(dstRate) / srcRate;
        const size_t outFrames = size_t(cvt.len_cvt) / (2 * size_t(dstCh));
        // Cuts the converted pads off again. From 24000 to 48000 Hz, a 10000-frame loop with a pad
        // of 2048 starts at 4096 and keeps 20000 frames. The inner min stops the unsigned
        // subtraction from wrapping when the output is shorter than start.
        const size_t start = size_t(std::lround(pad * ratio));
        const size_t count = std::min(size_t(std::lround(n * ratio)), outFrames - std::min(outFrames, start));
        source.assign(reinterpret_cast<const int16_t*>(work.data()) + start * dstCh,
                      reinterpret_cast<const int16_t*>(work.data()) + (start + count) * dstCh);
      }
    }
  }
  if (!problem.empty() || source.empty()) {
    // Remembered so that later calls return null at once instead of decoding and warning again.
    _pcmFailed = true;
    Log::Warning("audio: cannot play music track \"" + name() + "\" (" + _file +
                 "): " + (problem.empty() ? "no samples" : problem));
    return nullptr;
  }
  _pcm = std::move(source);
  _pcmFrames = static_cast<uint32_t>(_pcm.size() / size_t(dstCh));
  Audio::TrackMusic(this);
  frames = _pcmFrames;
  return _pcm.data();
}

void MusicTrack::ReleasePcm() {
  // A copy exists only after TrackMusic was called, so this return keeps UntrackMusic paired with
  // it.
  if (_pcm.empty()) return;
  Audio::UntrackMusic(this);
  _pcm.clear();
  // clear() alone keeps the capacity, so this asks for the memory back.
  _pcm.shrink_to_fit();
  _pcmFrames = 0;
}

}  // namespace Engine
