// Recorded sessions: what a recording keeps, and how a damaged or cut file
// reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TestContext.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/record/DeviceInput.h"
#include "engine/record/Recording.h"
#include "engine/record/SessionRecorder.h"

namespace {

using namespace Engine;

// A session of 40 frames recorded in a test context, with device events in
// its second frame; its file's bytes.
std::vector<uint8_t> RecordSession(const std::function<void(const std::string& dataDir)>& prepare = {}) {
  const std::string dir = TestKit::MakeTempDir("cubedrive-record");
  // Runs before the context exists, so the saves it writes are already in the data folder when
  // recording starts.
  if (prepare) prepare(dir);
  std::vector<uint8_t> bytes;
  {
    // The context lives in a block of its own so that it is destroyed, and the recording with it
    // closed, before the file is read below.
    RuntimeOptions o;
    o.dataDir = dir;
    o.record = dir + "/session.cdrec";
    TestKit::TestContext ctx(1.0f / 60.0f, o);
    // One step goes first with no input, so the events queued after it land in the second frame
    // and the first stays empty.
    ctx.Step();
    DeviceInput::Press({10.5f, 20.25f});
    DeviceInput::Move({300.125f, 20.25f});
    DeviceInput::Release({301.0f, 19.0f});
    DeviceInput::KeyChange(Key::F2, true);
    DeviceInput::ScreenSize(600, 1000);
    DeviceInput::ApplicationPause(true);
    DeviceInput::ApplicationPause(false);
    // The panel switch takes two calls, queue and apply, but leaves one event: nine device calls
    // here make the eight events the tests count.
    DeviceInput::QueuePanelSwitch("NoSuchRow", true);
    DeviceInput::ApplyQueuedPanel();
    // The first of these 39 steps takes all the events; with the step above the session has 40
    // frames.
    ctx.Step(39);
  }
  bytes.resize(0);
  const std::string text = TestKit::ReadFile(dir + "/session.cdrec");
  bytes.assign(text.begin(), text.end());
  TestKit::RemoveTree(dir);
  return bytes;
}

// The bytes of every chunk's end, for cutting a file between chunks.
std::vector<size_t> ChunkEnds(const Recording& rec) {
  std::vector<size_t> ends;
  // ReadFrame moves this offset past each chunk it reads, so after a successful read it is that
  // chunk's end. The end chunk is read like a frame, so a finished session of 40 frames gives 41
  // entries, and entry i is the end of frame i, counted from 0.
  size_t at = rec.framesAt;
  RecordedFrame frame;
  while (ReadFrame(rec.bytes, at, frame)) ends.push_back(at);
  return ends;
}

TEST(Recording, KeepsTheSavesTheSeedAndEveryDeviceEventInOrder) {
  // Two real saves and two files that must be left out: an unfinished temporary write and a
  // damaged file kept aside.
  const std::vector<uint8_t> bytes = RecordSession([](const std::string& dir) {
    TestKit::WriteFile(dir + "/prefs.json", "{\"PlayerLevel\": 2}");
    TestKit::WriteFile(dir + "/data/Data.Coins.json", "{\"Count\": 12}");
    TestKit::WriteFile(dir + "/data/Data.Coins.json.77-1.tmp", "half a write");
    TestKit::WriteFile(dir + "/prefs.json.bad", "{");
  });
  Recording rec;
  std::string error;
  ASSERT_TRUE(ParseRecording(bytes, rec, error)) << error;
  // An unseeded session is seeded with a seed of its own, and keeps it.
  EXPECT_NE(rec.info.seed, 0u);
  ASSERT_EQ(rec.info.saves.size(), 2u);  // no temporary write, no damaged copy
  // Saves are named by their path relative to the data folder, and the order checked here is by
  // name, "data/..." before "prefs.json".
  EXPECT_EQ(rec.info.saves[0].first, "data/Data.Coins.json");
  EXPECT_EQ(rec.info.saves[0].second, "{\"Count\": 12}");
  EXPECT_EQ(rec.info.saves[1].first, "prefs.json");
  EXPECT_FALSE(rec.info.dataDigest.empty());
  EXPECT_EQ(rec.frames, 40);
  EXPECT_TRUE(rec.ended);
  EXPECT_EQ(rec.endReason, EndReason::Error);  // the context ended without its frame loop

  // Both reads share this offset: the first call leaves it at the start of the second frame, so
  // the order of the calls matters.
  size_t at = rec.framesAt;
  RecordedFrame first, second;
  ASSERT_TRUE(ReadFrame(rec.bytes, at, first));
  EXPECT_FLOAT_EQ(first.delta, 1.0f / 60.0f);
  EXPECT_TRUE(first.events.empty());
  EXPECT_FALSE(first.flags & RecordFormat::kCheck);  // no frame before the first
  ASSERT_TRUE(ReadFrame(rec.bytes, at, second));
  EXPECT_TRUE(second.flags & RecordFormat::kCheck);
  EXPECT_FALSE(second.flags & RecordFormat::kDelta);  // the same step as before
  ASSERT_EQ(second.events.size(), 8u);
  const RecordedKind kinds[] = {RecordedKind::Press,   RecordedKind::Move,       RecordedKind::Release,
                                RecordedKind::KeyDown, RecordedKind::Resize,     RecordedKind::Pause,
                                RecordedKind::Resume,  RecordedKind::PanelSwitch};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(second.events[i].kind, kinds[i]) << i;
  // The coordinates are fractions a float holds exactly (.5, .25, .125), so they can be compared
  // for equality, without a tolerance.
  EXPECT_EQ(second.events[0].position, Vec2(10.5f, 20.25f));
  EXPECT_EQ(second.events[1].position, Vec2(300.125f, 20.25f));
  EXPECT_EQ(second.events[3].key, Key::F2);
  EXPECT_EQ(second.events[4].width, 600);
  EXPECT_EQ(second.events[4].height, 1000);
  EXPECT_EQ(second.events[7].name, "NoSuchRow");
  EXPECT_TRUE(second.events[7].value);
}

TEST(Recording, ACopyOfTheLastSecondsIsTheWholeSessionMarkedWhereTheyBegin) {
  RuntimeOptions o;
  o.keepSession = true;  // in memory only
  TestKit::TestContext ctx(1.0f / 30.0f, o);
  ASSERT_NE(ctx.runtime().recorder(), nullptr);
  // 100 seconds at 30 steps a second are the 3000 frames every copy below must hold.
  ctx.StepSeconds(100);
  const SessionRecorder& recorder = *ctx.runtime().recorder();
  // watchFrom is a frame index, counted back from the end: for 60 seconds 3000 - 60 * 30 = 1200,
  // which is 40 * 30. Asking for 500 is limited to 63 seconds, 3000 - 1890 = 1110, or 37 * 30.
  // Zero seconds marks no later start and gives 0.
  struct Case {
    double seconds;
    int64_t watchFrom;
  } cases[] = {{0, 0}, {60, 40 * 30}, {10, 90 * 30}, {500, 37 * 30}};  // 63 s kept at most
  for (const Case& c : cases) {
    Recording copy;
    std::string error;
    // The session is still running when it is copied. Each copy gets an end of its own with the
    // reason Saved, and since nothing steps between the copies all of them have the same length.
    ASSERT_TRUE(ParseRecording(recorder.Copy(c.seconds), copy, error)) << error;
    EXPECT_EQ(copy.frames, 3000) << c.seconds;
    EXPECT_TRUE(copy.ended && copy.endReason == EndReason::Saved) << c.seconds;
    EXPECT_EQ(copy.info.watchFrom, c.watchFrom) << c.seconds;
  }
}

TEST(Recording, AFileCutAnywhereReadsBackToItsLastWholeFrame) {
  const std::vector<uint8_t> bytes = RecordSession();
  Recording whole;
  std::string error;
  ASSERT_TRUE(ParseRecording(bytes, whole, error)) << error;
  const std::vector<size_t> ends = ChunkEnds(whole);
  ASSERT_EQ(ends.size(), 41u);  // 40 frames and the end
  // Tries every length short of the full file, so the end chunk is never whole: ended must be
  // false and damage must be set even where the cut falls exactly between two frames.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Recording rec;
    const bool ok = ParseRecording(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), rec, error);
    // Before framesAt the header or the saves are incomplete, and without them nothing can be
    // replayed: the file is refused instead of shortened.
    if (cut < whole.framesAt) {
      EXPECT_FALSE(ok) << "cut at " << cut;
      continue;
    }
    ASSERT_TRUE(ok) << "cut at " << cut << ": " << error;
    // Counts the frames that end at or before the cut. A cut inside the third frame has ends[1] <=
    // cut < ends[2] and gives 2; a cut exactly at ends[2] gives 3. The limit of 40 keeps the end
    // chunk from counting as a frame.
    int64_t wholeFrames = 0;
    while (wholeFrames < 40 && ends[static_cast<size_t>(wholeFrames)] <= cut) ++wholeFrames;
    EXPECT_EQ(rec.frames, wholeFrames) << "cut at " << cut;
    EXPECT_FALSE(rec.ended);
    EXPECT_FALSE(rec.damage.empty());
  }
}

