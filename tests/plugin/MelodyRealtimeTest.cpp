// Melody playback on the audio thread must not allocate or wait either: chords with
// slides through the shared arpeggiator, phrase hand-overs, host stop, jump and
// pre-roll, and the MIDI that switches melody mode off.

#include "AllocationProbe.h"
#include "MelodyRig.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST (MelodyRealtimeSafety, PlayingThePhraseNeitherAllocatesNorLocks)
{
    MelodyRig rig;
    kv::Melody m;
    m.harmony = 5; // four-note chords: the whole channel-16 group moves
    m.slides = 60;
    m.swing = 40;
    m.generate (false);
    ASSERT_TRUE (rig.processor.setMelody (m));
    rig.processor.melodyPlaying = true;
    rig.render (512, 512); // warm-up outside the probe

    struct Stage
    {
        const char* what;
        std::function<void (MelodyRig&)> before; // message-thread work between blocks
        std::function<void (int64_t, juce::MidiBuffer&)> events;
        bool melodyStarts = false; // this stage must really start melody notes
    };
    const Stage stages[] {
        { "chords", {}, {}, true },
        { "arpeggiator", [] (MelodyRig& r) { r.set ("arp", 2.0f); r.set ("arpRate", 3.0f); r.set ("arpOctaves", 2.0f); }, {}, true },
        { "new phrase", [m] (MelodyRig& r) { auto n = m; n.seed = 9; n.length = 16; n.generate (false); r.processor.setMelody (n); }, {}, true },
        { "host jump", [] (MelodyRig& r) { r.locateHost (-1.0); }, {}, true },
        { "host stop", [] (MelodyRig& r) { r.host.playing = false; }, {} },
        { "host plays again", [] (MelodyRig& r) { r.host.playing = true; r.locateHost (33.0); }, {} },
        { "no host tempo", [] (MelodyRig& r) { r.host.bpm.reset(); }, {} },
        { "phrase reset", [] (MelodyRig& r) { r.processor.resetPhrase(); }, {} },
        { "wheel and ignored notes", {}, [] (int64_t, juce::MidiBuffer& midi) {
              midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
              midi.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 9);
          } },
        { "all notes off", {}, [] (int64_t, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::allNotesOff (1), 100); } },
        { "melody on again", [] (MelodyRig& r) { r.processor.melodyPlaying = true; }, {}, true },
        { "all sound off", {}, [] (int64_t, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::allSoundOff (1), 7); } },
    };
    for (const auto& stage : stages)
    {
        if (stage.before)
            stage.before (rig);
        const auto startedBefore = rig.processor.getEngine().voiceBank().lastStartOrder();
        // The rig's logging allocates, so the probe covers each block on its own.
        for (int block = 0; block < 6; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0 && stage.events)
                stage.events (rig.rendered, midi);
            if (rig.host.playing && rig.host.ppq)
                rig.host.ppq = rig.hostPpqAt (rig.rendered);
            juce::AudioBuffer<float> audio (2, 2048);
            probe::arm();
            rig.processor.processBlock (audio, midi);
            const auto counts = probe::disarm();
            rig.rendered += 2048;
            EXPECT_EQ (counts.allocations, 0u) << stage.what;
            EXPECT_EQ (counts.locks, 0u) << stage.what;
        }
        EXPECT_TRUE (! stage.melodyStarts || rig.processor.getEngine().voiceBank().lastStartOrder() > startedBefore) << stage.what;
    }
}
