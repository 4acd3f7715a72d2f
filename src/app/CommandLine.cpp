/*
 * Turns the program's argument list into a ParseResult holding the options, the action to take
 * and, on failure, a message. ParseCommandLine walks the arguments once from left to right and
 * stores what it accepts straight into the options, so a repeated flag overwrites its earlier
 * value. The small parsers above it only answer true or false, and the caller words the error. The
 * first bad argument ends the parse. Rules about flags that exclude or need one another wait until
 * the loop is done, so the order they were typed in does not matter.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "app/AutoplayBot.h"
#include "engine/debug/DebugPanel.h"

namespace App {

namespace {
// Strict numbers: the whole text, no spaces or sign symbols around it
// (strtoll would take " 5" but not "5 ").
bool ParseInt64(const std::string& s, int64_t& out) {
  const char* end = s.data() + s.size();
  // A minus sign is read but a plus is not: "-5" gives -5, so callers that want 0 or more must
  // test for it. "12abc" stops at the 'a' with ptr short of end and fails, though out may already
  // hold 12; use out only when the result is true. A number too large for 64 bits fails through
  // ec.
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return !s.empty() && ec == std::errc() && ptr == end;
}

bool ParseUInt64(const std::string& s, uint64_t& out) {
  const char* end = s.data() + s.size();
  // For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping
  // round to a huge number.
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return !s.empty() && ec == std::errc() && ptr == end;
}

bool ParseDouble(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
  // from_chars also reads "inf" and "nan". The isfinite test matters most for nan: it is neither
  // below 0 nor above 1, so it would slip through the callers' range checks.
  return !s.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseSize(const std::string& s, int& w, int& h) {
  // Splits at the first 'x': "540x960" gives "540" and "960", while "540x960x2" leaves "960x2" for
  // the second number, which fails.
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  int64_t a, b;
  if (!ParseInt64(s.substr(0, x), a) || !ParseInt64(s.substr(x + 1), b)) return false;
  // The limits are tested while the numbers are still 64 bits wide, so the casts below cannot cut
  // anything off. w and h are written only once both sides have passed.
  if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}
}  // namespace

std::string Usage() {
  // The defaults and limits in this text are typed by hand: 0.7 repeats kDefaultBotSkill, and
  // 0.0001 to 1 repeats the test under --fixed-dt. Change them together.
  return "usage: cubedrive [options]\n"
         "\n"
         "  --headless          no window, null renderer, no audio device\n"
         "  --frames N          stop after N frames\n"
         "  --seconds S         stop after S seconds (simulated seconds with --fixed-dt)\n"
         "  --fixed-dt S        advance every frame by exactly S seconds, 0.0001 to 1 (repeatable runs)\n"
         "  --seed N            seed every random source\n"
         "  --data-dir DIR      keep preferences and saves in DIR\n"
         "  --assets DIR        read designer data from DIR\n"
         "  --scene NAME        load assets/scenes/NAME.json (default Main)\n"
         "  --window WxH        window size in pixels (default 540x960)\n"
         "  --screenshot FILE   write a PNG of the last frame\n"
         "  --stats             print frame-time figures at exit\n"
         "  --count-allocs      count heap allocations per frame (printed with --stats)\n"
         "  --event-log FILE    write one JSON line per game event (replaces FILE)\n"
         "  --digest FILE       at exit, write a digest of the events and the final game state\n"
         "  --autoplay          a bot plays the game\n"
         "  --bot-skill K       how well the bot plays, 0 to 1 (default 0.7): reaction\n"
         "                      delay and steering error shrink as K grows\n"
         "  --debug-options     enable the testers' debug panel (F1, or a long press on the\n"
         "                      version label) and the developer screens; on by default\n"
         "                      only in Debug builds\n"
         "  --watch             reload designer data (config, templates) when a file changes\n"
         "  --record FILE       record the session (seed, saves, frame times, every input) to\n"
         "                      FILE, to be played again exactly with --replay\n"
         "  --replay FILE       play a recorded session again, headless or in a window; the\n"
         "                      seed, options, saves and screen size come from the recording\n"
         "  --replay-anyway     replay a recording made by another version of the game or\n"
         "                      with other designer data (it will most likely play another way)\n"
         "  --keep-recording    keep a recording of the session in memory, so that a copy can\n"
         "                      be saved at any moment (debug panel, F2: the last 60 seconds);\n"
         "                      on with the debug options in a window\n"
         "  --log-level L       debug, info, warning, error or off (default info)\n"
         "  --help              show this text\n";
}

// args must start with the first option: a program name in front would be refused as an unknown
// option.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  // The game's options, each in every recording whether given or not.
  r.options.game.SetFlag(Game::kAutoplayOption, false);
  r.options.game.SetNumber(Game::kBotSkillOption, Game::kDefaultBotSkill);
  std::string replay;
  std::vector<std::string> given;  // the flags, for the checks of combinations
  // Returns a copy of r as it stands, including options accepted before the failure, so callers
  // should look at action before using the options.
  auto fail = [&](const std::string& message) {
    r.action = ParseResult::Action::Error;
    r.error = message;
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The next argument, unless there is none or it is the next flag
    // ("--screenshot --frames 5" lacks a file name).
    auto value = [&](std::string& out) -> bool {
      // Only a double dash marks the next flag, so "--frames -5" still hands over "-5" and gets
      // the message about its range.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
      // Moves the loop's own index, so that the value is not read as a flag on the next turn.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Ends the parse at once: what follows --help is not checked, but a bad argument before it
      // has already returned an error.
      r.action = ParseResult::Action::Help;
      return r;
    } else if (a == "--headless") {
      r.options.headless = true;
    } else if (a == "--stats") {
      r.options.stats = true;
    } else if (a == "--count-allocs") {
      r.options.countAllocs = true;
      r.options.stats = true;
    } else if (a == "--autoplay") {
      r.options.game.SetFlag(Game::kAutoplayOption, true);
      r.options.pointerFromGameOnly = true;  // nothing moves the bot's finger but the bot
    } else if (a == "--bot-skill") {
      double k;
      // The order of the tests matters: k has no value until ParseDouble succeeds, and || stops at
      // the first failure. The other numeric flags rely on this too.
      if (!value(v) || !ParseDouble(v, k) || k < 0 || k > 1) return fail("--bot-skill needs a number from 0 to 1");
      r.options.game.SetNumber(Game::kBotSkillOption, static_cast<float>(k));
    } else if (a == "--debug-options") {
      r.options.debugOptions = true;
    } else if (a == "--watch") {
      r.options.watch = true;
    } else if (a == "--record") {
      if (!value(v) || v.empty()) return fail("--record needs a file name");
      r.options.record = v;
    } else if (a == "--replay") {
      // An empty argument counts as a value, so it is refused here; the checks after the loop take
      // an empty replay to mean that the flag was absent.
      if (!value(v) || v.empty()) return fail("--replay needs a recording's file name");
      replay = v;
    } else if (a == "--replay-anyway") {
      r.options.replayAnyway = true;
    } else if (a == "--keep-recording") {
      r.options.keepSession = true;
    } else if (a == "--frames") {
      int64_t n;
      if (!value(v) || !ParseInt64(v, n) || n < 0) return fail("--frames needs a whole number of frames, 0 or more");
      r.options.frames = n;
    } else if (a == "--seconds") {
      double s;
      if (!value(v) || !ParseDouble(v, s) || s < 0) return fail("--seconds needs a number of seconds, 0 or more");
      r.options.seconds = s;
    } else if (a == "--fixed-dt") {
      double s;
      // The step is kept as a float: below 1e-4 s it loses the precision
      // that makes runs repeatable (1e-46 would even become 0).
      if (!value(v) || !ParseDouble(v, s) || s < 1e-4 || s > 1)
        return fail("--fixed-dt needs a step in seconds from 0.0001 to 1");
      r.options.fixedDt = static_cast<float>(s);
    } else if (a == "--seed") {
      uint64_t n;
      if (!value(v) || !ParseUInt64(v, n)) return fail("--seed needs a whole number, 0 or more");
      // Kept apart from the number because 0 is itself a valid seed.
      r.options.seeded = true;
      r.options.seed = n;
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
      r.options.dataDir = v;
    } else if (a == "--assets") {
      if (!value(v) || v.empty()) return fail("--assets needs a directory");
      r.options.assetsDir = v;
    } else if (a == "--scene") {
      if (!value(v) || v.empty() || v.find('/') != std::string::npos || v.find("..") != std::string::npos)
        return fail("--scene needs the name of a scene in assets/scenes (no path)");
      r.options.scene = v;
    } else if (a == "--window") {
      if (!value(v) || !ParseSize(v, r.options.windowWidth, r.options.windowHeight))
        return fail("--window needs a size such as 540x960 (64 to 16384 pixels each way)");
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
      r.options.screenshot = v;
    } else if (a == "--event-log") {
      if (!value(v) || v.empty()) return fail("--event-log needs a file name");
      r.options.eventLog = v;
    } else if (a == "--digest") {
      if (!value(v) || v.empty()) return fail("--digest needs a file name");
      r.options.digest = v;
    } else if (a == "--log-level") {
      if (!value(v) || !Engine::Log::ParseLevel(v, r.options.logLevel))
        return fail("--log-level needs one of debug, info, warning, error, off");
    } else {
      // A stray word without dashes ends up here as well.
      return fail("unknown option " + a);
    }
    // a still refers to the flag, even after value() has moved i on, so values do not get into
    // this list.
    given.push_back(a);
  }
  auto has = [&](const char* flag) { return std::find(given.begin(), given.end(), flag) != given.end(); };
  // What counts is that a flag was given, not its value: --bot-skill 0.7 is refused although it
  // equals the default. Flags outside the list, such as --headless or --frames, may go with
  // --replay.
  if (!replay.empty()) {
    // What decides play comes from the recording.
    for (const char* flag : {"--seed", "--fixed-dt", "--autoplay", "--bot-skill", "--scene", "--window", "--watch",
                             "--debug-options", "--record", "--keep-recording"})
      if (has(flag)) return fail(std::string(flag) + " cannot be given with --replay: the recording decides it");
    r.replay = replay;
  } else if (r.options.replayAnyway) {
    return fail("--replay-anyway goes with --replay FILE");
  }
  if (!r.options.record.empty() && r.options.watch)
    return fail("--record cannot be used with --watch: files changed while playing cannot be replayed");
  // Testers playing in a window can save what they just played.
  if (!r.options.headless && r.replay.empty() && (r.options.debugOptions || Engine::DebugPanel::DefaultEnabled()))
    r.options.keepSession = true;
  return r;
}

}  // namespace App
