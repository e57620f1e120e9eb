#pragma once
// kelvane-cli's usage text. It is written once, in tools/cli/Usage.txt, which the build
// compiles in and the README shows (tools/cli/sync_readme_usage.py copies it there).
// Its shape: two header lines, a blank line, one or more lines per command (a line
// starting "kelvane-cli COMMAND", then lines that start with a space), a blank line,
// then notes that hold for every command. Adding a command's usage means adding its
// lines to that file.

#include <string>

namespace cli
{
extern const char* const usageText; // the whole of Usage.txt

// The lines of `command` followed by the notes; empty when the text has no such command.
std::string commandUsage (const std::string& command);

// "kelvane-cli 0.6.1"
std::string versionText();
} // namespace cli
