// musicgen: composes and renders the game's music loops into WAV files.
//
//   musicgen OUT_DIR [Name...]        every loop (or the named ones) as OUT_DIR/<Name>.wav
//   musicgen --pcm OUT_DIR [Name...]  the same as plain 16-bit PCM, for listening and checks
//   musicgen --list                   prints the loop names
//
// The build runs it (cmake/generate/music.cmake) into <build>/generated/music.
// A loop is a small score (notes on a 16th-note grid) played by a handful of
// synthesised instruments, with a stereo delay and a small reverb. What the
// game loads is IMA ADPCM (4 bits a sample, a quarter of the size of 16-bit
// PCM; the browser build downloads it), stereo, 44.1 kHz, with a "fact" chunk
// giving the exact length in frames. Output is byte-identical on every run:
// noise comes from fixed-seed generators and nothing reads the clock.
//
// Seamless loops: the score is rendered three times in a row with every
// effect running on, and the second pass is kept. Its start already holds the
// tails (reverb, delay, ringing notes) of the pass before, which is what
// follows its own end when the game loops it; the tool checks that the third
// pass repeats the second, so the seam is continuous.
//
// Level: every loop is normalised to -16 LUFS integrated (the broadcast
// meter's K-weighting and gating) with its peak at or below -3 dBFS; the game
// sets how far under the effects it sits.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../audiogen/AudioGen.h"

namespace {

using AudioGen::Noise;
using AudioGen::Put16;
using AudioGen::Put32;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTargetLufs = -16.0;
constexpr double kMaxPeak = 0.7079;  // -3 dBFS

// --- small DSP pieces -------------------------------------------------------

// Band-limited step correction (polyBLEP) for saw and pulse waves.
double Blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

struct Phase {
  double p = 0;
  double Step(double freq) {
    double dt = freq / kRate;
    p += dt;
    if (p >= 1.0) p -= 1.0;
    return dt;
  }
};

double Saw(Phase& ph, double freq) {
  double dt = ph.Step(freq);
  return 2.0 * ph.p - 1.0 - Blep(ph.p, dt);
}

double Pulse(Phase& ph, double freq, double width) {
  double dt = ph.Step(freq);
  double v = ph.p < width ? 1.0 : -1.0;
  v += Blep(ph.p, dt);
  double q = ph.p - width;
  if (q < 0) q += 1.0;
  v -= Blep(q, dt);
  return v;
}

double Sine(Phase& ph, double freq) {
  ph.Step(freq);
  return std::sin(2.0 * kPi * ph.p);
}

double Triangle(Phase& ph, double freq) {
  ph.Step(freq);
  return 1.0 - 4.0 * std::fabs(ph.p - 0.5);
}

// Trapezoidal state-variable filter (low-pass and band-pass outputs).
class Svf {
 public:
  void Run(double x, double cutoff, double q, double& low, double& band) {
    cutoff = std::clamp(cutoff, 20.0, kRate * 0.45);
    double g = std::tan(kPi * cutoff / kRate);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k));
    double v3 = x - _ic2;
    double v1 = a1 * _ic1 + g * a1 * v3;
    double v2 = _ic2 + g * v1;
    _ic1 = 2 * v1 - _ic1;
    _ic2 = 2 * v2 - _ic2;
    low = v2;
    band = v1;
  }
  double Low(double x, double cutoff, double q = 0.707) {
    double l, b;
    Run(x, cutoff, q, l, b);
    return l;
  }
  double Band(double x, double cutoff, double q) {
    double l, b;
    Run(x, cutoff, q, l, b);
    return b;
  }

 private:
  double _ic1 = 0, _ic2 = 0;
};

class OnePole {
 public:
  double Low(double x, double cutoff) {
    double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
    _y += a * (x - _y);
    return _y;
  }
  double High(double x, double cutoff) { return x - Low(x, cutoff); }

 private:
  double _y = 0;
};

// Attack, decay to a sustain level, release after the note's length; the
// attack is a raised cosine so no note starts with a click.
double Adsr(double t, double length, double a, double d, double s, double r) {
  auto held = [&](double u) {
    if (u < a) return 0.5 - 0.5 * std::cos(kPi * u / a);
    return s + (1.0 - s) * std::exp(-(u - a) / d);
  };
  if (t < length) return held(t);
  double u = t - length;
  if (u >= r) return 0.0;
  double x = u / r;
  return held(length) * (1.0 - x) * (1.0 - x);
}

double MidiFreq(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// "A4", "C#5", "Bb3" -> MIDI note number; -1 for a rest ("-").
int ParseNote(const std::string& s) {
  if (s == "-") return -1;
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.empty() || s[0] < 'A' || s[0] > 'G') {
    std::fprintf(stderr, "musicgen: bad note \"%s\"\n", s.c_str());
    std::exit(2);
  }
  int n = base[s[0] - 'A'];
  size_t i = 1;
  if (i < s.size() && s[i] == '#') n++, i++;
  else if (i < s.size() && s[i] == 'b') n--, i++;
  int octave = std::atoi(s.c_str() + i);
  return 12 * (octave + 1) + n;
}

