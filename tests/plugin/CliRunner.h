#pragma once
// Runs kelvane-cli as a separate process, the way users and scripts run it. Standard
// output and standard error are kept apart (JUCE's ChildProcess merges them), each
// through a temporary file so a chatty child can never block on a full pipe.

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support
{
struct CliRun
{
    int exitCode = -1; // -1 when the tool could not start, was killed or timed out
    juce::String out;  // standard output
    std::string outBytes; // standard output exactly as written (`out` is decoded)
    juce::String err;  // standard error
};

inline CliRun runCli (juce::StringArray args, int timeoutMs = 60000)
{
    args.insert (0, KELVANE_CLI);
    juce::TemporaryFile outFile, errFile;
    CliRun result;

    std::vector<std::string> strings;
    for (const auto& a : args)
        strings.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const auto outPath = outFile.getFile().getFullPathName().toStdString();
    const auto errPath = errFile.getFile().getFullPathName().toStdString();
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (spawned != 0)
        return result;

    int status = 0;
    for (int waited = 0;; waited += 10)
    {
        if (waitpid (pid, &status, WNOHANG) == pid)
            break;
        if (waited >= timeoutMs)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            return result;
        }
        juce::Thread::sleep (10);
    }
    if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    result.out = outFile.getFile().loadFileAsString();
    juce::MemoryBlock outBytes;
    outFile.getFile().loadFileAsData (outBytes);
    result.outBytes.assign (static_cast<const char*> (outBytes.getData()), outBytes.getSize());
    result.err = errFile.getFile().loadFileAsString();
    return result;
}
} // namespace testing_support
