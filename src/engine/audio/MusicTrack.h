#pragma once
// Music tracks: WAV files in the "music" asset folder (made at build time by
// tools/musicgen into <build>/generated/music/), referred to by name in
// designer data ("_runTrack": "RunLoop"). Each one is a seamless loop.
//
// Loading reads the file and its header, so headless runs know a track's
// length without a device. The browser build downloads the music after its
// first frame (a package of its own, so the first download stays small): a
// track whose file is not there yet loads as pending and reads its file
// once it has arrived (Arrive(), which the audio module calls while the
// music asked for is pending); until then it plays as silence. With a device open the track is decoded once (IMA
// ADPCM or PCM) and converted to the output's rate and channels: the mixer
// then plays it from memory, with nothing to decode or allocate per frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Resource.h"
#include "engine/audio/AudioClip.h"

namespace Engine {

class MusicTrack : public Resource {
 public:
  static const char* ResourceFolder() { return "music"; }
  // Loads music/<name>.wav from the asset roots; throws DataError naming the
  // file when it is missing, not a PCM or IMA ADPCM WAV file, or undecodable.
  static std::unique_ptr<MusicTrack> Load(const std::string& name);
  // A track from WAV bytes already in memory (tests, tools); throws DataError.
  static std::unique_ptr<MusicTrack> FromWav(const std::string& name, std::vector<uint8_t> bytes,
                                             const std::string& fileForMessages = "");
  ~MusicTrack() override;

  // Still waiting for its file (the browser build's late music package).
  bool pending() const { return _pending; }
  // Whether a missing file loads as a pending track rather than failing the
  // load: on in the browser build, whose music arrives late; off elsewhere,
  // where a missing track is bad designer data (tests switch it on).
  static void SetLateArrivals(bool late);
  static bool LateArrivals();
  // Reads the file if it has arrived since; true when the track is ready.
  bool Arrive();

  float length() const { return static_cast<float>(_info.Seconds()); }
  int frequency() const { return _info.sampleRate; }
  int channels() const { return _info.channels; }
  uint32_t frames() const { return _info.Frames(); }

  // The loop in the output's format (16-bit, the device's rate and
  // channels), made on first use; null when no device is open or the track
  // could not be converted (a warning is logged once).
  const int16_t* DevicePcm(uint32_t& frames);
  // Frees the output's copy (before the device closes).
  void ReleasePcm();

 private:
  // Every frame of the file as 16-bit samples in its own rate and channels.
  std::vector<int16_t> DecodeFile(std::string& problem) const;

  WavInfo _info;
  bool _pending = false;
  std::vector<uint8_t> _bytes;
  std::vector<int16_t> _pcm;
  uint32_t _pcmFrames = 0;
  bool _pcmFailed = false;
  std::string _file;
};

}  // namespace Engine