// --- instruments and the score ----------------------------------------------

enum class Inst { Kick, Snare, Rim, Hat, OpenHat, Shaker, Bass, DarkBass, Lead, Bell, Pluck, Pad, Stab };

struct Note {
  Inst inst;
  double start;   // seconds
  double length;  // seconds
  int midi;
  double velocity;
  double pan;  // -1 left .. 1 right
};

struct Sends {
  double delay = 0, reverb = 0;
};

Sends SendsOf(Inst i) {
  switch (i) {
    case Inst::Lead: return {0.32, 0.22};
    case Inst::Bell: return {0.35, 0.35};
    case Inst::Pluck: return {0.30, 0.20};
    case Inst::Pad: return {0.0, 0.45};
    case Inst::Stab: return {0.15, 0.30};
    case Inst::Snare:
    case Inst::Rim: return {0.0, 0.25};
    case Inst::OpenHat: return {0.0, 0.15};
    default: return {0.0, 0.0};
  }
}

// How long a note rings after its length (its release and decay).
double TailOf(Inst i) {
  switch (i) {
    case Inst::Kick: return 0.45;
    case Inst::Snare:
    case Inst::Rim: return 0.3;
    case Inst::Hat:
    case Inst::Shaker: return 0.08;
    case Inst::OpenHat: return 0.35;
    case Inst::Bell: return 1.4;
    case Inst::Pluck: return 0.6;
    case Inst::Pad: return 0.9;
    default: return 0.15;
  }
}

// Renders one note into `out` (mono, starting at the note's first sample).
void RenderNote(const Note& n, std::vector<double>& out, uint32_t seed) {
  const double f = n.midi >= 0 ? MidiFreq(n.midi) : 0;
  const size_t count = out.size();
  Noise noise(seed);
  Phase a, b, c, d;
  Svf svf, svf2;
  OnePole hp, lp;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    switch (n.inst) {
      case Inst::Kick: {
        double pitch = 48 + 120 * std::exp(-t / 0.035);
        double body = Sine(a, pitch) * std::exp(-t / 0.22);
        double click = lp.Low(noise.Next(), 2500) * std::exp(-t / 0.004) * 0.6;
        v = std::tanh(1.6 * (body + click)) * Adsr(t, 0.4, 0.0015, 1e9, 1, 0.05);
        break;
      }
      case Inst::Snare: {
        double body = Sine(a, 190 * (1 + 0.4 * std::exp(-t / 0.01))) * std::exp(-t / 0.05) * 0.7;
        double rattle = svf.Band(noise.Next(), 2200, 0.8) * std::exp(-t / 0.11) * 1.6;
        v = (body + rattle) * Adsr(t, 0.25, 0.001, 1e9, 1, 0.05);
        break;
      }
      case Inst::Rim: {
        double tone = Sine(a, 820) * std::exp(-t / 0.018);
        double wood = svf.Band(noise.Next(), 1600, 3.0) * std::exp(-t / 0.03) * 1.5;
        v = (tone + wood) * Adsr(t, 0.2, 0.0008, 1e9, 1, 0.03) * 0.8;
        break;
      }
      case Inst::Hat:
      case Inst::OpenHat:
      case Inst::Shaker: {
        double decay = n.inst == Inst::Hat ? 0.028 : n.inst == Inst::OpenHat ? 0.16 : 0.045;
        double centre = n.inst == Inst::Shaker ? 5200 : 7600;
        double x = svf.Band(hp.High(noise.Next(), 4000), centre, 1.2);
        double attack = n.inst == Inst::Shaker ? 0.012 : 0.0008;
        v = x * Adsr(t, decay * 3, attack, decay, 0, 0.02) * 1.4;
        break;
      }
      case Inst::Bass:
      case Inst::DarkBass: {
        bool dark = n.inst == Inst::DarkBass;
        double saw = Saw(a, f) * 0.6 + Saw(b, f * 1.004) * 0.4;
        double sub = Sine(c, f * 0.5) * 0.55;
        double env = Adsr(t, n.length, 0.003, 0.12, 0.65, 0.04);
        double cutoff = (dark ? 260 : 380) + (dark ? 1500 : 1100) * std::exp(-t / 0.07) * n.velocity;
        double q = dark ? 2.2 : 1.1;
        v = (svf.Low(saw, cutoff, q) + sub) * env;
        break;
      }
      case Inst::Lead: {
        double vib = t > 0.14 ? 1.0 + 0.006 * std::sin(2 * kPi * 5.4 * (t - 0.14)) : 1.0;
        double width = 0.32 + 0.1 * std::sin(2 * kPi * 0.7 * t);
        double tone = Pulse(a, f * vib, width) * 0.7 + Saw(b, f * vib * 1.003) * 0.3;
        double env = Adsr(t, n.length, 0.006, 0.25, 0.7, 0.09);
        v = svf.Low(tone, 1400 + 2600 * env, 0.9) * env * 0.8;
        break;
      }
      case Inst::Bell: {
        // Two-operator FM: a soft electric-piano bell.
        double mod = Sine(b, f * 2.0) * (1.6 * std::exp(-t / 0.35) + 0.25);
        a.Step(f);
        double car = std::sin(2 * kPi * a.p + mod);
        double shimmer = Sine(c, f * 4.01) * 0.08 * std::exp(-t / 0.2);
        v = (car + shimmer) * Adsr(t, n.length, 0.003, 0.55, 0.0, 0.3) * 0.9;
        break;
      }
      case Inst::Pluck: {
        double tone = Triangle(a, f) * 0.8 + Sine(b, f * 2) * 0.25 * std::exp(-t / 0.05);
        v = svf.Low(tone, 900 + 3000 * std::exp(-t / 0.06), 0.8) * Adsr(t, n.length, 0.002, 0.16, 0.0, 0.08);
        break;
      }
      case Inst::Pad: {
        double tone = Saw(a, f * 0.9962) + Saw(b, f * 1.0041) + 0.7 * Saw(c, f * 0.5);
        double env = Adsr(t, n.length, 0.35, 0.8, 0.8, 0.7);
        double sweep = 700 + 500 * std::sin(2 * kPi * 0.15 * (n.start + t));
        v = svf.Low(tone, sweep, 0.7) * env * 0.28;
        break;
      }
      case Inst::Stab: {
        double tone = Saw(a, f) + Saw(b, f * 1.006) + Saw(c, f * 0.997);
        double env = Adsr(t, n.length, 0.004, 0.09, 0.35, 0.06);
        v = svf.Low(tone, 600 + 2400 * std::exp(-t / 0.08), 1.0) * env * 0.35;
        break;
      }
    }
    out[i] = v * n.velocity;
  }
}

