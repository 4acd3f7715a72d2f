// sfxgen: synthesises the game's sound effects into WAV files.
//
//   sfxgen OUT_DIR            writes every clip as OUT_DIR/<Name>.wav
//   sfxgen OUT_DIR Name...    writes only the named clips
//   sfxgen --list             prints the clip names
//
// The build runs it (cmake/generate/sounds.cmake) into <build>/generated/sounds.
// Output is 44.1 kHz mono 16-bit PCM and byte-identical on every run: noise
// comes from a fixed-seed generator per clip and nothing reads the clock.
//
// Mixing rules the clips follow, because the game overlaps them heavily
// (dozens of block hits per second, a shot every few frames):
//   - every clip is normalised to a peak of -2.5 dBFS; the game's mixer sums
//     in floating point and ends in a peak limiter, so stacks never clip,
//     and the callers' volumes set the balance;
//   - short attacks (1-3 ms) without clicks, exponential decays, and a short
//     fade to exact silence at the end;
//   - little energy above 8 kHz (one-pole low-passes on the noise), which is
//     what makes dense overlapping hits sound harsh.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
constexpr double kPeak = 0.749894;  // -2.5 dBFS

using Buffer = std::vector<double>;

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// One-pole low-pass; cutoff in Hz may change every sample.
class LowPass {
 public:
  double Run(double x, double cutoff) {
    double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
    _y += a * (x - _y);
    return _y;
  }

 private:
  double _y = 0;
};

// State-variable band-pass (Chamberlin), for resonant noise colours.
class BandPass {
 public:
  double Run(double x, double centre, double q) {
    double f = 2.0 * std::sin(kPi * std::min(centre, kRate / 6.0) / kRate);
    _low += f * _band;
    double high = x - _low - _band / q;
    _band += f * high;
    return _band;
  }

 private:
  double _low = 0, _band = 0;
};

// Phase accumulator for swept tones.
class Osc {
 public:
  double Sine(double freq) {
    double v = std::sin(_phase);
    Advance(freq);
    return v;
  }
  // A soft square: a few odd harmonics only, so sweeps do not alias.
  double Soft(double freq) {
    double v = std::sin(_phase) + std::sin(3 * _phase) / 3 * 0.6 + std::sin(5 * _phase) / 5 * 0.3;
    Advance(freq);
    return v;
  }

 private:
  void Advance(double freq) {
    _phase += 2.0 * kPi * freq / kRate;
    if (_phase > 2.0 * kPi) _phase -= 2.0 * kPi;
  }
  double _phase = 0;
};

// Attack ramp (smooth, click-free) times an exponential decay.
double Env(double t, double attack, double decay) {
  double a = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
  return a * std::exp(-t / decay);
}

// Envelope of short random grains (cube clicks, crackles): each trigger
// swells in over about a millisecond instead of jumping, which would click
// across the whole spectrum, then dies away.
class GrainEnv {
 public:
  void Trigger(double level) { _target = level; }
  double Run(double decayPerSample) {
    _value += (_target - _value) * 0.03;  // ~0.75 ms rise at 44.1 kHz
    _target *= decayPerSample;
    return _value;
  }

 private:
  double _target = 0, _value = 0;
};

// Exponential sweep from f0 to f1 over `time` seconds, then held.
double Sweep(double t, double f0, double f1, double time) {
  double x = std::min(t / time, 1.0);
  return f0 * std::pow(f1 / f0, x);
}

