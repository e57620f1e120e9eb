// kelvane-cli export-midi: the Melody Lab phrase as played, or a factory sound's
// sequence or arpeggio, as a standard MIDI file. A refused export leaves no file.

#include "Cli.h"
#include "sounds/FactoryBank.h"
#include "MelodyFlags.h"
#include "melody/io/MidiExport.h"

#include <iostream>

namespace cli
{
int exportMidi (Args& args)
{
    const auto out = args.text ("--out");
    if (! out)
        throw UsageError { "--out FILE.mid is required" };
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*out);

    bool written = false;
    if (const auto program = args.integer ("--factory"))
    {
        const auto root = args.integer ("--root");
        const auto bpm = args.integer ("--bpm");
        args.finish();
        if (! root || ! bpm)
            throw UsageError { "--factory needs --root NOTE and --bpm BPM" };
        if (*program < 0 || *program >= kv::numPresets)
            throw UsageError { "--factory must be 0.." + std::to_string (kv::numPresets - 1) };
        written = kv::writeFactoryMidi (kv::presets()[(size_t) *program].params, *root, *bpm, file);
    }
    else
    {
        const auto melody = melodyFromFlags (args);
        kv::MelodyArp arp;
        arp.mode = args.integer ("--arp").value_or (arp.mode);
        arp.rate = args.integer ("--arp-rate").value_or (arp.rate);
        arp.octaves = args.integer ("--arp-octaves").value_or (arp.octaves);
        arp.gate = (float) args.number ("--arp-gate").value_or (arp.gate);
        args.finish();
        written = kv::writePlayedMelodyMidi (melody, arp, file);
    }

    if (! written)
        return fail ("export refused or not written: " + file.getFullPathName());
    std::cout << "{\"file\":" << jsonString (file.getFullPathName()) << ",\"bytes\":" << file.getSize() << "}" << std::endl;
    return ok;
}
} // namespace cli