// A loop in the making: notes on a grid of 16th notes.
class Score {
 public:
  Score(double bpm, int bars) : _step(60.0 / bpm / 4.0), _bars(bars) {}
  double Seconds() const { return _step * 16 * _bars; }
  const std::vector<Note>& Notes() const { return _notes; }

  void Add(Inst inst, double step, double steps, int midi, double velocity, double pan = 0) {
    _notes.push_back({inst, step * _step, steps * _step, midi, velocity, pan});
  }
  // A melody from bar `bar`: "A4:2 C5:2 E5:4 -:8" (note:length in 16ths).
  void Melody(Inst inst, int bar, const char* text, double velocity, double pan = 0) {
    double step = bar * 16.0;
    std::string s(text);
    size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && s[i] == ' ') ++i;
      if (i >= s.size()) break;
      size_t j = s.find(' ', i);
      if (j == std::string::npos) j = s.size();
      std::string tok = s.substr(i, j - i);
      size_t colon = tok.find(':');
      int midi = ParseNote(tok.substr(0, colon));
      double len = colon == std::string::npos ? 1 : std::atof(tok.c_str() + colon + 1);
      if (midi >= 0) Add(inst, step, len * 0.92, midi, velocity, pan);
      step += len;
      i = j;
    }
  }
  // A drum line for one bar: one character a 16th, 'x' hit, 'o' soft, '.' rest.
  void Drums(Inst inst, int bar, const char* pattern, double velocity, double pan = 0) {
    for (int k = 0; pattern[k] && k < 16; ++k) {
      if (pattern[k] == '.') continue;
      double v = pattern[k] == 'o' ? velocity * 0.55 : velocity;
      Add(inst, bar * 16.0 + k, 1, -1, v, pan);
    }
  }
  // A chord held over a bar: its notes spread a little across the stereo field.
  void Chord(Inst inst, int bar, double startStep, double steps, const std::vector<int>& notes, double velocity) {
    for (size_t k = 0; k < notes.size(); ++k) {
      double pan = notes.size() > 1 ? -0.5 + static_cast<double>(k) / (notes.size() - 1) : 0;
      Add(inst, bar * 16.0 + startStep, steps, notes[k], velocity, pan);
    }
  }

 private:
  double _step;
  int _bars;
  std::vector<Note> _notes;
};

// Chord tones from a name: "Am", "F", "G7", "Dm7", "E", "Bb", "C#m".
std::vector<int> ChordTones(const std::string& name, int octave) {
  std::string root = name.substr(0, name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1);
  std::string rest = name.substr(root.size());
  int r = ParseNote(root + std::to_string(octave));
  bool minor = !rest.empty() && rest[0] == 'm';
  std::vector<int> t = {r, r + (minor ? 3 : 4), r + 7};
  if (rest.find('7') != std::string::npos) t.push_back(r + 10);
  return t;
}