// Removes any DC offset, fades the tail to zero and normalises the peak.
void Finish(Buffer& b, double fadeSeconds = 0.006) {
  double mean = 0;
  for (double v : b) mean += v;
  mean /= static_cast<double>(b.size());
  for (double& v : b) v -= mean;
  int fade = std::min<int>(Samples(fadeSeconds), static_cast<int>(b.size()));
  for (int i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / fade;
  b.front() = 0;
  double peak = 0;
  for (double v : b) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (double& v : b) v *= kPeak / peak;
}

// --- the clips ---------------------------------------------------------------

// A round, soft "pop" for the guns: a sine falling an octave and a half, a
// little second harmonic for body, and a breath of filtered noise on the
// attack. The guns fire up to ten times a second, so it is short, sits in
// the middle of the range and ends before the next shot. Four takes that
// differ in pitch, body and breath (Ball, Ball2..Ball4): the sound provider
// plays them in turn, so a stream of shots never drones on one note.
struct BallTake {
  double pitch;   // x the first take's sweep
  double body;    // second harmonic
  double puffHz;  // colour of the breath
  double decay;
  uint32_t seed;
};
Buffer BallShot(const BallTake& k) {
  Buffer b(Samples(0.07));
  Osc osc;
  Noise noise(k.seed);
  LowPass lp, soft;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = Sweep(t, 760 * k.pitch, 250 * k.pitch, 0.05);
    double tone = osc.Sine(f);
    double body = tone + k.body * (tone * tone - 0.5);  // 2nd harmonic, centred
    double puff = lp.Run(noise.Next(), k.puffHz) * std::exp(-t / 0.005);
    b[i] = soft.Run(Env(t, 0.002, k.decay) * body + 0.3 * puff, 6000);
  }
  Finish(b);
  return b;
}
Buffer Ball() { return BallShot({1.0, 0.25, 3000, 0.017, 0xBA11}); }
Buffer Ball2() { return BallShot({0.84, 0.45, 2300, 0.019, 0xBA12}); }
Buffer Ball3() { return BallShot({1.12, 0.12, 3800, 0.015, 0xBA13}); }
Buffer Ball4() { return BallShot({0.94, 0.32, 2700, 0.021, 0xBA14}); }

// A dry "tock" on a block: a short band-passed knock around 1.6 kHz over a
// muted low thud. It is heard dozens of times a second at a quarter volume,
// so it is short, soft-edged and has no sizzle. Three takes (BallHit,
// BallHit2, BallHit3), a little apart in pitch, played in turn.
Buffer Knock(double pitch, uint32_t seed) {
  Buffer b(Samples(0.06));
  Osc thud;
  Noise noise(seed);
  BandPass bp;
  LowPass lp;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double knock = bp.Run(noise.Next(), Sweep(t, 2000 * pitch, 1300 * pitch, 0.04), 4.0) * Env(t, 0.001, 0.009);
    double low = thud.Sine(Sweep(t, 420 * pitch, 260 * pitch, 0.03)) * Env(t, 0.002, 0.016);
    b[i] = lp.Run(1.3 * knock + 0.8 * low, 7000);
  }
  Finish(b, 0.008);
  return b;
}
Buffer BallHit() { return Knock(1.0, 0x8177); }
Buffer BallHit2() { return Knock(0.89, 0x8178); }
Buffer BallHit3() { return Knock(1.12, 0x8179); }

// A block bursting into cubes: a low thump, a crunch of noise whose
// brightness closes quickly, and a scatter of small clicks (the cubes)
// thinning out over the tail.
Buffer Crash(double pitch, uint32_t seed) {
  Buffer b(Samples(0.30));
  Osc thump;
  Noise noise(seed);
  Noise grains(seed ^ 0xAFBF);
  LowPass crunchLp, crunchLp2, grainLp, finalLp;
  BandPass grainBp;
  GrainEnv grainEnv;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double boom = thump.Sine(Sweep(t, 150 * pitch, 55 * pitch, 0.12)) * Env(t, 0.002, 0.07);
    double cutoff = Sweep(t, 5000 * pitch, 500, 0.2);
    double crunch = crunchLp2.Run(crunchLp.Run(noise.Next(), cutoff), cutoff * 1.4) * Env(t, 0.001, 0.06) * 1.6;
    // Grain triggers: a chance per sample that falls with time.
    double chance = 0.004 * std::exp(-t / 0.09);
    if ((grains.Next() + 1.0) * 0.5 < chance) grainEnv.Trigger(0.6 + 0.4 * std::fabs(grains.Next()));
    double grain = grainBp.Run(grainLp.Run(grains.Next(), 6000), 2400 * pitch, 3.0) * grainEnv.Run(0.9975);
    b[i] = finalLp.Run(1.0 * boom + 0.9 * crunch + 0.9 * grain, 9000);
  }
  Finish(b, 0.02);
  return b;
}
// Two takes (BlockCrash, BlockCrash2), played in turn.
Buffer BlockCrash() { return Crash(1.0, 0xC4A5); }
Buffer BlockCrash2() { return Crash(0.86, 0xC4A6); }

// A bright but rounded "zap": a soft square sweeping down with a fast
// vibrato, its top end softened as it falls.
Buffer Laser() {
  Buffer b(Samples(0.11));
  Osc osc, wobble;
  LowPass lp;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = Sweep(t, 1700, 520, 0.09) * (1.0 + 0.03 * wobble.Sine(55));
    double v = osc.Soft(f);
    b[i] = lp.Run(v, Sweep(t, 8000, 2500, 0.1)) * Env(t, 0.002, 0.045);
  }
  Finish(b, 0.01);
  return b;
}

