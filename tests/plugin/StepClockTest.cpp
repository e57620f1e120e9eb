// Arpeggiator steps through the whole processor, against a scripted host play head:
// every step must start on the sample where the host grid crosses its boundary, for
// any block size, tempo, loop, pre-roll, stop and tempo change.
//
// A voice start is read from the engine between blocks: a new voice is recognised by
// its start order, and its start sample is the block end minus the samples it has
// rendered (`controlCounter` counts them). Release is long so no voice ends early.

#include "ProcessorFixture.h"
#include "engine/StepClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

struct ScriptedPlayHead : juce::AudioPlayHead
{
    double bpm = 145.0;
    double ppq = 0.0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

struct Start
{
    int64_t sample;
    int note;
};

// One block of the script: its length and what the host reports at its start.
struct HostBlock
{
    int length;
    double bpm;
    double ppq;
    bool playing;
};

class ArpRig
{
public:
    explicit ArpRig (int arpRate)
    {
        set ("arp", 1.0f);
        set ("arpRate", (float) arpRate);
        set ("arpGate", 0.5f);
        set ("attack", 0.001f);
        set ("sustain", 1.0f);
        set ("release", 6.0f);
        processor.setPlayConfigDetails (0, 2, rate, 4096);
        processor.prepareToPlay (rate, 4096);
        processor.setPlayHead (&head);
    }

    ~ArpRig() { processor.setPlayHead (nullptr); }

    void set (const char* id, float value) { testing_support::setParameter (processor, id, value); }

    void run (const HostBlock& b, const std::vector<int>& keysAtStart = {})
    {
        head.bpm = b.bpm;
        head.ppq = b.ppq;
        head.playing = b.playing;
        juce::MidiBuffer midi;
        for (int key : keysAtStart)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> buffer (2, b.length);
        buffer.clear();
        processor.processBlock (buffer, midi);

        std::vector<std::pair<uint64_t, Start>> fresh;
        for (const auto& v : processor.getEngine().voiceBank().voices())
            if (v.sounding() && v.startOrder > seenOrder)
                fresh.push_back ({ v.startOrder, { rendered + b.length - v.controlCounter, v.note } });
        std::sort (fresh.begin(), fresh.end(), [] (auto& x, auto& y) { return x.first < y.first; });
        for (auto& f : fresh)
        {
            starts.push_back (f.second);
            seenOrder = f.first;
        }
        rendered += b.length;
    }

    KelvaneProcessor processor;
    ScriptedPlayHead head;
    std::vector<Start> starts;
    int64_t rendered = 0;
    uint64_t seenOrder = 0;
};

// Where the steps fall as the host sees its grid: a step starts at the first sample
// whose position lies in a new step, or at the first sample after the host jumped by
// more than 0.1 quarter note. A stopped host leaves the position running on.
std::vector<int64_t> expectedStarts (const std::vector<HostBlock>& script, double stepLength)
{
    std::vector<int64_t> result;
    long double position = 0.0L;
    int64_t last = std::numeric_limits<int64_t>::min();
    int64_t sample = 0;
    for (const auto& b : script)
    {
        if (b.playing)
        {
            if (std::abs (position - (long double) b.ppq) > 0.1L)
                last = std::numeric_limits<int64_t>::min();
            position = b.ppq;
        }
        const long double perSample = (long double) b.bpm / (60.0L * rate);
        for (int j = 0; j < b.length; ++j, ++sample)
        {
            // A boundary within rounding of a sample counts as reached on that sample.
            const auto step = (int64_t) std::floor (position / stepLength + 1.0e-9L);
            if (step != last)
                result.push_back (sample);
            last = step;
            position += perSample;
        }
    }
    return result;
}

// Plays a script with a single key held from the first sample.
void expectStepsOnGrid (int arpRate, const std::vector<HostBlock>& script)
{
    ArpRig rig (arpRate);
    for (size_t i = 0; i < script.size(); ++i)
        rig.run (script[i], i == 0 ? std::vector<int> { 60 } : std::vector<int> {});

    const auto expected = expectedStarts (script, kv::stepLength (arpRate));
    std::vector<int64_t> got;
    for (auto& s : rig.starts)
        got.push_back (s.sample);
    ASSERT_GT (expected.size(), 4u);
    EXPECT_EQ (got, expected);
}

// Block lengths for a render of `total` samples: fixed, or varying from a fixed seed.
std::vector<int> blockLengths (int fixed, int64_t total)
{
    std::vector<int> lengths;
    uint32_t seed = 12345u;
    for (int64_t done = 0; done < total;)
    {
        int length = fixed;
        if (fixed == 0)
        {
            seed = seed * 1664525u + 1013904223u;
            const int choices[] = { 1, 7, 64, 100, 512, 999, 2048, 4096 };
            length = choices[(seed >> 16) % 8];
        }
        length = (int) std::min<int64_t> (length, total - done);
        lengths.push_back (length);
        done += length;
    }
    return lengths;
}

// A host playing from position `startPpq` at a constant tempo, position from samples.
std::vector<HostBlock> steadyHost (const std::vector<int>& lengths, double bpm, double startPpq)
{
    std::vector<HostBlock> script;
    int64_t at = 0;
    for (int length : lengths)
    {
        script.push_back ({ length, bpm, startPpq + (double) at * bpm / (60.0 * rate), true });
        at += length;
    }
    return script;
}
} // namespace