// The root of a chord in the bass register (E1..D#2, or one octave up).
int BassRoot(const std::string& chord, int lowest) {
  int r = ChordTones(chord, 1)[0];
  while (r < lowest) r += 12;
  while (r >= lowest + 12) r -= 12;
  return r;
}

// --- the loops ---------------------------------------------------------------

// The menu: relaxed and warm, a bell tune over a soft pad, C major, 96 bpm.
Score MenuLoop() {
  Score s(96, 8);
  const char* chords[8] = {"C", "Am", "F", "G", "C", "Am", "Dm7", "G"};
  const char* tune[8] = {
      "E5:4 G5:4 E5:2 D5:2 C5:4", "C5:4 E5:4 A5:6 -:2",  "A5:4 G5:2 F5:2 E5:4 C5:4",      "D5:8 -:4 B4:2 D5:2",
      "E5:4 G5:4 C6:4 B5:2 G5:2", "A5:6 G5:2 E5:4 C5:4", "D5:2 E5:2 F5:4 A5:4 G5:2 F5:2", "E5:4 D5:4 B4:4 G4:4",
  };
  for (int bar = 0; bar < 8; ++bar) {
    std::vector<int> tones = ChordTones(chords[bar], 4);
    s.Chord(Inst::Pad, bar, 0, 16, tones, 0.5);
    int root = BassRoot(chords[bar], 36);
    s.Add(Inst::Bass, bar * 16 + 0, 5, root, 0.55);
    s.Add(Inst::Bass, bar * 16 + 6, 2, root, 0.4);
    s.Add(Inst::Bass, bar * 16 + 8, 4, root + 7, 0.5);
    s.Add(Inst::Bass, bar * 16 + 12, 3, root + 12, 0.4);
    // An arpeggio of the chord in eighths, up and down, left and right.
    const int order[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    std::vector<int> arp = ChordTones(chords[bar], 4);
    arp.resize(3);
    arp.push_back(arp[0] + 12);
    for (int k = 0; k < 8; ++k) s.Add(Inst::Pluck, bar * 16 + 2 * k, 1.6, arp[order[k]], 0.32, k % 2 ? 0.45 : -0.45);
    s.Melody(Inst::Bell, bar, tune[bar], 0.55, 0.1);
    s.Drums(Inst::Kick, bar, "x.......x.....o.", 0.7);
    s.Drums(Inst::Rim, bar, "....x.......x...", 0.35, 0.2);
    s.Drums(Inst::Shaker, bar, "o.x.o.x.o.x.o.xo", 0.28, -0.3);
  }
  return s;
}

// A run: driving and bright, A minor, 128 bpm, 16 bars. The tune plays in
// bars 1-8, rests in 9-12 (the arpeggio leads) and comes back higher in 13-16.
Score RunLoop() {
  Score s(128, 16);
  const char* chords[16] = {"Am", "F", "C", "G", "Am", "F", "Dm", "E", "Am", "F", "C", "G", "Am", "F", "Dm", "E"};
  const char* tuneA[8] = {
      "A4:2 C5:2 E5:4 D5:2 C5:2 D5:2 E5:2", "F5:4 E5:2 C5:2 A4:6 -:2",
      "G4:2 C5:2 E5:4 G5:4 E5:2 D5:2",      "D5:6 B4:2 G4:4 -:4",
      "A4:2 C5:2 E5:4 A5:4 G5:2 E5:2",      "F5:2 G5:2 A5:4 G5:2 F5:2 E5:4",
      "D5:2 E5:2 F5:4 E5:2 D5:2 C5:2 D5:2", "E5:4 G#4:4 B4:4 E5:4",
  };
  const char* tuneB[4] = {
      "E5:2 A5:2 C6:4 B5:2 A5:2 G5:2 A5:2",
      "A5:4 G5:2 F5:2 C5:6 -:2",
      "D5:2 F5:2 A5:4 G5:2 F5:2 E5:2 D5:2",
      "E5:4 G#5:4 B5:8",
  };
  for (int bar = 0; bar < 16; ++bar) {
    const std::string chord = chords[bar];
    int root = BassRoot(chord, 40);
    // Eighths with an octave pop on the off-beat of 2 and 4.
    for (int k = 0; k < 8; ++k) {
      int note = (k == 3 || k == 7) ? root + 12 : root;
      s.Add(Inst::Bass, bar * 16 + 2 * k, 1.7, note, k % 2 ? 0.75 : 0.95);
    }
    s.Chord(Inst::Pad, bar, 0, 16, ChordTones(chord, 4), bar >= 8 && bar < 12 ? 0.55 : 0.38);
    // Sixteenth arpeggio, louder while the tune rests.
    std::vector<int> arp = ChordTones(chord, 5);
    arp.resize(3);
    arp.push_back(arp[0] + 12);
    const int order[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 3, 1, 2, 0, 2};
    double arpVel = bar >= 8 && bar < 12 ? 0.42 : 0.22;
    for (int k = 0; k < 16; ++k)
      s.Add(Inst::Pluck, bar * 16 + k, 0.8, arp[order[k]], arpVel * (k % 4 == 0 ? 1.0 : 0.75), k % 2 ? 0.5 : -0.5);
    if (bar < 8) s.Melody(Inst::Lead, bar, tuneA[bar], 0.6, -0.1);
    else if (bar >= 12) s.Melody(Inst::Lead, bar, tuneB[bar - 12], 0.6, -0.1);
    s.Drums(Inst::Kick, bar, "x...x...x...x...", 0.85);
    bool fill = bar == 7 || bar == 15;
    s.Drums(Inst::Snare, bar, fill ? "....x.......xoxx" : "....x.......x...", 0.6, 0.1);
    s.Drums(Inst::Hat, bar, "..x...x...x...x.", 0.35, 0.35);
    s.Drums(Inst::Hat, bar, "o.o.o.o.o.o.o.o.", 0.18, -0.35);
    if (bar % 4 == 3) s.Drums(Inst::OpenHat, bar, "..............x.", 0.3, 0.3);
  }
  return s;
}

// The boss fight: tense and fast, D minor, 144 bpm, 8 bars: a growling
// sixteenth ostinato, off-beat stabs and a menacing tune.
Score BossLoop() {
  Score s(144, 8);
  const char* chords[8] = {"Dm", "Dm", "Bb", "A", "Dm", "Dm", "Gm", "A"};
  const char* tune[8] = {
      "D5:3 D5:3 F5:2 E5:4 C#5:4", "D5:8 A4:8",      "Bb4:3 D5:3 F5:2 E5:4 D5:4", "C#5:4 E5:4 A5:8",
      "D5:3 D5:3 F5:2 A5:4 G5:4",  "F5:4 E5:4 D5:8", "G5:3 F5:3 E5:2 D5:4 Bb4:4", "A4:4 C#5:4 E5:4 A5:4",
  };
  for (int bar = 0; bar < 8; ++bar) {
    const std::string chord = chords[bar];
    int root = BassRoot(chord, 38);
    const char* accents = "x.o.x.o.x.o.x.oo";
    for (int k = 0; k < 16; ++k) {
      int note = (k % 8 == 6) ? root + 12 : (k % 8 == 3 ? root + 7 : root);
      s.Add(Inst::DarkBass, bar * 16 + k, 0.8, note, accents[k] == 'x' ? 1.0 : 0.7);
    }
    std::vector<int> stab = ChordTones(chord, 4);
    for (int k : {3, 6, 11}) s.Chord(Inst::Stab, bar, k, 1.2, stab, 0.5);
    s.Chord(Inst::Pad, bar, 0, 16, ChordTones(chord, 3), 0.3);
    s.Melody(Inst::Lead, bar, tune[bar], 0.62, 0.05);
    s.Drums(Inst::Kick, bar, bar % 2 ? "x...x...x...x.x." : "x...x...x...x...", 0.9);
    s.Drums(Inst::Snare, bar, bar == 7 ? "....x.......xxxx" : "....x.......x...", 0.65, 0.1);
    s.Drums(Inst::Hat, bar, "xoxoxoxoxoxoxoxo", 0.22, 0.3);
  }
  return s;
}

// --- rendering ----------------------------------------------------------------

struct Stereo {
  std::vector<double> l, r;
  explicit Stereo(size_t n = 0) : l(n, 0.0), r(n, 0.0) {}
  size_t size() const { return l.size(); }
};

// Ping-pong delay (a dotted eighth), its repeats darkening.
void Delay(const Stereo& in, Stereo& out, double seconds, double feedback) {
  size_t d = static_cast<size_t>(std::lround(seconds * kRate));
  std::vector<double> bl(d, 0.0), br(d, 0.0);
  OnePole lpL, lpR;
  size_t w = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    double yl = bl[w], yr = br[w];
    out.l[i] += yl;
    out.r[i] += yr;
    // The left input feeds the left line; each line feeds the other.
    bl[w] = in.l[i] * 0.5 + in.r[i] * 0.5 + lpR.Low(yr, 3200) * feedback;
    br[w] = lpL.Low(yl, 3200) * feedback;
    w = (w + 1) % d;
  }
}

