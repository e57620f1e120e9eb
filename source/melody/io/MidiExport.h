#pragma once
// Standard MIDI files of the Melody Lab: the phrase (as written or as played through
// the shared arpeggiator) and the current sound's factory sequence or arpeggio.
//
// Every file is type 0 with one track, 960 ticks per quarter note, tempo, 4/4 and the
// track name at tick 0, notes on channel 1. The file is written beside the target
// and moved over it only when complete: false means nothing was written (invalid
// input, or a file error) and the target is as it was.
// Message thread; the inputs are private copies, so the audio thread is never blocked.

#include "melody/Melody.h"
#include "melody/MelodyArp.h"
#include "shell/Params.h"

#include <juce_core/juce_core.h>

namespace kv
{
// The phrase at its own tempo without the arpeggiator: whole chords, slides written
// as a 12-tick overlap into the next note.
bool writeMelodyMidi (const Melody& melody, const juce::File& file);

// The phrase exactly as playback sounds it with these arpeggiator settings.
bool writePlayedMelodyMidi (const Melody& melody, const MelodyArp& arp, const juce::File& file);

// One loop of the sound's pattern sequence (or single-root arpeggio) on `rootNote`.
// Refused unless the sequencer or the arpeggiator is on.
bool writeFactoryMidi (const Params& params, int rootNote, int bpm, const juce::File& file);
} // namespace kv
