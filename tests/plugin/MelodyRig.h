#pragma once
// Drives KelvaneProcessor with MELODY ON against a scripted host and logs what the
// melody does to the channel-16 voices, sample by sample: starts, legato retargets
// and releases. With one-sample blocks every event carries its exact sample; with
// longer blocks a start is dated from how many samples the new voice has rendered.

#include "ProcessorFixture.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace testing_support
{
struct ScriptedHost : juce::AudioPlayHead
{
    std::optional<double> bpm = 120.0;
    std::optional<double> ppq = 0.0;
    bool playing = true;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        if (ppq)
            info.setPpqPosition (*ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

struct VoiceEvent
{
    enum Kind
    {
        start,
        retarget,
        release
    };
    int64_t sample;
    Kind kind;
    int note;
    bool operator== (const VoiceEvent& o) const { return sample == o.sample && kind == o.kind && note == o.note; }
};

inline std::ostream& operator<< (std::ostream& os, const VoiceEvent& e)
{
    static const char* names[] { "start", "retarget", "release" };
    return os << "{" << e.sample << " " << names[e.kind] << " " << e.note << "}";
}

class MelodyRig
{
public:
    static constexpr double rate = 48000.0;

    MelodyRig()
    {
        processor.setPlayConfigDetails (0, 2, rate, 4096);
        processor.prepareToPlay (rate, 4096);
        processor.setPlayHead (&host);
    }
    ~MelodyRig() { processor.setPlayHead (nullptr); }

    void set (const char* id, float value) { setParameter (processor, id, value); }

    // Renders `samples` in blocks of `blockSize`. While the host plays, each block
    // reports the position reached at the host's tempo from `ppqAtStart`.
    void render (int64_t samples, int blockSize = 1, std::function<void (int64_t, juce::MidiBuffer&)> eventsAt = {})
    {
        for (int64_t done = 0; done < samples;)
        {
            const int length = (int) std::min<int64_t> (blockSize, samples - done);
            if (host.playing && host.ppq && followHost)
                host.ppq = hostPpqAt (rendered);
            juce::MidiBuffer midi;
            if (eventsAt)
                eventsAt (rendered, midi);
            juce::AudioBuffer<float> buffer (2, length);
            buffer.clear();
            processor.processBlock (buffer, midi);
            observe (length);
            done += length;
        }
    }

    double hostPpqAt (int64_t sample) const { return ppqOrigin + (double) (sample - sampleOrigin) * host.bpm.value_or (120.0) / (60.0 * rate); }

    // The host's position from now on: `ppq` at the next rendered sample.
    void locateHost (double ppq)
    {
        ppqOrigin = ppq;
        sampleOrigin = rendered;
        host.ppq = ppq;
    }

    std::vector<VoiceEvent> eventsOf (VoiceEvent::Kind kind) const
    {
        std::vector<VoiceEvent> result;
        for (auto& e : log)
            if (e.kind == kind)
                result.push_back (e);
        return result;
    }

    int soundingMelodyVoices() const
    {
        int n = 0;
        for (const auto& v : processor.getEngine().voiceBank().voices())
            n += v.channel == kv::Engine::melodyChannel && v.gate && v.sounding();
        return n;
    }

    KelvaneProcessor processor;
    ScriptedHost host;
    bool followHost = true;
    std::vector<VoiceEvent> log;
    int64_t rendered = 0;

private:
    struct Seen
    {
        uint64_t startOrder = 0;
        int note = -1;
        bool gate = false;
    };

    // Within one sample the melody releases before it starts, so the log does too.
    void observe (int length)
    {
        const int64_t blockStart = rendered;
        rendered += length;
        std::vector<VoiceEvent> starts;
        for (size_t i = 0; i < seen.size(); ++i)
        {
            const auto& v = processor.getEngine().voiceBank().voice ((int) i);
            auto& s = seen[i];
            const bool melody = v.channel == kv::Engine::melodyChannel;
            if (v.startOrder != s.startOrder)
            {
                if (s.gate)
                    log.push_back ({ blockStart, VoiceEvent::release, s.note }); // stolen while held
                if (melody)
                    starts.push_back ({ length == 1 ? blockStart : rendered - v.controlCounter, VoiceEvent::start, v.note });
            }
            else if (melody && v.gate && v.note != s.note)
                log.push_back ({ blockStart, VoiceEvent::retarget, v.note });
            else if (melody && s.gate && ! v.gate)
                log.push_back ({ blockStart, VoiceEvent::release, v.note });
            s = { v.startOrder, v.note, melody && v.gate };
        }
        std::sort (starts.begin(), starts.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });
        log.insert (log.end(), starts.begin(), starts.end());
    }

    std::array<Seen, kv::Engine::numVoices> seen {};
    double ppqOrigin = 0.0;
    int64_t sampleOrigin = 0;
};
} // namespace testing_support
