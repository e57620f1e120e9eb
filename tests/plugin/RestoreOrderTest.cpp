// A reopened project must sound as it was saved, whatever order the host restores it in.
// The host here is a listener that records what the processor reports, the way a plug-in
// wrapper passes parameter changes on, and plays those reports back as a host does. Like
// Ardour, it selects programs from a thread of its own, not the plug-in's message thread.

#include "StateFixture.h"

#include <set>
#include <thread>

using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct HostRecorder : juce::AudioProcessorListener
{
    std::vector<std::pair<int, float>> reported;
    bool recording = true; // a wrapper drops what the plug-in reports while the host sets its state

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (recording)
            reported.emplace_back (index, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // What the host received, set back into the plug-in as a host applies parameter changes.
    void playBack (juce::AudioProcessor& p) const
    {
        for (const auto& [index, value] : reported)
            if (p.getParameters()[index]->getValue() != value)
                p.getParameters()[index]->setValueNotifyingHost (value);
    }
};

// The project as saved: factory program 3 with edits of a float, a skewed and a choice parameter, and a phrase.
struct SavedProject
{
    KelvaneProcessor p;
    juce::MemoryBlock blob;

    SavedProject()
    {
        p.setCurrentProgram (3);
        setParameter (p, "cutoff", 431.0f);
        setParameter (p, "resonance", 0.83f);
        setParameter (p, "morph", 0.61f);
        setParameter (p, "filterSelect", 4.0f);
        p.setMelody (unusualMelody());
        blob = stateOf (p);
    }
};

// A fresh plug-in instance as a host creates it for a project it reopens.
struct Reopening
{
    KelvaneProcessor p;
    HostRecorder host;
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;

    Reopening()
    {
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);
        p.addListener (&host);
    }
    ~Reopening() { p.removeListener (&host); }

    void selectProgram (int index)
    {
        std::thread ([this, index] { p.setCurrentProgram (index); }).join();
    }
    void setState (const juce::MemoryBlock& blob)
    {
        host.recording = false;
        restore (p, blob);
        host.recording = true;
    }
    // The plug-in's message thread handles what was queued for it.
    static void runMessageThread() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }
    void render (double seconds)
    {
        for (int n = 0; n < (int) std::ceil (seconds * rate / blockSize); ++n)
            p.processBlock (audio, midi);
    }
    // Every parameter reported once, with the value it holds (a report on the message thread
    // carries the position asked for, which the parameter may hold an ulp off).
    bool reportedEveryCurrentValue()
    {
        std::set<int> indices;
        for (const auto& [index, value] : host.reported)
            if (! indices.insert (index).second || std::abs (value - p.getParameters()[index]->getValue()) > 1.0e-6f)
                return false;
        return indices.size() == (size_t) kv::numParams;
    }
};

std::array<float, kv::numParams> programValues (int program)
{
    KelvaneProcessor reference;
    reference.setCurrentProgram (program);
    return rawValues (reference);
}
} // namespace

