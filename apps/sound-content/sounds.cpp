#include "sounds.h"
#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

Buffer silence(double seconds, int channels = 1) {
    Buffer b;
    b.channels = channels;
    b.samples.assign(static_cast<size_t>(seconds * kRate) * static_cast<size_t>(channels), 0.0f);
    return b;
}

double t(size_t i) { return static_cast<double>(i) / kRate; }
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// One-pole low-pass with a cutoff that may change per sample.
struct LowPass {
    float y = 0;
    float step(float x, double cutoffHz) {
        float a = static_cast<float>(1.0 - std::exp(-2.0 * M_PI * cutoffHz / kRate));
        y += a * (x - y);
        return y;
    }
};

// A pitch glide from f0 to f1 with exponential approach; returns the phase step.
struct Glide {
    double phase = 0;
    float next(double f) {
        phase += f / kRate;
        return sine(phase);
    }
};

// Gate passed: a round pop that drops in pitch.
Buffer pop() {
    Buffer b = silence(0.2);
    Glide g;
    Noise n(11);
    LowPass lp;
    for (size_t i = 0; i < b.frames(); ++i) {
        double s = t(i);
        double f = 320.0 + 700.0 * std::exp(-s / 0.025);
        float body = g.next(f) * envelope(s, 0.002, 0.16);
        float click = lp.step(n.next(), 3000) * decay(s, 0.015);
        b.samples[i] = body + 0.6f * click;
    }
    normalize(b, 0.8f);
    fadeEdges(b, 0.002);
    return b;
}

// Gate crashed: a low thud under a wet squelch.
Buffer splat() {
    Buffer b = silence(0.55);
    Glide thud;
    Noise n(23);
    LowPass lp, lp2;
    for (size_t i = 0; i < b.frames(); ++i) {
        double s = t(i);
        float low = thud.next(45.0 + 70.0 * std::exp(-s / 0.05)) * envelope(s, 0.003, 0.35);
        // The squelch: noise through a low-pass whose cutoff wobbles down.
        double cutoff = 400.0 + 1800.0 * std::exp(-s / 0.12) * (0.6 + 0.4 * std::sin(2 * M_PI * 18.0 * s));
        float wet = lp2.step(lp.step(n.next(), cutoff), cutoff) * envelope(s, 0.01, 0.45);
        b.samples[i] = low + 2.2f * wet;
    }
    normalize(b, 0.9f);
    fadeEdges(b, 0.003);
    return b;
}

// Shape change: a soft, short tick (its pitch climbs in the sound record).
Buffer tick() {
    Buffer b = silence(0.07);
    Glide g;
    for (size_t i = 0; i < b.frames(); ++i) {
        double s = t(i);
        b.samples[i] = (g.next(660.0 + 80.0 * std::exp(-s / 0.01)) + 0.3f * triangle(s * 1320.0)) * envelope(s, 0.002, 0.05);
    }
    normalize(b, 0.45f);
    fadeEdges(b, 0.002);
    return b;
}

// Start tap: noise through a band that sweeps up and back.
Buffer whoosh() {
    Buffer b = silence(0.7);
    Noise n(37);
    LowPass lo1, lo2, hi;
    for (size_t i = 0; i < b.frames(); ++i) {
        double s = t(i);
        double x = s / 0.7;
        double centre = 300.0 + 2500.0 * std::sin(M_PI * std::pow(x, 0.7));
        float v = n.next();
        float low = lo2.step(lo1.step(v, centre * 1.5), centre * 1.5);
        float band = low - hi.step(low, centre * 0.5);
        float env = static_cast<float>(std::sin(M_PI * x) * std::sin(M_PI * x));
        b.samples[i] = band * env;
    }
    normalize(b, 0.7f);
    fadeEdges(b, 0.01);
    return b;
}

