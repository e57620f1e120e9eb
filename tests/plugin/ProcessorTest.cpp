/*
 * Drives a KelvaneProcessor through processBlock and checks what reaches its engine and output:
 * parameter layout and texts, bus layouts, where in a block MIDI events land, pitch wheel,
 * sustain, the output peak, program changes with their notifications and deferred reset, and the
 * on-screen keyboard. Most tests use a processor prepared at 48 kHz with 512-sample blocks and one
 * reusable Block.
 */
#include "ProcessorFixture.h"

using namespace testing_support;

namespace
{
// Stereo, 512 samples, the block size PreparedProcessor prepares for.
struct Block
{
    juce::AudioBuffer<float> audio { 2, 512 };
    juce::MidiBuffer midi;
};

// Clears the audio first so each run starts from silence and firstSoundingSample sees only this
// block; the processor empties the MIDI buffer, so a Block can be filled again.
void run (KelvaneProcessor& p, Block& b)
{
    b.audio.clear();
    p.processBlock (b.audio, b.midi);
}

struct PreparedProcessor : ::testing::Test
{
    KelvaneProcessor processor;
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }
};
} // namespace

TEST (ParameterLayout, PublishesEightySixParametersInTableOrderWithTheirTexts)
{
    KelvaneProcessor p;
    const auto& params = p.getParameters();
    // Parameters must follow kv::specs index for index, ids and names alike.
    ASSERT_EQ (params.size(), kv::numParams);
    for (int i = 0; i < kv::numParams; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, juce::String (kv::specs[(size_t) i].id));
        EXPECT_EQ (withId->getName (100), juce::String (kv::specs[(size_t) i].name));
    }

    struct Text
    {
        const char* id;
        float value;
        const char* text;
    };
    // Text rounding per parameter: 1799.6 shows as 1800, filterEnv with two decimals, glide with
    // three.
    for (auto t : { Text { "cutoff", 1800.0f, "1800" }, Text { "cutoff", 1799.6f, "1800" }, Text { "attack", 0.005f, "0.005" },
                    Text { "morph", 0.15f, "0.15" }, Text { "filterEnv", 2.0f, "2.00" }, Text { "pitchEnv", 0.0f, "0.00" },
                    Text { "delayMs", 375.4f, "375" }, Text { "glide", 0.3f, "0.300" } })
    {
        auto* param = p.parameters.getParameter (t.id);
        EXPECT_EQ (param->getText (param->convertTo0to1 (t.value), 100), juce::String (t.text)) << t.id << " " << t.value;
    }
    // Choice parameters show their default choice's text.
    EXPECT_EQ (p.parameters.getParameter ("lfo2Target")->getCurrentValueAsText(), "Pan");
    EXPECT_EQ (p.parameters.getParameter ("delaySync")->getCurrentValueAsText(), "Host sync");
}

TEST (Processor, RefusesEveryBusLayoutButStereoOutWithoutInput)
{
    KelvaneProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.isBusesLayoutSupported (layout));
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (p.isBusesLayoutSupported (layout));
    layout.inputBuses.clear();
    // Mono out is refused, as is any input.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (p.isBusesLayoutSupported (layout));
}

TEST_F (PreparedProcessor, NoteIsHeardFromItsOwnSampleNotTheBlockStart)
{
    Block b;
    b.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    run (processor, b);
    // Threshold 0: the first non-zero sample must be the note's own, 100.
    EXPECT_EQ (firstSoundingSample (b.audio, 0.0f), 100);
    EXPECT_GT (processor.getOutputPeak(), 0.0f);
}

TEST_F (PreparedProcessor, SysexIsSkippedWithoutDisturbingLaterEvents)
{
    Block b;
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    b.midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, 4), 10);
    b.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 20);
    run (processor, b);
    // The sysex at sample 10 neither sounds nor moves the note from sample 20.
    EXPECT_EQ (firstSoundingSample (b.audio, 0.0f), 20);
}