// The vehicle blowing up: a deep boom, a rumble of dark noise that slowly
// closes, and a falling tone for the "power down", with a few late crackles.
Buffer TankDie() {
  Buffer b(Samples(0.70));
  Osc boom, fall;
  Noise noise(0x7A4D);
  Noise crackle(0xD1E0);
  LowPass rumbleLp, rumbleLp2, crackleLp, crackleLp2, finalLp;
  GrainEnv crackleEnv;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double low = boom.Sine(Sweep(t, 110, 34, 0.35)) * Env(t, 0.003, 0.18);
    double cutoff = Sweep(t, 2400, 180, 0.6);
    double rumble = rumbleLp2.Run(rumbleLp.Run(noise.Next(), cutoff), cutoff * 1.5) * Env(t, 0.002, 0.22);
    double down = fall.Soft(Sweep(t, 420, 70, 0.55)) * Env(t, 0.01, 0.16) * 0.35;
    double chance = 0.0016 * std::exp(-t / 0.3);
    if ((crackle.Next() + 1.0) * 0.5 < chance) crackleEnv.Trigger(0.5 + 0.5 * std::fabs(crackle.Next()));
    double pop = crackleLp2.Run(crackleLp.Run(crackle.Next(), 3000), 3000) * crackleEnv.Run(0.997) * 1.5;
    b[i] = finalLp.Run(1.1 * low + 1.6 * rumble + down + 0.7 * pop, 6000);
  }
  Finish(b, 0.05);
  return b;
}

// A swinging bar setting off: a breathy whoosh of band-passed noise whose
// centre rises and falls with the swing, over a soft low hum of the bar's
// weight. Heard every few seconds per obstacle, positional, so it is soft.
Buffer Swing() {
  Buffer b(Samples(0.42));
  Noise noise(0x5A19);
  BandPass bp;
  LowPass lp;
  Osc hum;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = t / 0.42;
    double swell = std::sin(kPi * x);  // in and out with the swing
    double centre = 380 + 1400 * swell * swell;
    double air = bp.Run(noise.Next(), centre, 2.2) * swell * swell;
    double low = hum.Sine(Sweep(t, 90, 140, 0.2)) * Env(t, 0.02, 0.15) * 0.35;
    b[i] = lp.Run(1.4 * air + low, 5000);
  }
  Finish(b, 0.03);
  return b;
}

// A spinning blade starting a pass: a metallic whirr, two close soft tones
// beating against each other and rising, with a little grit of noise.
Buffer Blade() {
  Buffer b(Samples(0.38));
  Osc a, c, wobble;
  Noise noise(0xB1AD);
  BandPass grit;
  LowPass lp;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = Sweep(t, 260, 520, 0.3) * (1.0 + 0.04 * wobble.Sine(18));
    double tone = a.Soft(f) + 0.7 * c.Soft(f * 1.015);
    double rasp = grit.Run(noise.Next(), f * 4, 3.0) * 0.5;
    double env = Env(t, 0.03, 0.16);
    b[i] = lp.Run((tone + rasp) * env, 4500);
  }
  Finish(b, 0.04);
  return b;
}

// A note with a bell-like body: a sine plus a soft octave and fifth,
// struck (fast attack) and ringing down. The jingles are made of these.
double Bell(Osc& a, Osc& b, Osc& c, double t, double freq, double decay) {
  if (t < 0) {
    a.Sine(freq);
    b.Sine(freq * 2);
    c.Sine(freq * 3);
    return 0;
  }
  double v = a.Sine(freq) + 0.35 * b.Sine(freq * 2) + 0.12 * c.Sine(freq * 3);
  return v * Env(t, 0.004, decay);
}

// Gaining a power-up: a quick rising run of three bright notes (a major
// arpeggio) over a soft upward shimmer. Cheerful, short, clearly "got it".
Buffer PowerUp() {
  Buffer b(Samples(0.45));
  Osc n[9], shimmer;
  LowPass lp;
  const double notes[3] = {659.25, 830.61, 987.77};  // E5 G#5 B5
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (int k = 0; k < 3; ++k)
      v += Bell(n[3 * k], n[3 * k + 1], n[3 * k + 2], t - 0.06 * k, notes[k], 0.09 + 0.05 * k);
    double sh = shimmer.Sine(Sweep(t, 1200, 2600, 0.3)) * Env(t, 0.02, 0.08) * 0.25;
    b[i] = lp.Run(v + sh, 7000);
  }
  Finish(b, 0.03);
  return b;
}

