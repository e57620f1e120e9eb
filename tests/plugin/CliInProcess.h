#pragma once
// Runs kelvane-cli's command line inside the test process, with standard output and
// standard error captured: for argument checks and printed lists, where spawning a
// process per case would only add time (a lot of it under the sanitizers).

#include "Commands.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support
{
struct InProcessRun
{
    int exitCode = -1;
    std::string out, err;
};

inline InProcessRun runInProcess (std::vector<std::string> args)
{
    args.insert (args.begin(), "kelvane-cli");
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back (a.c_str());

    std::ostringstream out, err;
    auto* const oldOut = std::cout.rdbuf (out.rdbuf());
    auto* const oldErr = std::cerr.rdbuf (err.rdbuf());
    InProcessRun run;
    run.exitCode = cli::runCommandLine ((int) argv.size(), argv.data());
    std::cout.rdbuf (oldOut);
    std::cerr.rdbuf (oldErr);
    run.out = out.str();
    run.err = err.str();
    return run;
}

inline bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}
} // namespace testing_support