TEST_F (PreparedProcessor, VelocityZeroNoteOnReleasesTheNote)
{
    Block b;
    b.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    b.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 10);
    run (processor, b);
    // Velocity 0 on the same key acts as a note-off.
    EXPECT_FALSE (processor.getEngine().voiceBank().voice (0).gate);
    EXPECT_EQ (processor.getEngine().voiceBank().voice (0).ampEnv.stage, kv::Envelope::release);
}

TEST_F (PreparedProcessor, PitchWheelMapsToPlusMinusTwoSemitones)
{
    struct Case
    {
        int wheel;
        float semitones;
    };
    // The wheel's centre 8192 maps to 0; 16383 gives (16383 − 8192) / 8192 × 2 = 1.99975586, and 0
    // gives −2.
    for (auto c : { Case { 16383, 1.99975586f }, Case { 0, -2.0f }, Case { 8192, 0.0f } })
    {
        Block b;
        b.midi.addEvent (juce::MidiMessage::pitchWheel (3, c.wheel), 0);
        run (processor, b);
        // MIDI channel 3 is index 2.
        EXPECT_FLOAT_EQ (processor.getEngine().pitchBend[2], c.semitones) << c.wheel;
    }
}

TEST_F (PreparedProcessor, SustainPedalHoldsReleasedNotesUntilLifted)
{
    Block b;
    b.midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    b.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1);
    b.midi.addEvent (juce::MidiMessage::noteOff (1, 60), 200);
    run (processor, b);
    // With the pedal down, the key's release clears the gate but the envelope does not enter
    // release.
    EXPECT_FALSE (processor.getEngine().voiceBank().voice (0).gate);
    EXPECT_NE (processor.getEngine().voiceBank().voice (0).ampEnv.stage, kv::Envelope::release);

    // Pedal up at the next block's start releases it.
    b.midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    run (processor, b);
    EXPECT_EQ (processor.getEngine().voiceBank().voice (0).ampEnv.stage, kv::Envelope::release);
}

TEST_F (PreparedProcessor, ZeroLengthBlockStoresZeroPeak)
{
    Block b;
    b.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    run (processor, b);
    ASSERT_GT (processor.getOutputPeak(), 0.0f);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer none;
    processor.processBlock (empty, none);
    // An empty block stores a peak of 0 rather than keeping the last one.
    EXPECT_EQ (processor.getOutputPeak(), 0.0f);
}

// The block renders the samples between its events as runs of the engine: the same
// samples as blocks of one sample each, which land every event on its sample by
// construction, and on a mono output the same left side as on a stereo one.
TEST (ProcessorRuns, EventsInsideABlockLandAsInOneSampleBlocks)
{
    struct Event
    {
        int sample;
        juce::MidiMessage message;
    };
    // Two events share sample 38, and one falls on the last sample, 255.
    const Event events[] = { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                             { 37, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90) },
                             { 38, juce::MidiMessage::pitchWheel (1, 12000) },
                             { 38, juce::MidiMessage::noteOff (1, 60) },
                             { 200, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80) },
                             { 255, juce::MidiMessage::noteOff (1, 67) } };
    constexpr int total = 256;

    KelvaneProcessor whole, single, mono;
    for (auto* p : { &whole, &single, &mono })
        p->prepareToPlay (48000.0, total);

    juce::AudioBuffer<float> block (2, total), monoBlock (1, total);
    auto allEvents = [&] {
        juce::MidiBuffer midi; // the processor empties the buffer it is given
        for (const auto& e : events)
            midi.addEvent (e.message, e.sample);
        return midi;
    };
    block.clear();
    monoBlock.clear();
    // Separate copies, because the processor empties each buffer it processes.
    auto midi = allEvents(), monoMidi = allEvents();
    whole.processBlock (block, midi);
    mono.processBlock (monoBlock, monoMidi);

    juce::AudioBuffer<float> one (2, 1);
    for (int n = 0; n < total; ++n)
    {
        juce::MidiBuffer due;
        for (const auto& e : events)
            if (e.sample == n)
                due.addEvent (e.message, 0);
        one.clear();
        // Events due at sample n go into a one-sample block at offset 0.
        single.processBlock (one, due);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (one.getSample (c, 0), block.getSample (c, n)) << "channel " << c << ", sample " << n;
        // A mono output carries the stereo left channel.
        ASSERT_EQ (monoBlock.getSample (0, n), block.getSample (0, n)) << "mono, sample " << n;
    }
    EXPECT_GT (whole.getOutputPeak(), 0.0f);
    // With two ints, getMagnitude scans every channel, so the peak is the block's largest absolute
    // sample.
    EXPECT_EQ (whole.getOutputPeak(), block.getMagnitude (0, total));
}