// The boss arrives: two low, brassy alarm blasts (a soft square through a
// closing low-pass) a fourth apart, over a deep drum hit.
Buffer Boss() {
  Buffer b(Samples(1.0));
  Osc horn, horn2, drum;
  LowPass lp, lp2;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double blast = 0;
    for (int k = 0; k < 2; ++k) {
      double s = t - 0.42 * k;
      if (s < 0 || s > 0.4) continue;
      double env = (0.5 - 0.5 * std::cos(kPi * std::min(s / 0.03, 1.0))) * std::min(1.0, (0.4 - s) / 0.08);
      blast += env * (k == 0 ? 1.0 : 0.9);
    }
    double f = t < 0.42 ? 110.0 : 146.83;  // A2, then D3
    double tone = horn.Soft(f) + 0.5 * horn2.Soft(f * 1.005);
    double bright = 900 + 1500 * blast;
    double v = lp2.Run(lp.Run(tone, bright), bright * 1.5) * blast;
    double hit = drum.Sine(Sweep(t, 90, 40, 0.2)) * Env(t, 0.003, 0.14);
    b[i] = v + 1.2 * hit;
  }
  Finish(b, 0.05);
  return b;
}

// A stage won: a bright major fanfare, three quick notes and a held chord.
Buffer Win() {
  Buffer b(Samples(1.0));
  Osc n[18];
  LowPass lp;
  // C5 E5 G5, then C6 with E5 and G5 under it.
  const double notes[6] = {523.25, 659.25, 783.99, 1046.5, 659.25, 783.99};
  const double starts[6] = {0.0, 0.09, 0.18, 0.30, 0.30, 0.30};
  const double decays[6] = {0.08, 0.08, 0.1, 0.35, 0.3, 0.3};
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (int k = 0; k < 6; ++k)
      v += (k >= 4 ? 0.5 : 1.0) * Bell(n[3 * k], n[3 * k + 1], n[3 * k + 2], t - starts[k], notes[k], decays[k]);
    b[i] = lp.Run(v, 6500);
  }
  Finish(b, 0.1);
  return b;
}

// A run lost: three falling, muted notes, the last one bending down.
Buffer Lose() {
  Buffer b(Samples(1.0));
  Osc n[9];
  LowPass lp;
  const double notes[3] = {392.0, 329.63, 261.63};  // G4 E4 C4
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (int k = 0; k < 3; ++k) {
      double s = t - 0.2 * k;
      double f = notes[k] * (k == 2 && s > 0.1 ? std::pow(0.94, std::min((s - 0.1) / 0.4, 1.0)) : 1.0);
      v += Bell(n[3 * k], n[3 * k + 1], n[3 * k + 2], s, f, k == 2 ? 0.3 : 0.12);
    }
    b[i] = lp.Run(v, 2800);
  }
  Finish(b, 0.1);
  return b;
}

// A button press: a short, soft wooden "tick" with a little pitch drop.
Buffer Button() {
  Buffer b(Samples(0.05));
  Osc osc;
  Noise noise(0xB077);
  BandPass bp;
  LowPass lp;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double tone = osc.Sine(Sweep(t, 1100, 700, 0.03)) * Env(t, 0.001, 0.012);
    double click = bp.Run(noise.Next(), 2500, 3.0) * Env(t, 0.0008, 0.004);
    b[i] = lp.Run(tone + 0.6 * click, 7000);
  }
  Finish(b, 0.01);
  return b;
}

// A buy the bank cannot cover: a soft low "uh-uh", two short muted buzzes
// falling a tone, far from the coins' bright chime.
Buffer Denied() {
  Buffer b(Samples(0.26));
  Osc tone[2], sub[2];
  LowPass lp;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (int k = 0; k < 2; ++k) {
      double s = t - 0.13 * k;
      if (s < 0) continue;
      const double f = k == 0 ? 233.08 : 207.65;  // A#3, G#3
      v += (tone[k].Soft(f) * 0.5 + sub[k].Sine(f * 0.5)) * Env(s, 0.004, 0.06);
    }
    b[i] = lp.Run(v, 1400);
  }
  Finish(b, 0.02);
  return b;
}

