/*
 * Writes and reads the recording format: a magic number, a JSON header, the saved files, then one
 * checked chunk per frame. EncodeRecordingStart and EncodeEvent produce what ParseRecording and
 * ReadEvent take apart, so a change to one side needs the same change on the other. LoadRecording
 * reads a file into memory and ParseRecording checks its start, then walks the chunks with
 * ReadFrame to count frames and find the end. Damage in the start refuses the recording, while
 * damage among the frames is only noted, and the frames before it still count.
 */
#include "engine/record/Recording.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/JsonParse.h"

namespace Engine {

namespace RecordFormat {

// FNV-1a: each byte is xored in and the result multiplied, wrapping at 32 bits. Empty input gives
// the starting value.
uint32_t Fnv32(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t h = 0x811c9dc5u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x01000193u;
  return h;
}

// Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes AC 02: its
// low seven bits are 44, or 2C, plus the 80 mark, and 300 >> 7 is 2. Zero still takes one byte.
void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// Shifts fix the byte order whatever the machine's own: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Stores the bits, so the value read back is exactly the one written.
void PutFloat(std::vector<uint8_t>& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutU32(out, bits);
}

// Length, payload, then the lowest byte of the payload's hash. ReadFrame refuses an empty payload
// or one above kMaxChunk, so callers must keep within that.
void PutChunk(std::vector<uint8_t>& out, const uint8_t* payload, size_t n) {
  PutVarint(out, n);
  out.insert(out.end(), payload, payload + n);
  out.push_back(static_cast<uint8_t>(Fnv32(payload, n)));
}

}  // namespace RecordFormat

using namespace RecordFormat;

const char* EndReasonText(EndReason reason) {
  // Without a default case, compilers can warn when a new reason has no text here. The "?" is for
  // a value outside the enum.
  switch (reason) {
    case EndReason::Quit: return "the game was closed";
    case EndReason::Signal: return "the game was stopped by a signal";
    case EndReason::FrameLimit: return "its --frames ran out";
    case EndReason::TimeLimit: return "its --seconds ran out";
    case EndReason::Error: return "the game stopped with an error";
    case EndReason::Saved: return "it was saved from a running game";
  }
  return "?";
}

// Mixes the three values one after another, so it matters which field holds which value. The last
// two shifts fold the high bits into the 16 that are kept. Different states can share a result, so
// equal checks do not prove equal states.
uint16_t StateFingerprint::Check() const {
  uint64_t h = random * 0x9E3779B97F4A7C15ull;
  h ^= physics + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  h ^= game + 0x8CB92BA72F3D8DD7ull + (h << 6) + (h >> 2);
  h ^= h >> 32;
  h ^= h >> 16;
  return static_cast<uint16_t>(h);
}

namespace {

// Reads little-endian values and varints from a byte range; every read
// checks the bounds, and once one fails the reader stays failed.
class Reader {
 public:
  // Only borrows the bytes: they must outlive the reader.
  Reader(const uint8_t* p, size_t n) : _p(p), _end(p + n) {}
  bool ok() const { return _ok; }
  size_t left() const { return static_cast<size_t>(_end - _p); }
  const uint8_t* here() const { return _p; }

  bool Byte(uint8_t& v) {
    if (!Need(1)) return false;
    v = *_p++;
    return true;
  }
  // Takes at most ten bytes (shifts 0 to 63) and fails if the tenth still says that more follow.
  // AC 02 gives 44 + (2 << 7) = 300.
  bool Varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!Byte(b)) return false;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return true;
    }
    return Fail();
  }
  bool U32(uint32_t& v) {
    if (!Need(4)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(_p[i]) << (8 * i);
    _p += 4;
    return true;
  }
  bool U64(uint64_t& v) {
    if (!Need(8)) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(_p[i]) << (8 * i);
    _p += 8;
    return true;
  }
  // Lets NaN and infinity through; callers check the range.
  bool Float(float& v) {
    uint32_t bits;
    if (!U32(bits)) return false;
    std::memcpy(&v, &bits, 4);
    return true;
  }
  // The bounds are checked before the copy, so a huge length from a damaged file allocates
  // nothing.
  bool Bytes(size_t n, std::string& out) {
    if (!Need(n)) return false;
    out.assign(reinterpret_cast<const char*>(_p), n);
    _p += n;
    return true;
  }
  bool Skip(size_t n) {
    if (!Need(n)) return false;
    _p += n;
    return true;
  }
  // Returns false so that a caller can refuse a value it has read and leave in one statement.
  bool Fail() {
    _ok = false;
    return false;
  }

 private:
  // Compares lengths and not pointers, since adding a huge n to _p could run past the address
  // range.
  bool Need(size_t n) {
    if (!_ok || left() < n) return Fail();
    return true;
  }
  const uint8_t* _p;
  const uint8_t* _end;
  bool _ok = true;
};