TEST (StepClockThroughProcessor, StepsStartOnTheExactGridSampleForEveryBlockSizeAndTempo)
{
    struct Case
    {
        double bpm;
        int arpRate;
    };
    const Case cases[] = { { 20, 3 }, { 90, 2 }, { 120, 1 }, { 145, 2 }, { 233, 0 }, { 400, 3 } };
    for (const auto& c : cases)
        for (int block : { 1, 64, 512, 4096, 0 })
        {
            SCOPED_TRACE (testing::Message() << "bpm " << c.bpm << " rate " << c.arpRate << " block " << block);
            const double seconds = std::min (3.0, 24.0 * kv::stepLength (c.arpRate) * 60.0 / c.bpm);
            expectStepsOnGrid (c.arpRate, steadyHost (blockLengths (block, (int64_t) (seconds * rate)), c.bpm, 0.0));
        }
}

TEST (StepClockThroughProcessor, GridStepsLandOnExactSamplesWhereTheGridMeetsThem)
{
    // 120 BPM at 48 kHz: every 1/16 step is exactly 6000 samples; rounding must not
    // push any of them one sample late.
    ArpRig rig (1);
    for (const auto& b : steadyHost (blockLengths (0, 96000), 120.0, 0.0))
        rig.run (b, rig.rendered == 0 ? std::vector<int> { 60 } : std::vector<int> {});
    ASSERT_EQ (rig.starts.size(), 16u);
    for (size_t k = 0; k < rig.starts.size(); ++k)
        EXPECT_EQ (rig.starts[k].sample, (int64_t) k * 6000);
}

TEST (StepClockThroughProcessor, FollowsLoopsPreRollStopsAndTempoChanges)
{
    struct Scenario
    {
        const char* name;
        std::vector<HostBlock> script;
    };

    // Loop: plays 0..4.3 quarter notes, then jumps back to 1.1 (mid-step).
    std::vector<HostBlock> loop;
    {
        double ppq = 0.0;
        for (int i = 0; i < 60; ++i)
        {
            if (ppq > 4.3)
                ppq = 1.1;
            loop.push_back ({ 777, 145.0, ppq, true });
            ppq += 777.0 * 145.0 / (60.0 * rate);
        }
    }

    // Pre-roll: starts two quarter notes before zero.
    const auto preRoll = steadyHost (blockLengths (0, 150000), 138.0, -2.0);

    // Stopped for a second (the clock free-runs at the host tempo), then plays from 0.
    std::vector<HostBlock> stopThenPlay;
    for (int i = 0; i < 94; ++i)
        stopThenPlay.push_back ({ 512, 150.0, 0.0, false });
    for (const auto& b : steadyHost (blockLengths (333, 80000), 150.0, 0.0))
        stopThenPlay.push_back (b);

    // Tempo changing between blocks; the host integrates its position with each tempo.
    std::vector<HostBlock> tempoRamp;
    {
        double ppq = 0.0;
        for (int i = 0; i < 120; ++i)
        {
            const double bpm = 90.0 + 2.5 * i;
            const int length = 300 + (i * 97) % 1500;
            tempoRamp.push_back ({ length, bpm, ppq, true });
            ppq += length * bpm / (60.0 * rate);
        }
    }

    // Playing, then stopped mid-bar (free-runs at the host tempo), then started again
    // exactly where the free-running clock is: no retrigger, the grid carries on.
    std::vector<HostBlock> pauseInPlace;
    {
        double ppq = 0.0;
        for (int i = 0; i < 90; ++i)
        {
            const bool playing = i < 30 || i >= 60;
            pauseInPlace.push_back ({ 640, 160.0, playing ? ppq : 1.0, playing });
            ppq += 640.0 * 160.0 / (60.0 * rate);
        }
    }

    // A jump back of 0.15 quarter note that stays inside the same 1/16 step.
    std::vector<HostBlock> jumpInsideStep;
    {
        double ppq = 0.0;
        for (int i = 0; i < 80; ++i)
        {
            if (i == 40)
                ppq -= 0.15;
            jumpInsideStep.push_back ({ 600, 145.0, ppq, true });
            ppq += 600.0 * 145.0 / (60.0 * rate);
        }
    }

    const Scenario scenarios[] = {
        { "loop back", loop },
        { "jump inside a step", jumpInsideStep },
        { "pre-roll", preRoll },
        { "stopped host", stopThenPlay },
        { "tempo changes", tempoRamp },
        { "pause in place", pauseInPlace },
    };
    for (const auto& s : scenarios)
        for (int arpRate : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << s.name << " rate " << arpRate);
            expectStepsOnGrid (arpRate, s.script);
        }
}

TEST (StepClockThroughProcessor, PreRollWalksNegativeStepsOnTheSameCycle)
{
    // Three keys, Up, 1/16: step k plays key ((k mod 3) + 3) mod 3, also below zero.
    ArpRig rig (1);
    const auto script = steadyHost (blockLengths (256, 60000), 145.0, -3.0);
    for (size_t i = 0; i < script.size(); ++i)
        rig.run (script[i], i == 0 ? std::vector<int> { 64, 60, 67 } : std::vector<int> {});

    const int chord[] = { 60, 64, 67 };
    ASSERT_GT (rig.starts.size(), 12u);
    for (size_t k = 0; k < rig.starts.size(); ++k)
    {
        const int64_t step = (int64_t) k - 12; // -3 quarter notes = step -12
        EXPECT_EQ (rig.starts[k].note, chord[((step % 3) + 3) % 3]) << "step " << step;
    }
}