// Rebuilds a file with one part changed.
struct Parts {
  // The JSON text alone; Join adds its length and its check.
  std::string header;
  std::vector<uint8_t> saves;  // the section without its check
  std::vector<uint8_t> frames;
  // Puts the parts together in file order and computes both checks anew. A changed header or save
  // section therefore passes its checksum and reaches the rule the case is about.
  std::vector<uint8_t> Join(char version = RecordFormat::kMagic[5]) const {
    std::vector<uint8_t> out(RecordFormat::kMagic, RecordFormat::kMagic + RecordFormat::kMagicSize);
    // The sixth byte of the magic is the format version.
    out[5] = static_cast<uint8_t>(version);
    RecordFormat::PutVarint(out, header.size());
    out.insert(out.end(), header.begin(), header.end());
    RecordFormat::PutU32(out, RecordFormat::Fnv32(header.data(), header.size()));
    out.insert(out.end(), saves.begin(), saves.end());
    RecordFormat::PutU32(out, RecordFormat::Fnv32(saves.data(), saves.size()));
    out.insert(out.end(), frames.begin(), frames.end());
    return out;
  }
};

Parts Split(const std::vector<uint8_t>& bytes) {
  Recording rec;
  std::string error;
  EXPECT_TRUE(ParseRecording(bytes, rec, error)) << error;
  RecordingInfo info = rec.info;
  Parts p;
  // The start is encoded again from the parsed info, which holds everything up to the frames; only
  // the frames are taken from the original bytes.
  const std::vector<uint8_t> start = EncodeRecordingStart(info);
  size_t at = RecordFormat::kMagicSize, n = 0;
  // Reads the header's length as a varint: seven bits a byte, lowest first, with the high bit set
  // while more follow. The bytes 0xac 0x02 give 44 + (2 << 7) = 300.
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = start[at++];
    n |= static_cast<size_t>(byte & 0x7f) << shift;
    if (!(byte & 0x80)) break;
  }
  p.header.assign(reinterpret_cast<const char*>(&start[at]), n);
  // Steps over the header and its four-byte check to the saves.
  at += n + 4;
  // The last four bytes are the check of the saves, left out because Join writes it again.
  p.saves.assign(start.begin() + static_cast<std::ptrdiff_t>(at), start.end() - 4);
  p.frames.assign(bytes.begin() + static_cast<std::ptrdiff_t>(rec.framesAt), bytes.end());
  return p;
}