// A small Schroeder reverb: four combs with damping, two all-passes; the
// right side's lines are a little longer, which gives the width.
void Reverb(const Stereo& in, Stereo& out, double wet) {
  const int combs[4] = {1116, 1188, 1277, 1356};
  const int allpasses[2] = {556, 441};
  for (int side = 0; side < 2; ++side) {
    const std::vector<double>& x = side ? in.r : in.l;
    std::vector<double>& y = side ? out.r : out.l;
    const int spread = side ? 23 : 0;
    std::vector<std::vector<double>> cb;
    std::vector<size_t> ci(4, 0);
    std::vector<double> damp(4, 0.0);
    for (int c : combs) cb.emplace_back(static_cast<size_t>(c + spread), 0.0);
    std::vector<std::vector<double>> ab;
    std::vector<size_t> ai(2, 0);
    for (int a : allpasses) ab.emplace_back(static_cast<size_t>(a + spread), 0.0);
    for (size_t i = 0; i < x.size(); ++i) {
      double input = x[i] * 0.25, acc = 0;
      for (int k = 0; k < 4; ++k) {
        double o = cb[k][ci[k]];
        damp[k] = o * 0.6 + damp[k] * 0.4;
        cb[k][ci[k]] = input + damp[k] * 0.82;
        ci[k] = (ci[k] + 1) % cb[k].size();
        acc += o;
      }
      for (int k = 0; k < 2; ++k) {
        double b = ab[k][ai[k]];
        double o = -acc + b;
        ab[k][ai[k]] = acc + b * 0.5;
        ai[k] = (ai[k] + 1) % ab[k].size();
        acc = o;
      }
      y[i] += acc * wet;
    }
  }
}

