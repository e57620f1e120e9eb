// kelvane-cli export-midi: the Melody Lab phrase as played, or a factory sound's
// sequence or arpeggio, as a standard MIDI file. A refused export leaves no file and
// says which setting stopped it.

#include "Cli.h"
#include "MelodyFlags.h"
#include "melody/MelodySettings.h"
#include "melody/io/MidiExport.h"
#include "shell/ParameterValues.h"
#include "sounds/FactoryBank.h"

#include <iostream>

namespace cli
{
namespace
{
// The arpeggiator flags mirror the parameters `arp`, `arpRate`, `arpOctaves` (as a
// count, 1 more than the choice index) and `arpGate`, and take the same values.
struct ArpFlag
{
    const char* flag;
    const char* parameter;
    int offset; // flag value minus parameter value
};
constexpr ArpFlag arpFlags[] {
    { "--arp", "arp", 0 }, { "--arp-rate", "arpRate", 0 }, { "--arp-octaves", "arpOctaves", 1 }, { "--arp-gate", "arpGate", 0 }
};

std::string arpRefusal (const kv::MelodyArp& arp)
{
    const float values[] { (float) arp.mode, (float) arp.rate, (float) arp.octaves, arp.gate };
    for (size_t i = 0; i < std::size (arpFlags); ++i)
    {
        const auto& spec = kv::specs[(size_t) kv::paramIndex (arpFlags[i].parameter)];
        const float offset = (float) arpFlags[i].offset;
        if (! kv::accepts (spec, values[i] - offset))
            return std::string (arpFlags[i].flag) + " " + kv::shortestText (values[i]) + ": " + arpFlags[i].parameter + " must be " +
                   kv::shortestText (spec.minimum + offset) + ".." + kv::shortestText (spec.maximum + offset);
    }
    return {};
}

const kv::MelodySetting& tempoSetting()
{
    for (const auto& setting : kv::melodySettings)
        if (setting.field == &kv::Melody::tempo)
            return setting;
    return kv::melodySettings.back();
}

// Why a factory sound's loop cannot be written; empty when it can.
std::string factoryRefusal (int program, int root, int bpm)
{
    const auto& preset = kv::presets()[(size_t) program];
    if (root < 0 || root > 127)
        return "--root " + std::to_string (root) + ": root must be a MIDI note 0..127";
    if (! tempoSetting().allows (bpm))
        return "--bpm " + std::to_string (bpm) + ": bpm must be " + tempoSetting().allowedText();
    if (preset.params.arp == 0 && preset.params.sequenceMode == 0)
        return "factory sound " + std::to_string (program) + " \"" + preset.name +
               "\" has no movement to export: its arpeggiator and pattern sequencer are both off";
    return {};
}
} // namespace

int exportMidi (Args& args)
{
    const auto out = args.path ("--out");
    if (! out)
        throw UsageError { "--out FILE.mid is required" };
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*out);

    bool written = false;
    if (const auto program = programFlag (args, "--factory"))
    {
        const auto root = args.integer ("--root");
        const auto bpm = args.integer ("--bpm");
        args.finish();
        if (! root || ! bpm)
            throw UsageError { "--factory needs --root NOTE and --bpm BPM" };
        if (const auto why = factoryRefusal (*program, *root, *bpm); ! why.empty())
            return fail (why);
        written = kv::writeFactoryMidi (kv::presets()[(size_t) *program].params, *root, *bpm, file);
    }
    else
    {
        const auto melody = melodyFromFlags (args);
        kv::MelodyArp arp;
        arp.mode = args.integer ("--arp").value_or (arp.mode);
        arp.rate = args.integer ("--arp-rate").value_or (arp.rate);
        arp.octaves = args.integer ("--arp-octaves").value_or (arp.octaves);
        arp.gate = kv::toParameterFloat (args.number ("--arp-gate").value_or (arp.gate));
        args.finish();
        if (const auto why = melodyRefusal (melody); ! why.empty())
            return fail (why);
        if (const auto why = arpRefusal (arp); ! why.empty())
            return fail (why);
        written = kv::writePlayedMelodyMidi (melody, arp, file);
    }

    if (! written)
        return fail ("cannot write " + file.getFullPathName());
    std::cout << "{\"file\":" << jsonString (file.getFullPathName()) << ",\"bytes\":" << file.getSize() << "}" << std::endl;
    return ok;
}
} // namespace cli