// A bell-like note: a few inharmonic partials with their own decays.
void bell(Buffer& b, double at, int midi, float gain, double t60) {
    const double partials[] = {1.0, 2.0, 2.76, 4.07};
    const float weights[] = {1.0f, 0.45f, 0.25f, 0.12f};
    double f = noteHz(midi);
    size_t start = static_cast<size_t>(at * kRate);
    size_t len = static_cast<size_t>(t60 * kRate);
    if (b.samples.size() < start + len) b.samples.resize(start + len, 0.0f);
    for (size_t i = 0; i < len; ++i) {
        double s = t(i);
        float v = 0;
        for (int k = 0; k < 4; ++k) v += weights[k] * sine(f * partials[k] * s) * envelope(s, 0.003, t60 / (1.0 + k));
        b.samples[start + i] += gain * v;
    }
}

// Lose: a wobbly tone sliding down.
Buffer wobble() {
    Buffer b = silence(1.1);
    double phase = 0;
    LowPass lp;
    for (size_t i = 0; i < b.frames(); ++i) {
        double s = t(i);
        double f = noteHz(67) * std::pow(2.0, -7.0 / 12.0 * std::min(1.0, s / 0.9)) * (1.0 + 0.03 * std::sin(2 * M_PI * 6.0 * s));
        phase += f / kRate;
        b.samples[i] = lp.step(triangle(phase) + 0.3f * softSquare(phase), 1800) * envelope(s, 0.02, 1.4);
    }
    normalize(b, 0.7f);
    fadeEdges(b, 0.02);
    return b;
}

// Button tap: tiny, so a WAV.
Buffer click() {
    Buffer b = silence(0.035);
    Noise n(5);
    LowPass lp;
    for (size_t i = 0; i < b.frames(); ++i) {
        double s = t(i);
        b.samples[i] = (0.7f * sine(1800.0 * s) + 0.5f * lp.step(n.next(), 5000)) * decay(s, 0.02);
    }
    normalize(b, 0.6f);
    fadeEdges(b, 0.001);
    return b;
}

// A coin paid: two quick bright bells, the second higher ("ka-ching"), over a metallic shimmer.
Buffer coinBuy() {
    Buffer b = silence(0.7);
    bell(b, 0.0, 88, 0.6f, 0.35);
    bell(b, 0.075, 95, 0.9f, 0.55);
    Noise n(41);
    LowPass lp;
    for (size_t i = 0; i < static_cast<size_t>(0.25 * kRate); ++i) {
        float v = n.next();
        b.samples[i] += 0.12f * (v - lp.step(v, 7000)) * decay(t(i), 0.2);
    }
    b.samples.resize(static_cast<size_t>(0.7 * kRate));
    normalize(b, 0.7f);
    fadeEdges(b, 0.005);
    return b;
}

// A purchase refused: two short low bloops, the second lower.
Buffer refuse() {
    Buffer b = silence(0.42);
    LowPass lp;
    for (int k = 0; k < 2; ++k) {
        const size_t start = static_cast<size_t>(k * 0.16 * kRate);
        double phase = 0;
        for (size_t i = 0; i < static_cast<size_t>(0.15 * kRate) && start + i < b.frames(); ++i) {
            double s = t(i);
            phase += noteHz(k == 0 ? 52 : 48) / kRate;
            b.samples[start + i] += (0.7f * softSquare(phase) + 0.5f * sine(phase)) * envelope(s, 0.006, 0.3) *
                                    (s > 0.12 ? decay(s - 0.12, 0.03) : 1.0f);
        }
    }
    for (float& v : b.samples) v = lp.step(v, 1400);
    normalize(b, 0.6f);
    fadeEdges(b, 0.004);
    return b;
}