// Renders `passes` copies of the loop back to back, effects running on.
Stereo Render(const Score& score, double beatSeconds, int passes) {
  const double loop = score.Seconds();
  const size_t loopFrames = static_cast<size_t>(std::lround(loop * kRate));
  const size_t total = loopFrames * static_cast<size_t>(passes);
  Stereo dry(total), delaySend(total), reverbSend(total);
  std::vector<double> buf;
  uint32_t seed = 0x5EED;
  for (int pass = 0; pass < passes; ++pass) {
    for (const Note& n : score.Notes()) {
      size_t start = static_cast<size_t>(std::lround((n.start + pass * loop) * kRate));
      if (start >= total) continue;
      size_t len = static_cast<size_t>(std::lround((n.length + TailOf(n.inst)) * kRate));
      len = std::min(len, total - start);
      buf.assign(len, 0.0);
      // The same seed for a note in every pass, so the passes repeat exactly.
      RenderNote(n, buf, seed + static_cast<uint32_t>(&n - score.Notes().data()) * 7919u);
      const double gl = std::sqrt(0.5 * (1.0 - n.pan)), gr = std::sqrt(0.5 * (1.0 + n.pan));
      const Sends sends = SendsOf(n.inst);
      for (size_t i = 0; i < len; ++i) {
        double l = buf[i] * gl, r = buf[i] * gr;
        dry.l[start + i] += l;
        dry.r[start + i] += r;
        delaySend.l[start + i] += l * sends.delay;
        delaySend.r[start + i] += r * sends.delay;
        reverbSend.l[start + i] += l * sends.reverb;
        reverbSend.r[start + i] += r * sends.reverb;
      }
    }
  }
  Stereo wet(total);
  Delay(delaySend, wet, beatSeconds * 0.75, 0.38);
  // The delay's repeats go into the reverb too.
  for (size_t i = 0; i < total; ++i) {
    reverbSend.l[i] += wet.l[i] * 0.3;
    reverbSend.r[i] += wet.r[i] * 0.3;
  }
  Reverb(reverbSend, wet, 0.9);
  Stereo mix(total);
  OnePole dcL, dcR;
  for (size_t i = 0; i < total; ++i) {
    mix.l[i] = dcL.High(dry.l[i] + wet.l[i], 25);
    mix.r[i] = dcR.High(dry.r[i] + wet.r[i], 25);
  }
  return mix;
}

// A biquad, direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Run(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// Integrated loudness (LUFS) of a loop played over and over: K-weighting,
// 400 ms blocks with 75% overlap, the absolute (-70) and relative (-10) gates.
double LoudnessLufs(const Stereo& loop) {
  auto shelf = [] {
    double g = 3.99984385397, q = 0.7071752369554193, fc = 1681.9744509555319;
    double A = std::pow(10.0, g / 40.0), w0 = 2 * kPi * fc / kRate, al = std::sin(w0) / (2 * q), c = std::cos(w0);
    double a0 = (A + 1) - (A - 1) * c + 2 * std::sqrt(A) * al;
    return Biquad{A * ((A + 1) + (A - 1) * c + 2 * std::sqrt(A) * al) / a0, -2 * A * ((A - 1) + (A + 1) * c) / a0,
                  A * ((A + 1) + (A - 1) * c - 2 * std::sqrt(A) * al) / a0, 2 * ((A - 1) - (A + 1) * c) / a0,
                  ((A + 1) - (A - 1) * c - 2 * std::sqrt(A) * al) / a0};
  };
  auto highpass = [] {
    double q = 0.5003270373253953, fc = 38.13547087613982;
    double w0 = 2 * kPi * fc / kRate, al = std::sin(w0) / (2 * q), c = std::cos(w0), a0 = 1 + al;
    return Biquad{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - al) / a0};
  };
  const size_t n = loop.size();
  std::vector<double> power(n, 0.0);
  for (int side = 0; side < 2; ++side) {
    Biquad s = shelf(), h = highpass();
    const std::vector<double>& x = side ? loop.r : loop.l;
    for (int pass = 0; pass < 2; ++pass)  // the first pass settles the filters
      for (size_t i = 0; i < n; ++i) {
        double y = h.Run(s.Run(x[i]));
        if (pass == 1) power[i] += y * y;
      }
  }
  const size_t block = static_cast<size_t>(0.4 * kRate), hop = block / 4;
  std::vector<double> blocks;
  for (size_t startAt = 0; startAt < n; startAt += hop) {
    double sum = 0;
    for (size_t i = 0; i < block; ++i) sum += power[(startAt + i) % n];
    blocks.push_back(sum / block);
  }
  auto lufs = [](double ms) { return -0.691 + 10 * std::log10(std::max(ms, 1e-20)); };
  double sum = 0;
  int count = 0;
  for (double b : blocks)
    if (lufs(b) > -70) sum += b, ++count;
  if (!count) return -70;
  double relative = lufs(sum / count) - 10;
  sum = 0, count = 0;
  for (double b : blocks)
    if (lufs(b) > -70 && lufs(b) > relative) sum += b, ++count;
  return count ? lufs(sum / count) : -70;
}

