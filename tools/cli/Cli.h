#pragma once
// Shared pieces of kelvane-cli: argument reading, exit codes, JSON number printing.
// JSON goes to standard output, one-line diagnostics to standard error.

#include "melody/Melody.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace cli
{
enum Exit
{
    ok = 0,
    failed = 1,
    badArguments = 2
};

// Thrown only inside the tool, by the argument readers; main turns it into exit 2.
struct UsageError
{
    std::string message;
};

class Args
{
public:
    Args (int argc, const char* const* argv, int first);

    bool flag (const char* name);                       // --name, present or not
    std::optional<std::string> text (const char* name); // --name VALUE
    std::optional<std::string> path (const char* name); // --name FILE, never empty
    std::vector<std::string> all (const char* name);    // every --name VALUE
    std::optional<double> number (const char* name);
    std::optional<int> integer (const char* name);
    std::vector<std::string> positional();
    void finish() const; // refuses anything left over

private:
    std::vector<std::string> items;
    std::vector<bool> used;
};

// A factory sound given by program number or by its exact name (as `presets --names`
// prints it); a usage error names what was given when neither matches.
std::optional<int> programFlag (Args& args, const char* name = "--program");

// A file argument as given, refused when empty (an unset shell variable).
std::string checkedPath (const std::string& path, const char* what);

std::string jsonFloat (double value); // "%.9g", finite values only
std::string jsonString (const juce::String& text);
int fail (const juce::String& message); // prints the message, returns Exit::failed

// The phrase as one JSON object: the fifteen settings, all 64 steps and the notes of
// each played step's chord (empty for a rest).
std::string melodyJson (const kv::Melody& melody);

int render (Args& args);
int melody (Args& args);
int presets (Args& args);
int params (Args& args);
int exportMidi (Args& args);
int patchInfo (Args& args);
int patchSave (Args& args);
int snapshot (Args& args);
} // namespace cli
