/*
 * Builds the suite's Kelvane scenes: each one creates a fresh processor, sets parameters through
 * the parameter tree, holds notes for a fixed number of blocks through BlockDriver and returns
 * that run's RunFigures. runScenes repeats each scene, and printSummary reduces the repetitions to
 * medians. The factory-program scene instead sums figures over every program within one repetition
 * before taking medians across repetitions. Each scene owns its processor and, where needed, a
 * play head, so no voice or effect state carries from one scene to the next.
 */
#include "KelvaneScenes.h"

#include "OfflineHost.h"
#include "WorstCaseScene.h"
#include "shell/ParameterTable.h"

#include <cstdio>
#include <functional>
#include <string>

namespace suite
{
std::unique_ptr<KelvaneProcessor> preparedKelvane()
{
    auto processor = std::make_unique<KelvaneProcessor>();
    // The play layout is declared as zero inputs and two outputs before prepareToPlay, so the
    // processor is prepared as a stereo instrument.
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

void setParameter (KelvaneProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    // The parameter tree takes normalized values, so the plain value, such as a choice index, is
    // mapped into 0..1 first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void setWorstCaseSound (KelvaneProcessor& processor)
{
    kv::Params sound;
    kv::scenes::setWorstCase (sound);
    // values[i] is paired with specs[i].id by position, so toValues must produce its values in the
    // same order as specs.
    const auto values = kv::toValues (sound);
    for (size_t i = 0; i < values.size(); ++i)
        setParameter (processor, kv::specs[i].id, values[i]);
}

int soundingVoices (const KelvaneProcessor& processor) noexcept
{
    int count = 0;
    for (const auto& v : processor.getEngine().voiceBank().voices())
        count += v.sounding() ? 1 : 0;
    return count;
}

namespace
{
constexpr double sceneSeconds = 10.0;

// Holds `notes` from the first block for the whole scene; `eachBlock` runs before
// every block (parameter moves).
RunFigures holdNotes (KelvaneProcessor& processor, const std::vector<int>& notes, double seconds,
                      const std::function<void (int64_t)>& eachBlock = {})
{
    BlockDriver driver (processor);
    // Integer division drops a trailing partial block: 10 s at 48 kHz is 480000 samples, and
    // 480000 / 512 gives 937 blocks.
    const auto blocks = (int64_t) (seconds * sampleRate) / blockSize;
    for (int64_t b = 0; b < blocks; ++b)
    {
        if (eachBlock)
            eachBlock (b);
        juce::MidiBuffer midi;
        // Note-ons go only into block 0 at offset 0, and no note-off is ever sent, so the notes
        // sound for the whole scene.
        if (b == 0)
            for (int n : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, n, 0.8f), 0);
        driver.block (midi);
        driver.countVoices (soundingVoices (processor));
    }
    return driver.figures;
}

std::vector<int> spreadNotes (int count, int lowest, int spacing)
{
    std::vector<int> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back (lowest + i * spacing);
    return notes;
}

std::vector<int> worstCaseNotes()
{
    std::vector<int> notes;
    for (int i = 0; i < kv::scenes::worstCaseNoteCount; ++i)
        notes.push_back (kv::scenes::worstCaseNote (i));
    return notes;
}

struct Summary
{
    std::string name;
    std::vector<RunFigures> runs;
};

void printHeader()
{
    std::printf ("%-52s %12s %18s %14s %14s\n", "scene (median of repetitions)", "real time", "ns/voice-sample", "worst block",
                 "worst (max)");
}

void printLine (const std::string& name, double rtf, double nsPerVoice, double worst, double worstMax)
{
    std::printf ("%-52s %11.1fx %18.1f %13.1f%% %13.1f%%\n", name.c_str(), rtf, nsPerVoice, 100.0 * worst, 100.0 * worstMax);
}

void printSummary (const Summary& s)
{
    std::vector<double> rtf, ns, worst;
    // worstMax is the maximum over all repetitions, while the other columns are medians.
    double worstMax = 0.0;
    for (const auto& r : s.runs)
    {
        rtf.push_back (r.realTimeFactor());
        ns.push_back (r.nsPerVoiceSample());
        worst.push_back (r.worstBlock);
        worstMax = std::max (worstMax, r.worstBlock);
    }
    printLine (s.name, median (rtf), median (ns), median (worst), worstMax);
}

// Every factory program plays a 4-note chord for 2 s: the mean over programs (total
// audio over total CPU) and the slowest program, each as the median of repetitions.
void runFactoryPrograms (int repetitions)
{
    std::vector<double> meanRtf, meanNs, worstRtf, worstBlock;
    std::vector<int> worstProgram;
    double worstBlockMax = 0.0;
    const std::vector<int> chord { 48, 55, 60, 64 };
    for (int rep = 0; rep < repetitions; ++rep)
    {
        RunFigures total;
        // Starting far above any real factor means the first program always becomes the slowest.
        double slowest = 1.0e300;
        int slowestProgram = 0;
        for (int program = 0; program < kv::numPresets; ++program)
        {
            // Each program gets a new processor, so tails from the previous program never reach
            // this program's figures.
            auto processor = preparedKelvane();
            processor->setCurrentProgram (program);
            host::OfflinePlayHead playHead (145.0, sampleRate, true);
            processor->setPlayHead (&playHead);
            BlockDriver driver (*processor);
            // 2 s at 48 kHz with 512-sample blocks gives 187 full blocks.
            const auto blocks = (int64_t) (2.0 * sampleRate) / blockSize;
            for (int64_t b = 0; b < blocks; ++b)
            {
                playHead.setSamplePosition (b * blockSize);
                juce::MidiBuffer midi;
                if (b == 0)
                    for (int n : chord)
                        midi.addEvent (juce::MidiMessage::noteOn (1, n, 0.8f), 0);
                driver.block (midi);
                driver.countVoices (soundingVoices (*processor));
            }
            const auto& f = driver.figures;
            // Summing CPU and audio time makes the mean factor total audio over total CPU, not an
            // average of per-program factors.
            total.cpuSeconds += f.cpuSeconds;
            total.audioSeconds += f.audioSeconds;
            total.voiceSamples += f.voiceSamples;
            total.worstBlock = std::max (total.worstBlock, f.worstBlock);
            if (f.realTimeFactor() < slowest)
            {
                slowest = f.realTimeFactor();
                slowestProgram = program;
            }
        }
        meanRtf.push_back (total.realTimeFactor());
        meanNs.push_back (total.nsPerVoiceSample());
        worstRtf.push_back (slowest);
        worstBlock.push_back (total.worstBlock);
        worstProgram.push_back (slowestProgram);
        worstBlockMax = std::max (worstBlockMax, total.worstBlock);
    }
    printLine ("(5) factory programs, 4-note chord 2 s: mean", median (meanRtf), median (meanNs), median (worstBlock), worstBlockMax);
    // The name shown comes from the last repetition only, so it may differ from the program behind
    // the median factor.
    const auto program = worstProgram.back();
    std::printf ("%-52s %11.1fx   (program %d \"%s\" in the last run)\n", "(5) factory programs, 4-note chord 2 s: slowest",
                 median (worstRtf), program, KelvaneProcessor().getProgramName (program).toRawUTF8());
}
} // namespace

void runScenes (int repetitions, int only)
{
    struct Scene
    {
        const char* name;
        std::function<RunFigures()> run;
    };
    const Scene scenes[] {
        { "(1) program 0, one note",
          [] {
              auto p = preparedKelvane();
              return holdNotes (*p, { 60 }, sceneSeconds);
          } },
        { "(2) worst case, 16 held notes",
          [] {
              auto p = preparedKelvane();
              setWorstCaseSound (*p);
              return holdNotes (*p, worstCaseNotes(), sceneSeconds);
          } },
        { "(3) worst case, 16 notes, family change every block",
          [] {
              auto p = preparedKelvane();
              setWorstCaseSound (*p);
              // The raw pointer lets the per-block lambda reach the processor that the local
              // unique_ptr owns while holdNotes runs.
              auto* raw = p.get();
              return holdNotes (*p, worstCaseNotes(), sceneSeconds,
                                [raw] (int64_t block) { setParameter (*raw, "waveSet", (float) (block % 4)); });
          } },
        { "(4) arpeggiator 1/32 at 400 BPM, 3 octaves, 8 keys",
          [] {
              auto p = preparedKelvane();
              setParameter (*p, "arp", 1.0f);
              setParameter (*p, "arpRate", 3.0f);
              setParameter (*p, "arpOctaves", 2.0f);
              host::OfflinePlayHead playHead (400.0, sampleRate, true);
              p->setPlayHead (&playHead);
              // The per-block callback moves the play head to block × blockSize before each block,
              // so the arpeggiator clock sees the transport advance.
              return holdNotes (*p, spreadNotes (8, 48, 2), sceneSeconds,
                                [&playHead] (int64_t block) { playHead.setSamplePosition (block * blockSize); });
          } },
    };

    printHeader();
    int number = 0;
    for (const auto& scene : scenes)
    {
        // The counter advances only when `only` is nonzero. For example, only = 3 skips scenes 1
        // and 2, runs scene 3 and skips scene 4. only = 5 skips all four scenes here.
        if (only != 0 && ++number != only)
            continue;
        Summary s { scene.name, {} };
        for (int rep = 0; rep < repetitions; ++rep)
            s.runs.push_back (scene.run());
        printSummary (s);
        // Each scene's line is flushed as soon as it is printed, so results show during long runs.
        std::fflush (stdout);
    }
    if (only == 0 || only == 5)
        runFactoryPrograms (repetitions);
}
} // namespace suite