// --- IMA ADPCM ---------------------------------------------------------------

const int kStepTable[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                            25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                            88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                            307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                            1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                            3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                            12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct AdpcmState {
  int predictor = 0;
  int index = 0;
};

// What a decoder makes of `nibble` from `st` (and the new state).
int DecodeNibble(AdpcmState& st, int nibble) {
  int step = kStepTable[st.index];
  int diff = step >> 3;
  if (nibble & 4) diff += step;
  if (nibble & 2) diff += step >> 1;
  if (nibble & 1) diff += step >> 2;
  st.predictor += (nibble & 8) ? -diff : diff;
  st.predictor = std::clamp(st.predictor, -32768, 32767);
  st.index = std::clamp(st.index + kIndexTable[nibble], 0, 88);
  return st.predictor;
}

// The nibble whose decoded value lands nearest `sample`.
int EncodeNibble(AdpcmState& st, int sample) {
  int best = 0;
  long bestErr = -1;
  for (int nib = 0; nib < 16; ++nib) {
    AdpcmState t = st;
    long err = std::labs(static_cast<long>(DecodeNibble(t, nib)) - sample);
    if (bestErr < 0 || err < bestErr) bestErr = err, best = nib;
  }
  DecodeNibble(st, best);
  return best;
}

constexpr int kBlockAlign = 2048;  // bytes per block, stereo
constexpr int kChannels = 2;
constexpr int kSamplesPerBlock = (kBlockAlign - 4 * kChannels) * 8 / (4 * kChannels) + 1;  // 2041

void Tag(std::vector<uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); }

std::vector<int16_t> ToPcm(const Stereo& s) {
  std::vector<int16_t> pcm(s.size() * 2);
  for (size_t i = 0; i < s.size(); ++i) {
    pcm[2 * i] = static_cast<int16_t>(std::lround(std::clamp(s.l[i], -1.0, 1.0) * 32767.0));
    pcm[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(s.r[i], -1.0, 1.0) * 32767.0));
  }
  return pcm;
}

// IMA ADPCM blocks of interleaved stereo PCM; also returns what a decoder
// will play, to measure the codec's noise.
std::vector<uint8_t> EncodeAdpcm(const std::vector<int16_t>& pcm, std::vector<int16_t>& decoded) {
  const size_t frames = pcm.size() / 2;
  std::vector<uint8_t> out;
  decoded.assign(pcm.size(), 0);
  AdpcmState st[2];
  for (size_t first = 0; first < frames; first += kSamplesPerBlock) {
    auto at = [&](size_t f, int ch) -> int { return f < frames ? pcm[2 * f + ch] : 0; };
    for (int ch = 0; ch < 2; ++ch) {
      st[ch].predictor = at(first, ch);
      Put16(out, static_cast<uint16_t>(static_cast<int16_t>(st[ch].predictor)));
      out.push_back(static_cast<uint8_t>(st[ch].index));
      out.push_back(0);
      if (first < frames) decoded[2 * first + ch] = static_cast<int16_t>(st[ch].predictor);
    }
    // Groups of eight samples per channel, four bytes each, channels in turn.
    for (size_t g = 0; g < (kSamplesPerBlock - 1) / 8; ++g)
      for (int ch = 0; ch < 2; ++ch)
        for (int byte = 0; byte < 4; ++byte) {
          uint8_t packed = 0;
          for (int half = 0; half < 2; ++half) {
            size_t f = first + 1 + g * 8 + byte * 2 + half;
            int nib = EncodeNibble(st[ch], at(f, ch));
            if (f < frames) decoded[2 * f + ch] = static_cast<int16_t>(st[ch].predictor);
            packed |= static_cast<uint8_t>(nib << (4 * half));
          }
          out.push_back(packed);
        }
  }
  return out;
}