std::vector<uint8_t> Chunk(std::vector<uint8_t> payload) {
  std::vector<uint8_t> out;
  // Frames the payload properly, so a case built with it fails for what the payload says and not
  // for its length or check byte.
  RecordFormat::PutChunk(out, payload.data(), payload.size());
  return out;
}

TEST(Recording, DamageGetsAClearReason) {
  const Parts good = Split(RecordSession());
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    // A text that is not found fails the test; otherwise a renamed header field would leave the
    // case with an undamaged file.
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  auto savesNamed = [](const std::string& name) {
    std::vector<uint8_t> s;
    // One save: the count, the name's length and bytes, then a content of one byte. Join appends
    // the check.
    RecordFormat::PutVarint(s, 1);
    RecordFormat::PutVarint(s, name.size());
    s.insert(s.end(), name.begin(), name.end());
    RecordFormat::PutVarint(s, 1);
    s.push_back('x');
    return s;
  };
  // One event, a press, whose x is the little-endian float 0x7fc00000, a NaN, and whose y is 0.
  const uint8_t pressWithNaN[] = {RecordFormat::kEvents, 1, 1, 0, 0, 0xc0, 0x7f, 0, 0, 0, 0};
  const uint8_t unknownKind[] = {RecordFormat::kEvents, 1, 42};
  const uint8_t keyOutOfRange[] = {RecordFormat::kEvents, 1, 4, 200};
  const uint8_t unknownFlag[] = {0x40};
  const uint8_t end[] = {RecordFormat::kEnd, 1};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* refusal;  // null: read, with the frames cut short
    const char* damage;
  };
  auto withFrames = [&](std::vector<uint8_t> frames) {
    // Works on a copy, so each case differs from the good file in one part only.
    Parts p = good;
    p.frames = std::move(frames);
    return p.Join();
  };
  auto withHeader = [&](const std::string& header) {
    Parts p = good;
    p.header = header;
    return p.Join();
  };
  auto withSaves = [&](std::vector<uint8_t> saves) {
    Parts p = good;
    p.saves = std::move(saves);
    return p.Join();
  };
  std::vector<uint8_t> flipped = good.Join();
  // Flipped after Join, so the stored check no longer fits the header; withHeader would have
  // computed a fitting one.
  flipped[RecordFormat::kMagicSize + 3] ^= 0x20;
  std::vector<uint8_t> badCheckByte = good.frames;
  // Join does not touch the checks inside the chunks, so this change is left for the chunk's own
  // check byte to find.
  badCheckByte[1] ^= 0x01;  // the first chunk's flags byte
  std::vector<uint8_t> trailing = good.frames;
  trailing.push_back(7);
  // The header replacements keep the JSON valid: "seed": becomes "seed":"1","x":, so the old
  // number moves to a field x and only the type of seed is wrong.
  const std::vector<Case> cases = {
      {"empty", {}, "not a recording", nullptr},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a recording", nullptr},
      {"another format", good.Join(2), "another recording format (version 2", nullptr},
      {"a changed header", flipped, "header is damaged", nullptr},
      {"another game", withHeader(replace(good.header, "\"cubedrive\"", "\"cubecrash\"")), "not a recording", nullptr},
      {"a seed of the wrong type", withHeader(replace(good.header, "\"seed\":", "\"seed\":\"1\",\"x\":")),
       "field \"seed\"", nullptr},
      {"a screen of no size", withHeader(replace(good.header, "\"screenWidth\":", "\"screenWidth\":0,\"x\":")),
       "field \"screenWidth\"", nullptr},
      {"not JSON", withHeader("{\"game\": \"cubedrive\""), "header is not readable", nullptr},
      {"a save outside the data folder", withSaves(savesNamed("../../home/player/.bashrc")), "outside the data folder",
       nullptr},
      {"a save at the root", withSaves(savesNamed("/etc/passwd")), "outside the data folder", nullptr},
      {"a changed check byte", withFrames(badCheckByte), nullptr, "check byte"},
      {"a press at NaN", withFrames(Chunk({pressWithNaN, pressWithNaN + sizeof pressWithNaN})), nullptr,
       "something unknown"},
      {"an unknown event", withFrames(Chunk({unknownKind, unknownKind + sizeof unknownKind})), nullptr,
       "something unknown"},
      {"an unknown key", withFrames(Chunk({keyOutOfRange, keyOutOfRange + sizeof keyOutOfRange})), nullptr,
       "something unknown"},
      {"an unknown flag", withFrames(Chunk({unknownFlag, unknownFlag + 1})), nullptr, "something unknown"},
      {"a huge chunk", withFrames({0xff, 0xff, 0xff, 0x7f, 1, 2, 3}), nullptr, "impossible length"},
      {"more after the end", withFrames(trailing), nullptr, "more after the end"},
      {"an end and nothing else", withFrames(Chunk({end, end + 2})), nullptr, ""},
  };
  for (const Case& c : cases) {
    Recording rec;
    std::string error;
    const bool ok = ParseRecording(c.bytes, rec, error);
    if (c.refusal) {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.what << ": " << error;
      // A refused row has a null damage text, which must not reach the find below.
      continue;
    }
    ASSERT_TRUE(ok) << c.what << ": " << error;
    EXPECT_NE(rec.damage.find(c.damage), std::string::npos) << c.what << ": " << rec.damage;
    // A row with an empty damage text must also read as a finished recording of no frames.
    if (!*c.damage) {
      EXPECT_TRUE(rec.ended && rec.frames == 0) << c.what;
    }
  }
}

}  // namespace
