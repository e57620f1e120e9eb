// kelvane-cli: renders, inspects and exports Kelvane sounds from the command line.

#include "Cli.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <new>

namespace
{
struct Command
{
    const char* name;
    int (*run) (cli::Args&);
    const char* usage;
};

const Command commands[] {
    { "render", cli::render, "render --out FILE.wav [--program P | --patch FILE.kvpatch] [--set ID=VALUE ...] [--notes S:N:V:L[:C],... | --midi FILE.mid]\n"
                             "       [--sample-rate SR] [--block N] [--tempo BPM] [--seconds S] [--stopped] [--no-playhead] [--plugin PATH.vst3]\n"
                             "       [--melody-on [melody settings, with --melody-tempo for the phrase's tempo] [--then-mutate SEED2]]\n"
                             "       (with --patch, --melody-on plays the patch's own phrase)" },
    { "melody", cli::melody, "melody [--key K] [--octave O] [--scale S] [--harmony H] [--progression P] [--length L] [--style S]\n"
                             "       [--range R] [--density D] [--accents A] [--slides S] [--gate G] [--swing S] [--tempo BPM]\n"
                             "       [--seed SEED] [--then-mutate SEED2] [--xml]" },
    { "presets", cli::presets, "presets   (the factory bank as JSON, bank order)" },
    { "export-midi", cli::exportMidi, "export-midi --out FILE.mid [melody settings] [--then-mutate SEED2] [--arp 0..2 --arp-rate 0..3 --arp-octaves 1..3 --arp-gate G]\n"
                                      "       export-midi --out FILE.mid --factory PROGRAM --root NOTE --bpm BPM\n"
                                      "       melody settings: --key --octave --scale --harmony --progression --length --style --range\n"
                                      "       --density --accents --slides --gate --swing --tempo --seed" },
    { "patch-info", cli::patchInfo, "patch-info FILE.kvpatch   (program, the 86 values and the phrase as JSON; a refused patch exits 1)" },
    { "patch-save", cli::patchSave, "patch-save FILE.kvpatch [--program P] [--set ID=VALUE ...] [melody settings] [--then-mutate SEED2]" },
};

void printUsage()
{
    std::cerr << "usage: kelvane-cli COMMAND [options]\n";
    for (const auto& c : commands)
        std::cerr << "  " << c.usage << "\n";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        printUsage();
        return cli::badArguments;
    }
    for (const auto& command : commands)
    {
        if (std::strcmp (argv[1], command.name) != 0)
            continue;
        try
        {
            cli::Args args (argc, argv, 2);
            return command.run (args);
        }
        catch (const cli::UsageError& e)
        {
            std::cerr << "kelvane-cli " << command.name << ": " << e.message << std::endl;
            return cli::badArguments;
        }
        // Whatever else escapes a command fails it with one line, never an abort.
        catch (const std::bad_alloc&)
        {
            std::cerr << "kelvane-cli " << command.name << ": failed: out of memory" << std::endl;
            return cli::failed;
        }
        catch (const std::exception& e)
        {
            std::cerr << "kelvane-cli " << command.name << ": failed: " << e.what() << std::endl;
            return cli::failed;
        }
    }
    std::cerr << "kelvane-cli: unknown command '" << argv[1] << "'\n";
    printUsage();
    return cli::badArguments;
}