std::vector<uint8_t> WavFile(const std::vector<int16_t>& pcm, bool adpcm, std::vector<int16_t>& decoded) {
  const uint32_t frames = static_cast<uint32_t>(pcm.size() / 2);
  std::vector<uint8_t> data, out;
  if (adpcm) {
    data = EncodeAdpcm(pcm, decoded);
  } else {
    decoded = pcm;
    for (int16_t v : pcm) Put16(data, static_cast<uint16_t>(v));
  }
  std::vector<uint8_t> fmt;
  Put16(fmt, adpcm ? 0x11 : 1);
  Put16(fmt, kChannels);
  Put32(fmt, kRate);
  if (adpcm) {
    Put32(fmt, static_cast<uint32_t>(static_cast<uint64_t>(kRate) * kBlockAlign / kSamplesPerBlock));
    Put16(fmt, kBlockAlign);
    Put16(fmt, 4);
    Put16(fmt, 2);  // extra bytes: samples per block
    Put16(fmt, kSamplesPerBlock);
  } else {
    Put32(fmt, kRate * kChannels * 2);
    Put16(fmt, kChannels * 2);
    Put16(fmt, 16);
  }
  Tag(out, "RIFF");
  Put32(out, 0);  // patched below
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Put32(out, static_cast<uint32_t>(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  if (adpcm) {
    Tag(out, "fact");
    Put32(out, 4);
    Put32(out, frames);
  }
  Tag(out, "data");
  Put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
  uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  std::memcpy(&out[4], &riff, 4);
  return out;
}

struct Loop {
  const char* name;
  std::function<Score()> compose;
  double bpm;
};

const std::vector<Loop>& Loops() {
  static const std::vector<Loop> loops = {
      {"MenuLoop", MenuLoop, 96},
      {"RunLoop", RunLoop, 128},
      {"BossLoop", BossLoop, 144},
  };
  return loops;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Renders, checks and writes one loop; false on a failed check.
bool Make(const Loop& loop, const std::string& dir, bool adpcm) {
  Score score = loop.compose();
  Stereo three = Render(score, 60.0 / loop.bpm, 3);
  const size_t n = three.size() / 3;
  Stereo out(n);
  double seam = 0;
  for (size_t i = 0; i < n; ++i) {
    out.l[i] = three.l[n + i];
    out.r[i] = three.r[n + i];
    seam = std::max({seam, std::fabs(three.l[2 * n + i] - out.l[i]), std::fabs(three.r[2 * n + i] - out.r[i])});
  }
  double peak = 0;
  for (size_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(out.l[i]), std::fabs(out.r[i])});
  // The third pass must repeat the second: otherwise a tail is longer than
  // the loop and the seam would jump.
  if (seam > 1e-4 * std::max(peak, 1e-9)) {
    std::fprintf(stderr, "musicgen: %s does not loop cleanly (passes differ by %.3g)\n", loop.name, seam);
    return false;
  }
  double gain = std::pow(10.0, (kTargetLufs - LoudnessLufs(out)) / 20.0);
  if (peak * gain > kMaxPeak) gain = kMaxPeak / peak;
  for (size_t i = 0; i < n; ++i) out.l[i] *= gain, out.r[i] *= gain;
  std::vector<int16_t> pcm = ToPcm(out), decoded;
  std::vector<uint8_t> bytes = WavFile(pcm, adpcm, decoded);
  double signal = 0, noise = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    signal += double(pcm[i]) * pcm[i];
    noise += (double(pcm[i]) - decoded[i]) * (double(pcm[i]) - decoded[i]);
  }
  const double snr = noise > 0 ? 10 * std::log10(signal / noise) : 99;
  if (snr < 20) {
    std::fprintf(stderr, "musicgen: %s: the codec's noise is too loud (%.1f dB under the music)\n", loop.name, snr);
    return false;
  }
  std::string path = dir + "/" + loop.name + ".wav";
  if (!Write(path, bytes)) {
    std::fprintf(stderr, "musicgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--list") {
    for (const Loop& l : Loops()) std::printf("%s\n", l.name);
    return 0;
  }
  bool adpcm = true;
  if (!args.empty() && args[0] == "--pcm") {
    adpcm = false;
    args.erase(args.begin());
  }
  if (args.empty()) {
    std::fprintf(stderr, "usage: musicgen [--pcm] OUT_DIR [Name...] | musicgen --list\n");
    return 2;
  }
  std::string dir = args[0];
  std::vector<std::string> wanted(args.begin() + 1, args.end());
  for (const std::string& w : wanted) {
    bool known = false;
    for (const Loop& l : Loops()) known = known || w == l.name;
    if (!known) {
      std::fprintf(stderr, "musicgen: unknown loop \"%s\" (musicgen --list shows the names)\n", w.c_str());
      return 2;
    }
  }
  for (const Loop& l : Loops()) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), l.name) == wanted.end()) continue;
    if (!Make(l, dir, adpcm)) return 1;
  }
  return 0;
}
