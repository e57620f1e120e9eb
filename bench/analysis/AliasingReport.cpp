// Prints how much aliasing the oscillators make on a high note: the energy of all
// partials that are not harmonics of the note, relative to the fundamental, for the
// classic saw and square (with a naive saw as the yardstick) and for every spectral
// family at three wavetable positions. Usage: kelvane_aliasing [note] [sampleRate]

#include "engine/Oscillators.h"
#include "engine/SpectralTable.h"
#include "engine/VoiceOscillators.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// 65536 points, a power of two as the radix-2 fft needs. At 48 kHz one bin is 48000 / 65536, about
// 0.73 Hz.
constexpr int fftSize = 1 << 16;

// In-place iterative radix-2 transform: it first reorders the input into bit-reversed index order,
// then merges butterflies of length 2, 4, … up to n. It assumes n is a power of two.
void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // j tracks the bit reverse of i: adding one to a reversed counter clears the high set bits
    // from the top and sets the first clear one. The i < j check swaps each pair only once.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        // w is the twiddle step for this length; wk walks it around the unit circle for the
        // butterflies in each group.
        const std::complex<double> w = std::polar (1.0, -2.0 * M_PI / (double) len);
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wk *= w)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

struct Aliasing
{
    double totalDb;   // all aliased energy / fundamental
    double largestDb; // strongest aliased bin / fundamental
};

// Blackman-Harris window; harmonics are the bins within 8 of k x f0 below Nyquist.
Aliasing measure (const std::vector<float>& x, double f0, double rate)
{
    std::vector<std::complex<double>> a (fftSize);
    for (int i = 0; i < fftSize; ++i)
    {
        const double t = 2.0 * M_PI * i / (fftSize - 1);
        const double w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        a[(size_t) i] = x[(size_t) i] * w;
    }
    fft (a);
    const double binHz = rate / fftSize;
    std::vector<bool> harmonic (fftSize / 2, false);
    // Every harmonic below Nyquist is marked along with ±8 bins around it. At the defaults (f0 ≈
    // 2637 Hz, 48 kHz), k runs from 1 to 9, since 9 × 2637 is below 24000 and 10 × 2637 is not.
    for (int k = 1; k * f0 < rate / 2; ++k)
    {
        const int centre = (int) std::lround (k * f0 / binHz);
        for (int b = centre - 8; b <= centre + 8; ++b)
            if (b >= 0 && b < fftSize / 2)
                harmonic[(size_t) b] = true;
    }
    const int fundamentalBin = (int) std::lround (f0 / binHz);
    double fundamental = 0.0, aliased = 0.0, largest = 0.0;
    // The fundamental's ±8 bins count only toward the reference power, so they never fall into the
    // aliased total.
    for (int b = 8; b < fftSize / 2; ++b) // skip DC
    {
        const double p = std::norm (a[(size_t) b]);
        if (std::abs (b - fundamentalBin) <= 8)
            fundamental += p;
        else if (! harmonic[(size_t) b])
        {
            aliased += p;
            largest = std::max (largest, p);
        }
    }
    // 1e-30 keeps log10 finite when no aliased bin has any power.
    return { 10.0 * std::log10 (aliased / fundamental + 1e-30), 10.0 * std::log10 (largest / fundamental + 1e-30) };
}

std::vector<float> render (double rate, double f0, const std::function<void (kv::OscillatorInputs&)>& setup)
{
    auto v = std::make_unique<kv::VoiceBank>();
    const int i = v->start (1, 69, 1.0f);
    // Writing the lane pitch as a fractional note number lets f0 fall between semitones. For
    // example, 2637.02 Hz gives 69 + 12·log2(5.993) ≈ 100.
    v->lanes().pitch[i] = (float) (69.0 + 12.0 * std::log2 (f0 / 440.0));
    kv::PitchInputs pitch;
    pitch.sampleRate = rate;
    kv::updateVoicePitch (*v, i, pitch);
    kv::OscillatorInputs in;
    in.sampleRate = rate;
    // Both family fields start on table 0, so the classic renders have a family set; the setup
    // callback can replace them.
    in.family = in.previousFamily = kv::SpectralTable::data (0);
    setup (in);
    // The noise state is passed to every sample call and carries over between them.
    uint32_t noise = 1;
    std::vector<float> out (fftSize);
    for (auto& s : out)
        s = kv::renderOscillators (*v, i, in, noise).source;
    return out;
}

void report (const char* name, const std::vector<float>& x, double f0, double rate)
{
    const auto a = measure (x, f0, rate);
    std::printf ("%-28s %10.1f dB %12.1f dB\n", name, a.totalDb, a.largestDb);
}
} // namespace

int main (int argc, char** argv)
{
    const int note = argc > 1 ? std::atoi (argv[1]) : 100;
    const double rate = argc > 2 ? std::atof (argv[2]) : 48000.0;
    // The frequency is capped at maxFrequencyRatio × rate. The default note 100 at 48 kHz gives
    // about 2637 Hz before the cap.
    const double f0 = std::min (440.0 * std::pow (2.0, (note - 69) / 12.0), kv::maxFrequencyRatio * rate);
    std::printf ("note %d (%.1f Hz) at %.0f Hz: aliased energy and largest aliased partial, re the fundamental\n",
                 note, f0, rate);
    std::printf ("%-28s %13s %15s\n", "source", "all aliasing", "largest");

    // A naive saw: the phase steps by f0 / rate and the output 2p − 1 runs over [−1, 1) with a
    // hard jump at each wrap. Its aliasing is the yardstick the other rows are read against.
    std::vector<float> naive (fftSize);
    double p = 0.0;
    for (auto& s : naive)
    {
        s = (float) (2.0 * p - 1.0);
        p = kv::osc::wrap (p + f0 / rate);
    }
    report ("naive saw (yardstick)", naive, f0, rate);

    const char* shapes[] { "classic saw (morph 0)", "classic square (morph 0.5)", "classic morph 0.75" };
    const float morphs[] { 0.0f, 0.5f, 0.75f };
    for (int i = 0; i < 3; ++i)
        report (shapes[i], render (rate, f0, [&] (kv::OscillatorInputs& in) { in.morph = morphs[i]; }), f0, rate);

    const char* families[] { "Original", "Digital", "Vocal", "Hollow" };
    for (int family = 0; family < kv::SpectralTable::families; ++family)
        for (float position : { 0.2f, 0.5f, 1.0f })
        {
            char name[64];
            std::snprintf (name, sizeof name, "spectral %s @ %.1f", families[family], position);
            report (name, render (rate, f0, [&] (kv::OscillatorInputs& in) {
                        in.bank = 1.0f;
                        in.position = position;
                        in.family = in.previousFamily = kv::SpectralTable::data (family);
                    }),
                    f0,
                    rate);
        }
    return 0;
}
