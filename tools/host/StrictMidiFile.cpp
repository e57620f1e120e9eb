/*
 * Parses standard MIDI file bytes into channel messages timed in seconds and refuses malformed
 * input with a named problem. parseMidiFile checks the header and walks the chunks, giving each
 * MTrk chunk to readTrack through a TrackReader whose bounded reads throw Refusal. The catch in
 * parseMidiFile turns every Refusal into the error string. Messages and tempo changes from all
 * tracks are gathered by tick, merged with a stable sort, and converted to seconds through a
 * TempoMap or a fixed SMPTE tick length. readMidiFile opens and checks a file, reads it whole,
 * then parses it.
 */
#include "StrictMidiFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{
namespace
{
// Thrown by every check in this file; parseMidiFile's catch is where it ends up as the error text.
struct Refusal
{
    juce::String problem;
};

struct TickedMessage
{
    // Absolute tick within its track: the sum of all delta times before the event.
    int64_t tick;
    juce::MidiMessage message;
};

struct TempoChange
{
    int64_t tick;
    // From a 0x51 meta event: a 24-bit value, so at most 16777215, and never 0 once readTrack has
    // checked it.
    int microsecondsPerQuarter;
};

// Reads one chunk's bytes; every read is checked against the chunk's end.
class TrackReader
{
public:
    TrackReader (const uint8_t* chunk, size_t length, int trackNumber) : data (chunk), end (length), track (trackNumber) {}

    bool atEnd() const noexcept { return position >= end; }

    uint8_t byte()
    {
        if (atEnd())
            refuse ("ends inside an event");
        return data[position++];
    }

    // Unchecked read; readTrack calls it only after atEnd has returned false.
    uint8_t peek() const noexcept { return data[position]; }

    // Variable-length quantity: at most four bytes, seven bits each.
    uint32_t number()
    {
        // Seven bits per byte, high bit set on all but the last byte: bytes 0x81 0x00 give (1 <<
        // 7) | 0 = 128.
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const auto b = byte();
            value = (value << 7) | (b & 0x7fu);
            if ((b & 0x80u) == 0)
                return value;
        }
        // Reached when all four bytes carried the continuation bit.
        refuse ("holds a variable-length number longer than four bytes");
        return 0;
    }

    const uint8_t* skip (uint32_t length, const char* what)
    {
        // Comparing with end - position rather than position + length cannot overflow, and
        // position never passes end because byte and skip both check first.
        if (length > end - position)
            refuse (juce::String (what) + " of " + juce::String ((juce::int64) length) + " bytes runs past the end of the track");
        const auto* start = data + position;
        position += length;
        return start;
    }

