// The block callback must never allocate or wait on a lock: a host's audio thread
// would glitch. Every kind of event and state change is pushed through prepared blocks
// while the probe counts.

#include "AllocationProbe.h"
#include "ProcessorFixture.h"

#include <mutex>

using namespace testing_support;

namespace
{
// One scripted block: the MIDI it receives, and optional work that runs before the probe is armed,
// so parameter and program changes happen between audio calls as a host would make them.
struct EventBlock
{
    juce::MidiBuffer midi;
    std::function<void (KelvaneProcessor&)> beforeBlock; // message-thread work between blocks
};

// Twelve blocks, each exercising a different event or change. In block 0, note n goes to channel 1
// + n % 3 (1, 2, 3, 1…) with note 40 + n and velocity 60 + n at offset n * 7; n = 19 gives channel
// 2, note 59, velocity 79 at sample 133, well inside a 512-sample block.
std::vector<EventBlock> busyScript()
{
    std::vector<EventBlock> blocks (12);
    auto& b = blocks;
    for (int n = 0; n < 20; ++n) // more notes than voices: stealing
        b[0].midi.addEvent (juce::MidiMessage::noteOn (1 + n % 3, 40 + n, (juce::uint8) (60 + n)), n * 7);
    // Controller 64 is held here and released at the start of block 2, so the note-off at 50
    // arrives while it is down.
    b[1].midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 3);
    b[1].midi.addEvent (juce::MidiMessage::noteOff (1, 40), 50);
    b[1].midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 60);
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    // A system-exclusive message must pass through the block callback without allocating as well.
    b[1].midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, 4), 70);
    b[2].midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    b[3].beforeBlock = [] (KelvaneProcessor& p) { p.setCurrentProgram (11); };
    b[3].midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    b[4].beforeBlock = [] (KelvaneProcessor& p) {
        setParameter (p, "arp", 1.0f);
        setParameter (p, "unison", 1.0f);
        setParameter (p, "waveBank", 1.0f);
    };
    b[4].midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), 5);
    b[5].beforeBlock = [] (KelvaneProcessor& p) { setParameter (p, "sequenceMode", 1.0f); };
    b[6].beforeBlock = [] (KelvaneProcessor& p) { p.melodyPlaying = true; };
    // Channel 5 was not used by block 0's notes (channels 1 to 3).
    b[7].midi.addEvent (juce::MidiMessage::pitchWheel (5, 0), 1);
    b[8].midi.addEvent (juce::MidiMessage::allNotesOff (1), 100);
    // Sets a melody equal to the current one.
    b[9].beforeBlock = [] (KelvaneProcessor& p) { p.setMelody (p.getMelody()); };
    b[10].midi.addEvent (juce::MidiMessage::allSoundOff (1), 3);
    b[11].midi.addEvent (juce::MidiMessage::allNotesOff (0), 0);
    return blocks;
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    KelvaneProcessor processor;
    // The play head supplies host position; it is attached before prepareToPlay so the processor
    // sees it from the first block.
    host::OfflinePlayHead playHead (145.0, 48000.0, true);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer empty;
    processor.processBlock (audio, empty); // warm-up outside the probe

    auto script = busyScript();
    // The warm-up block covered samples 0 to 511.
    int64_t position = 512;
    for (auto& block : script)
    {
        // Runs before probe::arm, so its own allocations and locks are not counted against the
        // block.
        if (block.beforeBlock)
            block.beforeBlock (processor);
        // Only the first of three passes carries the MIDI; the two empty passes render what the
        // events started. Block k, pass r starts at 512 + (3k + r) * 512, so block 3, pass 0
        // starts at 5120.
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            playHead.setSamplePosition (position);
            position += 512;
            // Arming right before and disarming right after limits the counts to the processBlock
            // call.
            probe::arm();
            processor.processBlock (audio, repeat == 0 ? block.midi : empty);
            const auto counts = probe::disarm();
            // The pointer difference is the block's index in the script, which the failure message
            // reports.
            EXPECT_EQ (counts.allocations, 0u) << "block " << (&block - script.data());
            EXPECT_EQ (counts.locks, 0u) << "block " << (&block - script.data());
        }
    }
    // The play head is declared after the processor and is destroyed before it, so it is detached
    // first.
    processor.setPlayHead (nullptr);
}

namespace
{
// Kept out of line and published through a volatile, so the compiler cannot elide them.
void* volatile sink = nullptr;
// A new std::vector<int>(64) allocates twice, once for the vector object and once for its
// 64-element buffer, which the later check of at least 2 relies on.
[[gnu::noinline]] void allocateWithNew() { sink = new std::vector<int> (64); delete static_cast<std::vector<int>*> (sink); }
[[gnu::noinline]] void allocateWithMalloc() { sink = std::malloc (64); std::free (sink); }
} // namespace

TEST (RealtimeSafety, ProbeSeesAllocationsAndLocks)
{
    probe::arm();
    allocateWithNew();
    EXPECT_GE (probe::disarm().allocations, 2u);
    // The malloc and mutex checks run only when the probe reports that it counts malloc;
    // allocations through new are checked in every case.
    if (probe::mallocIsCounted())
    {
        probe::arm();
        allocateWithMalloc();
        std::mutex m;
        {
            // A scoped lock on a fresh mutex, released at once, must still register as one lock.
            const std::lock_guard<std::mutex> hold (m);
        }
        const auto counts = probe::disarm();
        EXPECT_GE (counts.allocations, 1u);
        EXPECT_GE (counts.locks, 1u);
    }
}
