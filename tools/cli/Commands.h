#pragma once
// kelvane-cli's commands and its entry point: dispatch, help and version.

#include "Cli.h"

#include <array>

namespace cli
{
struct Command
{
    const char* name;
    int (*run) (Args&);
};

extern const std::array<Command, 8> commands;

// The whole tool: `argv[1]` names the command (or asks for help or the version).
// Help goes to standard output with exit 0; a usage error prints one line on standard
// error and returns badArguments.
int runCommandLine (int argc, const char* const* argv);
} // namespace cli