    // Never returns, so code after a refuse call can assume that the check passed.
    [[noreturn]] void refuse (const juce::String& problem) const { throw Refusal { "track " + juce::String (track) + " " + problem }; }

private:
    const uint8_t* data;
    size_t end, position = 0;
    int track;
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
// message carries two.
int channelDataBytes (uint8_t status) noexcept
{
    const auto kind = status & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 1 : 2;
}

void readTrack (TrackReader& in, std::vector<TickedMessage>& messages, std::vector<TempoChange>& tempos)
{
    int64_t tick = 0;
    uint8_t runningStatus = 0;
    while (! in.atEnd())
    {
        tick += in.number();
        if (in.atEnd())
            in.refuse ("ends after a delta time, without its event");
        uint8_t status = in.peek();
        // A data byte where a status belongs reuses the last channel status; peek left it unread,
        // so the loop below reads it as the first data byte.
        if (status < 0x80)
        {
            if (runningStatus == 0)
                in.refuse ("has a data byte with no status before it (missing running status)");
            status = runningStatus;
        }
        else
        {
            // Consumes the status byte that peek only looked at.
            in.byte();
        }

        if (status < 0xf0)
        {
            uint8_t bytes[3] { status, 0, 0 };
            const int count = channelDataBytes (status);
            for (int i = 1; i <= count; ++i)
                if ((bytes[i] = in.byte()) >= 0x80)
                    in.refuse ("has a channel message cut short by a status byte");
            messages.push_back (
                { tick, count == 1 ? juce::MidiMessage (bytes[0], bytes[1]) : juce::MidiMessage (bytes[0], bytes[1], bytes[2]) });
            // Only channel messages set runningStatus; system exclusive and meta events leave it
            // as it was.
            runningStatus = status;
        }
        else if (status == 0xf0 || status == 0xf7)
        {
            // Both 0xF0 and 0xF7 carry a length followed by that many bytes, which are
            // bounds-checked and dropped.
            in.skip (in.number(), "a system exclusive message");
        }
        else if (status == 0xff)
        {
            const auto type = in.byte();
            const auto length = in.number();
            const auto* meta = in.skip (length, "a meta event");
            if (type == 0x2f)
                return; // end of track: what follows in the chunk is not part of it
            if (type == 0x51)
            {
                if (length != 3)
                    in.refuse ("has a tempo event of " + juce::String ((juce::int64) length) + " bytes (it takes 3)");
                // Big-endian microseconds per quarter note: 0x07 0xA1 0x20 is 500000, which is 120
                // BPM.
                const int tempo = (meta[0] << 16) | (meta[1] << 8) | meta[2];
                if (tempo == 0)
                    in.refuse ("sets tempo 0");
                tempos.push_back ({ tick, tempo });
            }
        }
        else
        {
            // Covers the system common and real-time statuses 0xF1 to 0xFE other than 0xF7.
            in.refuse ("has status byte 0x" + juce::String::toHexString ((int) status) + ", which a MIDI file cannot hold");
        }
    }
}

int readBigEndian (const uint8_t* p, int bytes) noexcept
{
    // Callers cast four-byte results to uint32_t before using them as lengths.
    int value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Seconds at each tick of a file timed in ticks per quarter note, through its tempo
// changes (120 BPM until the first one).
class TempoMap
{
public:
    // Each segment's start time is computed from the one before it, so the changes are sorted
    // first; the first segment runs at 500000 µs per quarter from tick 0.
    TempoMap (std::vector<TempoChange> changes, int ticksPerQuarter) : perQuarter (ticksPerQuarter)
    {
        std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });
        segments.push_back ({ 0, 500000, 0.0 });
        for (const auto& change : changes)
        {
            const auto& last = segments.back();
            segments.push_back ({ change.tick, change.microsecondsPerQuarter, secondsFrom (last, change.tick) });
        }
    }

    double seconds (int64_t tick) const
    {
        // upper_bound finds the first segment starting after tick, so prev is the segment in
        // effect; segments[0] starts at tick 0 and ticks are never negative, so after is never
        // begin. When two changes share a tick, the later one wins.
        const auto after =
            std::upper_bound (segments.begin(), segments.end(), tick, [] (int64_t t, const Segment& s) { return t < s.tick; });
        return secondsFrom (*std::prev (after), tick);
    }

private:
    struct Segment
    {
        int64_t tick;
        int microsecondsPerQuarter;
        double seconds;
    };

    double secondsFrom (const Segment& s, int64_t tick) const
    {
        // For example, 960 ticks past the segment start at 500000 µs per quarter and 480 ticks per
        // quarter give 960 * 500000 / (1e6 * 480) = 1.0 seconds.
        return s.seconds + (double) (tick - s.tick) * s.microsecondsPerQuarter / (1.0e6 * perQuarter);
    }

    int perQuarter;
    std::vector<Segment> segments;
};
} // namespace