bool FiniteFloat(float v) { return std::isfinite(v); }

// A relative path inside the data directory: no root, no "..", no empty part.
bool SafeSaveName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name[0] == '/') return false;
  size_t start = 0;
  // The <= gives a name ending in a slash one more round: for "a/" start reaches 2, the size, and
  // the empty last part is refused. For "a" start becomes 2, past the size of 1, and the loop
  // ends.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    // The list leaves out backslash and colon, so Windows separators and drive letters are refused
    // too. The cast matters because isalnum is undefined for negative values.
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    start = end + 1;
  }
  return true;
}

// Sets only the fields that the kind uses. Others may keep values from an earlier frame, because
// events are reused, so look at the kind before reading a field.
bool ReadEvent(Reader& r, RecordedEvent& e) {
  uint8_t kind;
  if (!r.Byte(kind) || kind < 1 || kind > kLastRecordedKind) return r.Fail();
  e.kind = static_cast<RecordedKind>(kind);
  switch (e.kind) {
    case RecordedKind::Press:
    case RecordedKind::Move:
    case RecordedKind::Release:
      if (!r.Float(e.position.x) || !r.Float(e.position.y)) return false;
      // Written as a negated <= so that NaN, which fails every ordered comparison, is refused as
      // well.
      if (!(std::fabs(e.position.x) <= kMaxPointerDistance && std::fabs(e.position.y) <= kMaxPointerDistance))
        return r.Fail();
      return true;
    case RecordedKind::KeyDown:
    case RecordedKind::KeyUp: {
      uint8_t key;
      if (!r.Byte(key) || key >= static_cast<uint8_t>(Key::Count)) return r.Fail();
      e.key = static_cast<Key>(key);
      return true;
    }
    case RecordedKind::Resize: {
      uint64_t w, h;
      if (!r.Varint(w) || !r.Varint(h)) return false;
      // Tested as 64-bit values, before the narrowing to int could turn a huge size into a
      // plausible one.
      if (w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide) return r.Fail();
      e.width = static_cast<int>(w);
      e.height = static_cast<int>(h);
      return true;
    }
    // A switch is its value byte followed by a name stored as for a press, hence the fall through.
    case RecordedKind::PanelSwitch: {
      uint8_t v;
      if (!r.Byte(v) || v > 1) return r.Fail();
      e.value = v != 0;
      [[fallthrough]];
    }
    case RecordedKind::PanelPress: {
      uint64_t n;
      if (!r.Varint(n) || n == 0 || n > kMaxPanelName) return r.Fail();
      return r.Bytes(static_cast<size_t>(n), e.name);
    }
    case RecordedKind::Pause:
    case RecordedKind::Resume:
    case RecordedKind::Quit: return true;
  }
  return r.Fail();
}