namespace
{
// Counts listener calls; programChanges counts only changes flagged as program changes.
struct ChangeCounter : juce::AudioProcessorListener
{
    int changes = 0, begins = 0, ends = 0, programChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { programChanges += d.programChanged ? 1 : 0; }
};
} // namespace

TEST_F (PreparedProcessor, ProgramChangeNotifiesEveryParameterAndResetsAtTheNextBlock)
{
    ChangeCounter counter;
    processor.addListener (&counter);

    // Out-of-range programs are ignored: no gestures, and no name for 240.
    processor.setCurrentProgram (240);
    processor.setCurrentProgram (-1);
    EXPECT_EQ (counter.begins, 0);
    EXPECT_EQ (processor.getProgramName (240), "");

    processor.setCurrentProgram (5);
    // One begin and one end gesture per parameter.
    EXPECT_EQ (counter.begins, kv::numParams);
    EXPECT_EQ (counter.ends, kv::numParams);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (counter.programChanges, 1);
    // The engine reset waits for the next block.
    EXPECT_TRUE (processor.resetRequested.load());
    processor.removeListener (&counter);

    const auto expected = kv::toValues (kv::presets()[5].params);
    // Values travel through the normalised range, so skewed ones may differ by float rounding.
    for (int i = 0; i < kv::numParams; ++i)
    {
        const float value = processor.parameters.getRawParameterValue (kv::specs[(size_t) i].id)->load();
        // Relative tolerance: 1e-5 of the value, but never less than 1e-5.
        EXPECT_NEAR (value, expected[(size_t) i], 1.0e-5f * std::max (1.0f, std::abs (expected[(size_t) i]))) << i;
    }

    Block b;
    b.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    run (processor, b);
    // The block consumes the flag.
    EXPECT_FALSE (processor.resetRequested.load());
    EXPECT_EQ (processor.getEngine().voiceBank().lastStartOrder(), 1u); // reset before the block's first event
}

TEST_F (PreparedProcessor, OnScreenKeysPlayAtTheNextBlockStart)
{
    Block b;
    run (processor, b); // the construction's program change resets first
    // Channel 2, velocity 0.8; the keys reach the engine at the next block.
    processor.keyboardState.noteOn (2, 64, 0.8f);
    run (processor, b);
    EXPECT_EQ (processor.getEngine().voiceBank().voice (0).note, 64);
    EXPECT_EQ (processor.getEngine().voiceBank().voice (0).channel, 2);
    // The velocity passes through a MIDI byte, so the expected value is that byte over 127, not
    // 0.8.
    EXPECT_FLOAT_EQ (processor.getEngine().voiceBank().voice (0).velocity, juce::MidiMessage::floatValueToMidiByte (0.8f) / 127.0f);
    // Heard from the block's first sample.
    EXPECT_EQ (firstSoundingSample (b.audio, 0.0f), 0);

    processor.keyboardState.noteOff (2, 64, 0.0f);
    run (processor, b);
    // Releasing the on-screen key clears the gate at the next block.
    EXPECT_FALSE (processor.getEngine().voiceBank().voice (0).gate);
}