TEST (HostRestoreOrder, ReopenedProjectKeepsTheEditedSoundProgramAndPhraseInEveryOrder)
{
    const SavedProject saved;
    const auto expected = rawValues (const_cast<KelvaneProcessor&> (saved.p));
    using Order = std::function<void (Reopening&, const juce::MemoryBlock&)>;
    const std::pair<const char*, Order> orders[] {
        { "state only", [] (Reopening& r, const auto& blob) { r.setState (blob); } },
        { "program, state, then the reported values (Ardour)",
          [] (Reopening& r, const auto& blob) {
              r.selectProgram (3);
              r.setState (blob);
              r.host.playBack (r.p);
              r.runMessageThread();
              r.host.playBack (r.p);
          } },
        { "program, state, some audio, then the reported values",
          [] (Reopening& r, const auto& blob) {
              r.selectProgram (3);
              r.setState (blob);
              r.render (0.5);
              r.runMessageThread();
              r.host.playBack (r.p);
          } },
        { "program, state, reported values played back twice from another thread",
          [] (Reopening& r, const auto& blob) {
              r.selectProgram (3);
              r.setState (blob);
              r.runMessageThread();
              std::thread ([&r] {
                  r.host.playBack (r.p);
                  r.host.playBack (r.p);
              }).join();
          } },
        { "program, state from a background thread, reported values",
          [] (Reopening& r, const auto& blob) {
              r.selectProgram (3);
              std::thread ([&r, &blob] { r.setState (blob); }).join();
              r.runMessageThread();
              r.host.playBack (r.p);
          } },
        { "program reported before the state",
          [] (Reopening& r, const auto& blob) {
              r.selectProgram (3);
              r.runMessageThread();
              r.setState (blob);
          } },
        { "state, then the program the state holds",
          [] (Reopening& r, const auto& blob) {
              r.setState (blob);
              r.selectProgram (3);
          } },
        { "other program, state, reported values, then the program again",
          [] (Reopening& r, const auto& blob) {
              r.selectProgram (11);
              r.setState (blob);
              r.runMessageThread();
              r.host.playBack (r.p);
              r.selectProgram (3);
          } },
    };
    for (const auto& [what, order] : orders)
    {
        Reopening reopening;
        order (reopening, saved.blob);
        reopening.render (0.1);
        EXPECT_EQ (rawValues (reopening.p), expected) << what;
        EXPECT_EQ (reopening.p.getCurrentProgram(), 3) << what;
        EXPECT_EQ (reopening.p.getMelody(), unusualMelody()) << what;
        EXPECT_EQ (stateOf (reopening.p), saved.blob) << what;
    }
}

TEST (HostRestoreOrder, UserChoosingAProgramAfterTheRestoreLoadsIt)
{
    const SavedProject saved;
    {
        Reopening reopening;
        reopening.selectProgram (3);
        reopening.setState (saved.blob);
        reopening.selectProgram (5);
        EXPECT_EQ (rawValues (reopening.p), programValues (5));
        EXPECT_EQ (reopening.p.getCurrentProgram(), 5);
    }
    {
        // The host re-stating the restored program changes nothing; choosing it once more loads the factory sound.
        Reopening reopening;
        reopening.setState (saved.blob);
        reopening.selectProgram (3);
        reopening.selectProgram (3);
        EXPECT_EQ (rawValues (reopening.p), programValues (3));
    }
}

// What a host hears of a program change: on the message thread each value at once, as a
// user's edit; from a host's own thread nothing, now or later, that it could apply after a
// restore. The values are set all the same.
TEST (HostRestoreOrder, OnlyAProgramChangeOnTheMessageThreadReportsItsValues)
{
    Reopening onMessageThread;
    onMessageThread.p.setCurrentProgram (5);
    EXPECT_TRUE (onMessageThread.reportedEveryCurrentValue());

    Reopening offThread;
    offThread.selectProgram (5);
    offThread.runMessageThread();
    offThread.render (0.1);
    EXPECT_TRUE (offThread.host.reported.empty());
    EXPECT_EQ (rawValues (offThread.p), programValues (5));
    EXPECT_EQ (offThread.p.getCurrentProgram(), 5);
    EXPECT_EQ (offThread.p.unreportedValueChanges.load(), 1);
}

// Writing a state while another thread restores one must give one of the two states, never a mix.
TEST (HostRestoreOrder, StateCallsOnSeveralThreadsAreTakenOneAtATime)
{
    const SavedProject saved;
    KelvaneProcessor other;
    other.setCurrentProgram (200);
    setParameter (other, "cutoff", 9000.0f);
    const auto otherBlob = stateOf (other);

    KelvaneProcessor p;
    restore (p, otherBlob);
    std::atomic<bool> done { false };
    std::thread restorer ([&] {
        for (int i = 0; i < 150; ++i)
            restore (p, i % 2 == 0 ? saved.blob : otherBlob);
        done = true;
    });
    int mixed = 0, written = 0;
    while (! done)
    {
        const auto blob = stateOf (p);
        ++written;
        if (blob != saved.blob && blob != otherBlob)
            ++mixed;
    }
    restorer.join();
    EXPECT_EQ (mixed, 0) << "of " << written;
}
