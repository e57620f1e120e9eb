#pragma once
// kelvane-cli's commands and its entry point: dispatch, help and version.

#include "Cli.h"

namespace cli
{
struct Command
{
    const char* name;
    int (*run) (Args&);
};

// A new command is one row here, its function in Cli.h, and its usage lines in Usage.txt.
inline constexpr Command commands[] {
    { "render", render },
    { "melody", melody },
    { "presets", presets },
    { "params", params },
    { "export-midi", exportMidi },
    { "patch-info", patchInfo },
    { "patch-save", patchSave },
    { "snapshot", snapshot },
    { "help", nullptr }, // answered by runCommandLine: it prints usage
};

// The whole tool: `argv[1]` names the command (or asks for help or the version).
// Help goes to standard output with exit 0; a usage error prints one line on standard
// error and returns badArguments.
int runCommandLine (int argc, const char* const* argv);
} // namespace cli