// The fields follow the flag byte in a fixed order: delta, check, checkpoint, events, end reason.
// A field whose flag is missing keeps its old value in f, so test the flags first. On failure f
// may be half overwritten.
bool DecodePayload(const uint8_t* p, size_t n, RecordedFrame& f) {
  Reader r(p, n);
  uint8_t flags;
  // An unknown flag could stand for data of unknown length, so the rest of the payload could not
  // be read reliably.
  if (!r.Byte(flags) || (flags & ~kKnownFlags)) return false;
  f.flags = flags;
  if (flags & kDelta) {
    float dt;
    if (!r.Float(dt) || !FiniteFloat(dt) || dt < 0 || dt > 3600) return false;
    f.delta = dt;
  }
  if (flags & kCheck) {
    uint8_t lo, hi;
    if (!r.Byte(lo) || !r.Byte(hi)) return false;
    // Low byte first: 34 12 gives 0x1234.
    f.check = static_cast<uint16_t>(lo | hi << 8);
  }
  if (flags & kCheckpoint) {
    if (!r.U64(f.checkpoint.random) || !r.U64(f.checkpoint.physics) || !r.U64(f.checkpoint.game)) return false;
  }
  size_t used = 0;
  if (flags & kEvents) {
    uint64_t count;
    // An event takes at least one byte, so a count above the payload's size cannot be true.
    if (!r.Varint(count) || count == 0 || count > n) return false;
    for (uint64_t i = 0; i < count; ++i) {
      // Overwrites old entries before adding new ones, so a frame reused for a whole file keeps
      // its memory.
      if (used == f.events.size()) f.events.emplace_back();
      if (!ReadEvent(r, f.events[used])) return false;
      ++used;
    }
  }
  // Drops entries left over from a longer frame; without the events flag, used is 0 and the list
  // is emptied.
  f.events.resize(used);
  if (flags & kEnd) {
    uint8_t reason;
    // Saved is the upper bound here, so a reason added after it in the enum is refused until this
    // test is moved.
    if (!r.Byte(reason) || reason < 1 || reason > static_cast<uint8_t>(EndReason::Saved)) return false;
    f.reason = static_cast<EndReason>(reason);
  }
  // Bytes left over mean that the payload is not laid out as read here, so it is refused.
  return r.ok() && r.left() == 0;
}

template <class J> bool GetString(const J& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  out = it->template get<std::string>();
  return true;
}

// A false result may still have changed out, so callers must not use it then. hi must not be
// negative, because it is cast to unsigned below.
template <class J> bool GetInt(const J& j, const char* key, int64_t lo, int64_t hi, int64_t& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  if (it->is_number_unsigned()) {
    const uint64_t u = it->template get<uint64_t>();
    // Tested before the conversion: a value above INT64_MAX would otherwise come out negative.
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(u);
  } else {
    out = it->template get<int64_t>();
  }
  return out >= lo && out <= hi;
}

// Floats travel as their bits, so that they come back exact.
template <class J> bool GetFloatBits(const J& j, const char* key, float& out) {
  int64_t bits;
  if (!GetInt(j, key, 0, 0xFFFFFFFFll, bits)) return false;
  const uint32_t b = static_cast<uint32_t>(bits);
  std::memcpy(&out, &b, 4);
  // Bits that spell NaN or infinity are refused.
  return FiniteFloat(out);
}