// A coin: a bright two-note "ding-ding", the second a fourth above, each a
// sine with a soft third partial ringing down. Five takes on a pentatonic
// scale (Coin1..Coin5): coins coming in quick succession climb it, so a
// stream of them is a little tune instead of one beep repeated.
Buffer Coin(double freq) {
  Buffer b(Samples(0.24));
  Osc a1, a3, b1, b3;
  LowPass lp;
  const double second = freq * 4.0 / 3.0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double first = (a1.Sine(freq) + 0.18 * a3.Sine(freq * 3)) * Env(t, 0.0015, 0.05);
    double s = t - 0.055;
    double next = 0;
    if (s >= 0) next = (b1.Sine(second) + 0.18 * b3.Sine(second * 3)) * Env(s, 0.0015, 0.07);
    b[i] = lp.Run(0.8 * first + next, 7500);
  }
  Finish(b, 0.02);
  return b;
}
Buffer Coin1() { return Coin(783.99); }   // G5
Buffer Coin2() { return Coin(880.0); }    // A5
Buffer Coin3() { return Coin(1046.5); }   // C6
Buffer Coin4() { return Coin(1174.66); }  // D6
Buffer Coin5() { return Coin(1318.51); }  // E6

// A hit on the boss: a heavy metal "clank" (inharmonic partials of a thick
// plate ringing briefly) over a low knock, so the boss's armour sounds
// unlike the track's blocks. Two takes (BossHit, BossHit2).
Buffer Clank(double base, uint32_t seed) {
  Buffer b(Samples(0.13));
  Osc p[4], thud;
  Noise noise(seed);
  BandPass bp;
  LowPass lp;
  const double ratio[4] = {1.0, 2.76, 5.40, 8.93}, level[4] = {1.0, 0.7, 0.45, 0.25},
               decay[4] = {0.05, 0.035, 0.025, 0.015};
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double ring = 0;
    for (int k = 0; k < 4; ++k) ring += level[k] * p[k].Sine(base * ratio[k]) * Env(t, 0.001, decay[k]);
    double knock = thud.Sine(Sweep(t, 160, 90, 0.04)) * Env(t, 0.002, 0.03);
    double grit = bp.Run(noise.Next(), 1300, 2.0) * Env(t, 0.0008, 0.008);
    b[i] = lp.Run(0.8 * ring + knock + 0.8 * grit, 7000);
  }
  Finish(b, 0.02);
  return b;
}
Buffer BossHit() { return Clank(300, 0xB055); }
Buffer BossHit2() { return Clank(262, 0xB056); }

// The boss firing: a low "thoomp" dropping away under a descending, rounded
// zap. Darker and heavier than the vehicle's guns, so a shot coming in is
// heard as the boss's.
Buffer BossShot() {
  Buffer b(Samples(0.24));
  Osc low, zap;
  Noise noise(0xF1BE);
  LowPass lp, puffLp;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double thoomp = low.Sine(Sweep(t, 240, 60, 0.12)) * Env(t, 0.002, 0.07);
    double z = zap.Soft(Sweep(t, 950, 260, 0.18)) * Env(t, 0.004, 0.06);
    double puff = puffLp.Run(noise.Next(), 1800) * Env(t, 0.001, 0.02);
    b[i] = 1.2 * thoomp + lp.Run(z, Sweep(t, 4000, 900, 0.15)) * 0.55 + 0.5 * puff;
  }
  Finish(b, 0.03);
  return b;
}

// A boss gun charging: two close tones rising an octave and a half with a
// quickening tremolo, swelling towards the shot. Played at the start of the
// tell, so the ear knows a shot is coming before the eye finds the gun.
Buffer BossTell() {
  Buffer b(Samples(0.55));
  Osc a, c, trem;
  LowPass lp;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = t / 0.55;
    double f = Sweep(t, 260, 780, 0.5);
    double tone = a.Sine(f) + 0.6 * c.Soft(f * 1.01);
    double wobble = 0.65 + 0.35 * trem.Sine(8 + 18 * x);
    double swell = (0.5 - 0.5 * std::cos(kPi * std::min(x / 0.85, 1.0))) * std::min(1.0, (1.0 - x) / 0.06);
    b[i] = lp.Run(tone * wobble * swell, 5000);
  }
  Finish(b, 0.02);
  return b;
}