// The win's stinger: a drum pickup into a bright major chord with a cymbal, the
// melody leaping up an octave, in the race music's key (it resolves its G to C).
Buffer winStinger() {
    const double beat = 60.0 / 132;
    Buffer b = silence(2.2);
    Noise n(97);
    auto tone = [&](double at, double seconds, int midi, float gain, double t60) {
        const size_t start = static_cast<size_t>(at * kRate);
        double phase = 0, vib = 0;
        LowPass lp;
        for (size_t i = 0; start + i < b.frames() && i < static_cast<size_t>((seconds + 0.3) * kRate); ++i) {
            double s = t(i);
            vib += 5.5 / kRate;
            phase += noteHz(midi) * (1.0 + 0.004 * std::sin(2 * M_PI * vib) * std::min(1.0, s / 0.3)) / kRate;
            float release = s > seconds ? decay(s - seconds, 0.25) : 1.0f;
            // A brassy tone: a rounded square whose filter opens as it is blown.
            float v = lp.step(softSquare(phase) + 0.4f * triangle(2 * phase), 900 + 3200 * std::min(1.0, s / 0.06));
            b.samples[start + i] += gain * v * envelope(s, 0.012, t60) * release;
        }
    };
    auto drum = [&](double at, float gain) {
        const size_t start = static_cast<size_t>(at * kRate);
        double phase = 0;
        LowPass lp;
        for (size_t i = 0; i < static_cast<size_t>(0.3 * kRate); ++i) {
            double s = t(i);
            phase += (60.0 + 140.0 * std::exp(-s / 0.025)) / kRate;
            b.samples[start + i] += gain * (sine(phase) * envelope(s, 0.002, 0.25) + 0.35f * lp.step(n.next(), 2500) * decay(s, 0.05));
        }
    };
    // Pickup: G, B, D in sixteenths with snare-like taps.
    const int pickup[3] = {67, 71, 74};
    for (int k = 0; k < 3; ++k) {
        tone(k * beat / 4, beat / 4 * 0.8, pickup[k], 0.28f, 0.6);
        drum(k * beat / 4, 0.35f);
    }
    // Downbeat: C major, the top note leaping to the octave.
    const double hit = 3 * beat / 4;
    drum(hit, 0.9f);
    const int chord[4] = {48, 60, 64, 67};
    for (int m : chord) tone(hit, 1.1, m, m == 48 ? 0.3f : 0.2f, 2.5);
    tone(hit, beat / 2, 72, 0.3f, 2.0);
    tone(hit + beat / 2, 1.0, 84, 0.3f, 2.0);
    bell(b, hit + beat / 2, 96, 0.15f, 1.2);
    // Crash cymbal on the downbeat.
    LowPass hp;
    const size_t at = static_cast<size_t>(hit * kRate);
    for (size_t i = 0; at + i < b.frames(); ++i) {
        float v = n.next();
        b.samples[at + i] += 0.22f * (v - hp.step(v, 5000)) * envelope(t(i), 0.002, 1.4);
    }
    normalize(b, 0.85f);
    fadeEdges(b, 0.03);
    return b;
}

// A loop of `beats` beats: whatever rings past the end wraps round to the start,
// so the loop joins without a gap or a click.
struct Loop {
    Buffer b;
    size_t length;
    double beat;
    Loop(double bpm, int beats) : beat(60.0 / bpm) {
        length = static_cast<size_t>(std::lround(beats * beat * kRate));
        b = silence(static_cast<double>(length) / kRate + 2.0);
    }
    size_t at(double beats) const { return static_cast<size_t>(std::lround(beats * beat * kRate)); }
    Buffer finish(float peak) {
        Buffer out = silence(0.0);
        out.samples.assign(b.samples.begin(), b.samples.begin() + static_cast<std::ptrdiff_t>(length));
        for (size_t i = length; i < b.samples.size(); ++i) out.samples[(i - length) % length] += b.samples[i];
        // A soft saturation rounds off the drum hits, so the loop is dense
        // enough to sit at a phone game's loudness under the same peak.
        normalize(out, 1.0f);
        const float drive = 3.0f;
        for (float& v : out.samples) v = std::tanh(drive * v) / std::tanh(drive);
        normalize(out, peak);
        return out;
    }
};