// The inverse of GetFloatBits: 1.0 has the bits 0x3F800000 and appears in the header as
// 1065353216.
uint32_t FloatBits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// The first field that fails is kept in bad and later steps are then skipped, so the message names
// that field. On failure info may be partly filled.
bool ParseHeader(const std::string& text, RecordingInfo& info, std::string& error) {
  nlohmann::json j;
  try {
    j = ParseJson(text);
  } catch (const std::exception& e) {
    error = std::string("its header is not readable (") + e.what() + ")";
    return false;
  }
  if (!j.is_object()) {
    error = "its header is not a JSON object";
    return false;
  }
  std::string game;
  if (!GetString(j, "game", game) || game != "cubedrive") {
    error = "it is not a recording of this game";
    return false;
  }
  const char* bad = nullptr;
  int64_t v = 0;
  // The value is cast to the field's own type, so the limits passed in must fit that type.
  auto num = [&](const char* key, int64_t lo, int64_t hi, auto& field) {
    if (bad) return;
    if (!GetInt(j, key, lo, hi, v)) bad = key;
    else field = static_cast<std::remove_reference_t<decltype(field)>>(v);
  };
  auto str = [&](const char* key, std::string& field) {
    if (!bad && !GetString(j, key, field)) bad = key;
  };
  auto flag = [&](const char* key, bool& field) {
    auto it = j.find(key);
    if (bad) return;
    if (it == j.end() || !it->is_boolean()) bad = key;
    else field = it->get<bool>();
  };
  str("version", info.version);
  str("platform", info.platform);
  str("compiler", info.compiler);
  str("started", info.started);
  str("data", info.dataDigest);
  num("dataFiles", 0, 1 << 30, info.dataFiles);
  if (!bad) {
    // Read without GetInt, because a seed may use all 64 bits and would not fit its signed range.
    auto it = j.find("seed");
    if (it == j.end() || !it->is_number_unsigned()) bad = "seed";
    else info.seed = it->get<uint64_t>();
  }
  if (!bad && !GetFloatBits(j, "fixedDtBits", info.fixedDt)) bad = "fixedDtBits";
  if (!bad && (info.fixedDt < 0 || info.fixedDt > 1)) bad = "fixedDtBits";
  flag("debugOptions", info.debugOptions);
  str("scene", info.scene);
  if (!bad &&
      (info.scene.empty() || info.scene.find('/') != std::string::npos || info.scene.find("..") != std::string::npos))
    bad = "scene";
  num("windowWidth", 1, kMaxScreenSide, info.windowWidth);
  num("windowHeight", 1, kMaxScreenSide, info.windowHeight);
  num("screenWidth", 1, kMaxScreenSide, info.screenWidth);
  num("screenHeight", 1, kMaxScreenSide, info.screenHeight);
  num("watchFrom", 0, INT64_MAX, info.watchFrom);
  if (!bad) {
    auto it = j.find("savesLeftOut");
    // Optional: EncodeRecordingStart writes this key only when the list is not empty.
    if (it != j.end()) {
      if (!it->is_array()) bad = "savesLeftOut";
      else
        for (const auto& s : *it)
          if (s.is_string()) info.savesLeftOut.push_back(s.get<std::string>());
    }
  }
  // The rest are the game's options: its switches, and its numbers by their
  // bits under "<name>Bits".
  static const char* const kEngineKeys[] = {"game",         "version",   "platform",    "compiler",     "started",
                                            "data",         "dataFiles", "seed",        "fixedDt",      "fixedDtBits",
                                            "debugOptions", "scene",     "windowWidth", "windowHeight", "screenWidth",
                                            "screenHeight", "watchFrom", "savesLeftOut"};
  // "speedBits" gives the option "speed": 9 characters less 4 leaves 5. The bare key "Bits" is
  // passed over, since it would leave an empty name.
  constexpr std::string_view kBits = "Bits";
  // An engine key missing from the list above would be taken for a game option if it is a boolean
  // or ends in "Bits". Other unknown keys are ignored.
  for (auto it = j.begin(); !bad && it != j.end(); ++it) {
    const std::string& key = it.key();
    if (std::find(std::begin(kEngineKeys), std::end(kEngineKeys), key) != std::end(kEngineKeys)) continue;
    if (it->is_boolean()) {
      info.game.SetFlag(key, it->get<bool>());
    } else if (key.size() > kBits.size() && key.ends_with(kBits)) {
      float number = 0;
      // The pointer goes into j, which lives until the message below is built.
      if (!GetFloatBits(j, key.c_str(), number)) bad = key.c_str();
      else info.game.SetNumber(key.substr(0, key.size() - kBits.size()), number);
    }
  }
  if (bad) {
    error = std::string("its header is damaged (field \"") + bad + "\")";
    return false;
  }
  return true;
}

}  // namespace

// Must write the fields in the order in which ReadEvent reads them. Positions are not limited
// here, so they must already be within kMaxPointerDistance or the frame will be refused on
// reading.
void EncodeEvent(std::vector<uint8_t>& out, const RecordedEvent& e) {
  out.push_back(static_cast<uint8_t>(e.kind));
  switch (e.kind) {
    case RecordedKind::Press:
    case RecordedKind::Move:
    case RecordedKind::Release:
      PutFloat(out, e.position.x);
      PutFloat(out, e.position.y);
      break;
    case RecordedKind::KeyDown:
    case RecordedKind::KeyUp: out.push_back(static_cast<uint8_t>(e.key)); break;
    case RecordedKind::Resize:
      // Clamped to the range that ReadEvent accepts.
      PutVarint(out, static_cast<uint64_t>(std::clamp(e.width, 1, kMaxScreenSide)));
      PutVarint(out, static_cast<uint64_t>(std::clamp(e.height, 1, kMaxScreenSide)));
      break;
    case RecordedKind::PanelSwitch: out.push_back(e.value ? 1 : 0); [[fallthrough]];
    case RecordedKind::PanelPress: {
      // A longer name is cut to the reader's limit, counted in bytes.
      const size_t n = std::min(e.name.size(), kMaxPanelName);
      PutVarint(out, n);
      out.insert(out.end(), e.name.begin(), e.name.begin() + static_cast<std::ptrdiff_t>(n));
      break;
    }
    case RecordedKind::Pause:
    case RecordedKind::Resume:
    case RecordedKind::Quit: break;
  }
}