// The boss breaking up: a long, deep boom with a heavy rumble and crunches
// of falling armour, bigger than the vehicle's own end.
Buffer BossDown() {
  Buffer b(Samples(1.3));
  Osc boom, fall;
  Noise noise(0xD0E1);
  Noise crunch(0xD0E2);
  LowPass rumbleLp, rumbleLp2, crunchLp, finalLp;
  GrainEnv crunchEnv;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double low = boom.Sine(Sweep(t, 95, 30, 0.5)) * Env(t, 0.004, 0.35);
    double cutoff = Sweep(t, 3000, 150, 1.1);
    double rumble = rumbleLp2.Run(rumbleLp.Run(noise.Next(), cutoff), cutoff * 1.5) * Env(t, 0.003, 0.4);
    double down = fall.Soft(Sweep(t, 300, 45, 0.9)) * Env(t, 0.02, 0.3) * 0.3;
    double chance = 0.0012 * std::exp(-t / 0.5);
    if ((crunch.Next() + 1.0) * 0.5 < chance) crunchEnv.Trigger(0.6 + 0.4 * std::fabs(crunch.Next()));
    double bits = crunchLp.Run(crunch.Next(), 2500) * crunchEnv.Run(0.9985) * 1.4;
    b[i] = finalLp.Run(1.2 * low + 1.6 * rumble + down + 0.8 * bits, 5500);
  }
  Finish(b, 0.1);
  return b;
}

// A thorn landing on the track: a heavy thud with a short metallic ring of
// its spikes.
Buffer ThornLand() {
  Buffer b(Samples(0.3));
  Osc thud, ring1, ring2;
  Noise noise(0x7403);
  LowPass lp, dust;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double low = thud.Sine(Sweep(t, 130, 50, 0.08)) * Env(t, 0.002, 0.06);
    double ring = (ring1.Sine(620) + 0.6 * ring2.Sine(1710)) * Env(t, 0.002, 0.07) * 0.35;
    double grit = dust.Run(noise.Next(), 1500) * Env(t, 0.001, 0.04);
    b[i] = lp.Run(1.3 * low + ring + 0.8 * grit, 6500);
  }
  Finish(b, 0.03);
  return b;
}

struct Clip {
  const char* name;
  std::function<Buffer()> make;
};

const std::vector<Clip>& Clips() {
  static const std::vector<Clip> clips = {
      {"Ball", Ball},
      {"Ball2", Ball2},
      {"Ball3", Ball3},
      {"Ball4", Ball4},
      {"BallHit", BallHit},
      {"BallHit2", BallHit2},
      {"BallHit3", BallHit3},
      {"BlockCrash", BlockCrash},
      {"BlockCrash2", BlockCrash2},
      {"Laser", Laser},
      {"TankDie", TankDie},
      {"Swing", Swing},
      {"Blade", Blade},
      {"PowerUp", PowerUp},
      {"Boss", Boss},
      {"Win", Win},
      {"Lose", Lose},
      {"Button", Button},
      {"Coin1", Coin1},
      {"Coin2", Coin2},
      {"Coin3", Coin3},
      {"Coin4", Coin4},
      {"Coin5", Coin5},
      {"BossHit", BossHit},
      {"BossHit2", BossHit2},
      {"BossShot", BossShot},
      {"BossTell", BossTell},
      {"BossDown", BossDown},
      {"ThornLand", ThornLand},
      {"Denied", Denied},
  };
  return clips;
}

std::vector<uint8_t> EncodeWav(const Buffer& b) {
  std::vector<uint8_t> out;
  uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (double v : b) {
    long s = std::lround(std::max(-1.0, std::min(1.0, v)) * 32767.0);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  return out;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Write beside the target, then rename: a build stopped half-way never
  // leaves a truncated clip that looks up to date.
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Clip& c : Clips()) std::printf("%s\n", c.name);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: sfxgen OUT_DIR [Name...] | sfxgen --list\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<std::string> wanted(argv + 2, argv + argc);
  for (const std::string& w : wanted) {
    bool known = false;
    for (const Clip& c : Clips()) known = known || w == c.name;
    if (!known) {
      std::fprintf(stderr, "sfxgen: unknown clip \"%s\" (sfxgen --list shows the names)\n", w.c_str());
      return 2;
    }
  }
  for (const Clip& c : Clips()) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
    std::string path = dir + "/" + c.name + ".wav";
    if (!Write(path, EncodeWav(c.make()))) {
      std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