bool parseMidiFile (const uint8_t* data, size_t size, std::vector<TimedMessage>& events, juce::String& error)
{
    try
    {
        // 14 bytes are the smallest header: "MThd", a four-byte length and six bytes of data.
        if (size < 14 || std::memcmp (data, "MThd", 4) != 0)
            throw Refusal { "not a standard MIDI file (no MThd header)" };
        const auto headerLength = (uint32_t) readBigEndian (data + 4, 4);
        // size is at least 14 here, so size - 8 cannot wrap. A header longer than 6 bytes is
        // accepted, and its extra bytes are skipped when position is set below.
        if (headerLength < 6 || headerLength > size - 8)
            throw Refusal { "the header chunk claims " + juce::String ((juce::int64) headerLength) + " bytes" };
        const int format = readBigEndian (data + 8, 2), tracks = readBigEndian (data + 10, 2);
        const int division = readBigEndian (data + 12, 2);
        if (format > 2)
            throw Refusal { "unknown format " + juce::String (format) };
        if (tracks == 0)
            throw Refusal { "the header announces no tracks" };
        if (division == 0)
            throw Refusal { "division 0 (no ticks per quarter note)" };

        double secondsPerTick = 0.0; // for SMPTE time code; 0 for a tempo map
        if ((division & 0x8000) != 0)
        {
            // With the top bit set, the high byte is the negated frame rate (0xE7 read as int8 is
            // -25, so 25 fps) and the low byte is ticks per frame; 29 stands for 29.97.
            const int framesPerSecond = -(int) (int8_t) (division >> 8), ticksPerFrame = division & 0xff;
            if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30)
                throw Refusal { "SMPTE division with " + juce::String (framesPerSecond) + " frames per second" };
            if (ticksPerFrame == 0)
                throw Refusal { "SMPTE division with 0 ticks per frame" };
            // For example, 25 fps at 40 ticks per frame gives 1 / 1000 s per tick.
            secondsPerTick = 1.0 / ((framesPerSecond == 29 ? 29.97 : framesPerSecond) * ticksPerFrame);
        }

        std::vector<TickedMessage> messages;
        std::vector<TempoChange> tempos;
        size_t position = 8 + headerLength;
        // Only MTrk chunks advance track, and the loop stops after the announced count, so chunks
        // after the last track are never looked at.
        for (int track = 1; track <= tracks;)
        {
            // Every step checks that its chunk fits, so position never passes size and size -
            // position cannot wrap.
            if (size - position < 8)
                throw Refusal { "the file ends before track " + juce::String (track) + " of " + juce::String (tracks) };
            const auto length = (uint32_t) readBigEndian (data + position + 4, 4);
            if (length > size - position - 8)
                throw Refusal { "a chunk of " + juce::String ((juce::int64) length) + " bytes runs past the end of the file" };
            // Chunks of other types may sit between tracks; readers skip them.
            if (std::memcmp (data + position, "MTrk", 4) == 0)
            {
                TrackReader in (data + position + 8, length, track);
                readTrack (in, messages, tempos);
                ++track;
            }
            position += 8 + (size_t) length;
        }

        // Messages were appended track by track in file order, so the stable sort breaks tick ties
        // by track first, then by position in the track.
        std::stable_sort (messages.begin(), messages.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });
        // The tempo map is consulted only when secondsPerTick is 0.
        const TempoMap tempoMap (std::move (tempos), secondsPerTick > 0.0 ? 1 : division);
        // No Refusal can be thrown past this point, so a refused file leaves events as the caller
        // passed it.
        events.clear();
        events.reserve (messages.size());
        for (auto& m : messages)
        {
            const double seconds = secondsPerTick > 0.0 ? (double) m.tick * secondsPerTick : tempoMap.seconds (m.tick);
            m.message.setTimeStamp (seconds);
            events.push_back ({ seconds, std::move (m.message) });
        }
        return true;
    }
    catch (const Refusal& refusal)
    {
        error = refusal.problem;
        return false;
    }
}

bool readMidiFile (const juce::File& file, std::vector<TimedMessage>& events, juce::String& error)
{
    // Opened without waiting (a FIFO would block until a writer comes), then checked
    // on the open descriptor, so what is read is what was checked.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error = std::strerror (errno);
        return false;
    }
    // Closes the descriptor on every return path below.
    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer { fd };

    struct stat info
    {};
    if (::fstat (fd, &info) != 0)
    {
        error = std::strerror (errno);
        return false;
    }
    // Directories, FIFOs and devices are refused here, before anything is read.
    if (! S_ISREG (info.st_mode))
    {
        error = S_ISDIR (info.st_mode) ? "it is a folder" : "not a regular file";
        return false;
    }
    // The size is checked before the buffer is allocated.
    if (info.st_size > maxMidiFileBytes)
    {
        error = "larger than " + juce::String (maxMidiFileBytes >> 20) + " MB";
        return false;
    }

    std::vector<uint8_t> bytes ((size_t) info.st_size);
    size_t filled = 0;
    // Short reads keep filling and EINTR retries; a zero read before the buffer is full means the
    // file got shorter after fstat.
    while (filled < bytes.size())
    {
        const auto got = ::read (fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            error = got < 0 ? juce::String (std::strerror (errno)) : juce::String ("the file shrank while it was read");
            return false;
        }
        filled += (size_t) got;
    }
    return parseMidiFile (bytes.data(), bytes.size(), events, error);
}
} // namespace host