// Ends right after the checksum of the saved files, where ParseRecording expects the first frame
// chunk.
std::vector<uint8_t> EncodeRecordingStart(const RecordingInfo& info) {
  nlohmann::ordered_json j;
  j["game"] = "cubedrive";
  j["version"] = info.version;
  j["platform"] = info.platform;
  j["compiler"] = info.compiler;
  j["started"] = info.started;
  j["data"] = info.dataDigest;
  j["dataFiles"] = info.dataFiles;
  j["seed"] = info.seed;
  j["fixedDt"] = info.fixedDt;  // for people; the bits are what is read
  j["fixedDtBits"] = FloatBits(info.fixedDt);
  for (const GameOptions::Entry& option : info.game.Entries()) {
    if (option.isNumber) j[option.name + "Bits"] = FloatBits(option.number);
    else j[option.name] = option.flag;
  }
  j["debugOptions"] = info.debugOptions;
  j["scene"] = info.scene;
  j["windowWidth"] = info.windowWidth;
  j["windowHeight"] = info.windowHeight;
  j["screenWidth"] = info.screenWidth;
  j["screenHeight"] = info.screenHeight;
  j["watchFrom"] = info.watchFrom;
  if (!info.savesLeftOut.empty()) j["savesLeftOut"] = info.savesLeftOut;
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw
  // instead.
  const std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  std::vector<uint8_t> out(kMagic, kMagic + kMagicSize);
  PutVarint(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
  PutU32(out, Fnv32(text.data(), text.size()));

  const size_t savesAt = out.size();
  PutVarint(out, info.saves.size());
  for (const auto& [name, bytes] : info.saves) {
    PutVarint(out, name.size());
    out.insert(out.end(), name.begin(), name.end());
    PutVarint(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  // Covers the whole section, with its count, names and lengths as well as the contents.
  PutU32(out, Fnv32(out.data() + savesAt, out.size() - savesAt));
  return out;
}

// Moves at past the chunk only on success; after a failure it still marks the start of the bad
// one. error may be null.
bool ReadFrame(const std::vector<uint8_t>& bytes, size_t& at, RecordedFrame& frame, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (at >= bytes.size()) return fail("the file ends");
  Reader r(bytes.data() + at, bytes.size() - at);
  uint64_t n;
  if (!r.Varint(n)) return fail("a chunk is cut off");
  // Comes before the next test, where n + 1 would wrap to 0 for the largest possible length.
  if (n == 0 || n > kMaxChunk) return fail("a chunk has an impossible length");
  // The extra byte is the check byte after the payload.
  if (r.left() < n + 1) return fail("the last chunk is cut off");
  const uint8_t* payload = r.here();
  if (payload[n] != static_cast<uint8_t>(Fnv32(payload, static_cast<size_t>(n))))
    return fail("a chunk does not match its check byte");
  if (!DecodePayload(payload, static_cast<size_t>(n), frame)) return fail("a chunk holds something unknown");
  // For a chunk at 100 with a one-byte length and a payload of 3, the payload starts at 101, so at
  // becomes 101 + 3 + 1 = 105.
  at = static_cast<size_t>(payload + n + 1 - bytes.data());
  return true;
}

// Returns false only when the magic, header or saved files are unusable. Trouble among the frames
// returns true with damage set, so a session that was cut short can still be used up to that
// point.
bool ParseRecording(std::vector<uint8_t> bytes, Recording& out, std::string& error) {
  out = Recording{};
  out.bytes = std::move(bytes);
  const std::vector<uint8_t>& b = out.bytes;
  // The first five bytes identify the format and the sixth is its version, so a different version
  // gets its own message below.
  if (b.size() < kMagicSize || std::memcmp(b.data(), kMagic, 5) != 0) {
    error = "it is not a recording of this game";
    return false;
  }
  if (std::memcmp(b.data(), kMagic, kMagicSize) != 0) {
    error = "it was written in another recording format (version " + std::to_string(b[5]) +
            "; this game reads version " + std::to_string(kMagic[5]) + ")";
    return false;
  }
  Reader r(b.data() + kMagicSize, b.size() - kMagicSize);
  uint64_t n;
  std::string text;
  uint32_t sum;
  if (!r.Varint(n) || n > kMaxHeader || !r.Bytes(static_cast<size_t>(n), text) || !r.U32(sum)) {
    error = "it is cut off inside its header";
    return false;
  }
  // Compared before the JSON is parsed, so plain damage is reported as such and not as a syntax
  // error.
  if (sum != Fnv32(text.data(), text.size())) {
    error = "its header is damaged (it does not match its check)";
    return false;
  }
  if (!ParseHeader(text, out.info, error)) return false;

  const uint8_t* savesStart = r.here();
  uint64_t count;
  size_t total = 0;
  if (!r.Varint(count) || count > 10000) {
    error = "its saved game is damaged";
    return false;
  }
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t nameLen, size;
    std::string name, data;
    if (!r.Varint(nameLen) || nameLen > 200 || !r.Bytes(static_cast<size_t>(nameLen), name) || !r.Varint(size) ||
        size > kMaxSaveFile || !r.Bytes(static_cast<size_t>(size), data)) {
      error = "it is cut off or damaged inside its saved game";
      return false;
    }
    if (!SafeSaveName(name)) {
      error = "its saved game names a file outside the data folder";
      return false;
    }
    total += data.size();
    // Each file has its own limit above; this one holds for their sum.
    if (total > kMaxSaves) {
      error = "its saved game is larger than any game's";
      return false;
    }
    out.info.saves.emplace_back(std::move(name), std::move(data));
  }
  // Taken before the checksum is read, because reading it moves the reader on.
  const size_t savesLen = static_cast<size_t>(r.here() - savesStart);
  if (!r.U32(sum) || sum != Fnv32(savesStart, savesLen)) {
    error = "its saved game is damaged (it does not match its check)";
    return false;
  }
  out.framesAt = static_cast<size_t>(r.here() - b.data());

  // The frames: every whole chunk up to the end mark, the end of the file or
  // the first damaged chunk.
  size_t at = out.framesAt;
  RecordedFrame frame;
  while (at < b.size()) {
    std::string why;
    if (!ReadFrame(b, at, frame, &why)) {
      out.damage = why;
      break;
    }
    // The end mark is not counted as a frame.
    if (frame.IsEnd()) {
      out.ended = true;
      out.endReason = frame.reason;
      if (at != b.size()) out.damage = "there is more after the end of the session";
      break;
    }
    ++out.frames;
  }
  if (!out.ended && out.damage.empty()) out.damage = "the file ends without the end of the session";
  return true;
}

bool LoadRecording(const std::string& path, Recording& out, std::string& error) {
  std::error_code ec;
  // On some systems a folder can be opened as a stream, and only reading it fails. A missing path
  // gives false here without throwing and is reported by the open below.
  if (std::filesystem::is_directory(path, ec)) {
    error = "it is a folder, not a file";
    return false;
  }
  // Opened at the end, so that tellg gives the size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = std::string("cannot open it: ") + std::strerror(errno);
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size < 0) {
    error = "cannot read it";
    return false;
  }
  // Tested before the buffer for the whole file is allocated.
  if (static_cast<uint64_t>(size) > kMaxFileBytes) {
    error = "it is larger than any recording (" + std::to_string(size) + " bytes)";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  // An empty file skips the read and is then refused by ParseRecording as too short for the magic.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = "cannot read it";
    return false;
  }
  return ParseRecording(std::move(bytes), out, error);
}

}  // namespace Engine
