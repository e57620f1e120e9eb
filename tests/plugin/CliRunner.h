#pragma once
// Runs kelvane-cli as a separate process, the way users and scripts run it.

#include <juce_core/juce_core.h>

namespace testing_support
{
struct CliRun
{
    int exitCode = -1;
    juce::String out; // standard output only
};

inline CliRun runCli (juce::StringArray args)
{
    args.insert (0, KELVANE_CLI);
    juce::ChildProcess process;
    CliRun result;
    if (! process.start (args, juce::ChildProcess::wantStdOut))
        return result;
    result.out = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    result.exitCode = (int) process.getExitCode();
    return result;
}
} // namespace testing_support