void note(Loop& l, double beatAt, double beats, int midi, float gain, float (*wave)(double), double t60) {
    size_t start = l.at(beatAt);
    size_t len = l.at(beats) + static_cast<size_t>(0.05 * kRate);
    double f = noteHz(midi);
    for (size_t i = 0; i < len && start + i < l.b.samples.size(); ++i) {
        double s = t(i);
        float release = i > l.at(beats) ? decay(t(i - l.at(beats)), 0.05) : 1.0f;
        l.b.samples[start + i] += gain * wave(f * s) * envelope(s, 0.01, t60) * release;
    }
}

void kick(Loop& l, double beatAt, float gain) {
    size_t start = l.at(beatAt);
    double phase = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.25 * kRate); ++i) {
        double s = t(i);
        phase += (50.0 + 110.0 * std::exp(-s / 0.03)) / kRate;
        l.b.samples[start + i] += gain * sine(phase) * envelope(s, 0.002, 0.22);
    }
}

void hat(Loop& l, double beatAt, float gain, Noise& n) {
    size_t start = l.at(beatAt);
    LowPass lp;
    for (size_t i = 0; i < static_cast<size_t>(0.06 * kRate); ++i) {
        float v = n.next();
        l.b.samples[start + i] += gain * (v - lp.step(v, 6000)) * decay(t(i), 0.05);
    }
}

// Menu: a calm loop of soft chords and a slow arpeggio, 96 bpm, 16 beats.
Buffer menuLoop() {
    Loop l(96, 16);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};  // C Am F G
    for (int bar = 0; bar < 4; ++bar) {
        for (int k = 0; k < 3; ++k) note(l, bar * 4.0, 4.0, chords[bar][k], 0.18f, triangle, 6.0);
        note(l, bar * 4.0, 4.0, chords[bar][0] - 24, 0.35f, sine, 5.0);
        for (int s = 0; s < 8; ++s) note(l, bar * 4.0 + s * 0.5, 0.5, chords[bar][s % 3] + 12, 0.12f, sine, 0.6);
    }
    return l.finish(0.6f);
}

// Race: a bouncy loop with kick, hats, a bass and a lead, 132 bpm, 16 beats.
Buffer raceLoop() {
    Loop l(132, 16);
    Noise n(71);
    const int roots[4] = {57, 53, 60, 55};  // Am F C G
    const int lead[16] = {69, 72, 76, 72, 65, 69, 72, 69, 72, 76, 79, 76, 67, 71, 74, 79};
    for (int bar = 0; bar < 4; ++bar) {
        for (int b = 0; b < 4; ++b) {
            double at = bar * 4.0 + b;
            kick(l, at, 0.7f);
            hat(l, at + 0.5, 0.25f, n);
            note(l, at, 0.45, roots[bar] - 24, 0.35f, softSquare, 0.5);
            note(l, at + 0.5, 0.45, roots[bar] - 12, 0.25f, softSquare, 0.4);
            note(l, at, 0.5, lead[bar * 4 + b], 0.16f, triangle, 0.5);
        }
    }
    return l.finish(0.8f);
}

} // namespace

std::vector<SoundSpec> allSounds() {
    return {
        {"sounds/gate_pass.ogg", "pop: a gate passed", pop},
        {"sounds/gate_crash.ogg", "thud and squelch: a gate crashed", splat},
        {"sounds/shape_tick.wav", "soft tick: the shape changed", tick},
        {"sounds/start_whoosh.ogg", "whoosh: the race starts", whoosh},
        {"sounds/lose_wobble.ogg", "falling wobble: level lost", wobble},
        {"sounds/button_click.wav", "click: a button tapped", click},
        {"sounds/skin_buy.ogg", "ka-ching: a skin bought", coinBuy},
        {"sounds/skin_refuse.ogg", "two low bloops: not enough coins", refuse},
        {"sounds/win_stinger.ogg", "fanfare stinger: level won", winStinger},
        {"Audio/menu_loop.ogg", "music: menu loop, 96 bpm, 16 beats", menuLoop},
        {"Audio/race_loop.ogg", "music: race loop, 132 bpm, 16 beats", raceLoop},
    };
}

} // namespace soundgen
