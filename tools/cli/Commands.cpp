/*
 * Dispatches the command line. argv[1] is a command name looked up in the commands table, a help
 * word, or --version. A help word anywhere after a command prints that command's usage instead of
 * running it. The help row has no function and prints either general or per-command usage. A
 * UsageError thrown while a command reads its arguments becomes one line on standard error and
 * exit badArguments.
 */
#include "Commands.h"

#include "Usage.h"

#include <iostream>

namespace cli
{
namespace
{
bool asksForHelp (const std::string& word)
{
    return word == "--help" || word == "-h";
}

const Command* find (const std::string& name)
{
    for (const auto& command : commands)
        if (name == command.name)
            return &command;
    return nullptr;
}

int printHelp (const std::string& command)
{
    if (command.empty() || command == "help")
    {
        std::cout << usageText << std::flush;
        return ok;
    }
    const auto usage = commandUsage (command);
    if (usage.empty())
    {
        std::cerr << "kelvane-cli: unknown command '" << command << "' (kelvane-cli --help lists them)" << std::endl;
        return badArguments;
    }
    std::cout << usage << std::flush;
    return ok;
}
} // namespace

int runCommandLine (int argc, const char* const* argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc < 2)
    {
        std::cerr << usageText << std::flush;
        return badArguments;
    }
    if (asksForHelp (first))
        return printHelp ("");
    if (first == "--version")
    {
        std::cout << versionText() << std::endl;
        return ok;
    }

    const auto* command = find (first);
    if (command == nullptr)
    {
        std::cerr << "kelvane-cli: unknown command '" << first << "' (kelvane-cli --help lists them)" << std::endl;
        return badArguments;
    }
    if (command->run == nullptr)
    {
        if (argc > 3)
        {
            std::cerr << "kelvane-cli help: give at most one COMMAND" << std::endl;
            return badArguments;
        }
        // "help render" prints render's usage, while "help" alone or "help --help" prints the
        // whole usage text.
        return printHelp (argc > 2 && ! asksForHelp (argv[2]) ? argv[2] : "");
    }
    // This check runs before Args is built, so --help wins even when other arguments would be
    // refused.
    for (int i = 2; i < argc; ++i)
        if (asksForHelp (argv[i]))
            return printHelp (first);

    try
    {
        Args args (argc, argv, 2);
        return command->run (args);
    }
    catch (const UsageError& e)
    {
        std::cerr << "kelvane-cli " << command->name << ": " << e.message << std::endl;
        return badArguments;
    }
}
} // namespace cli
