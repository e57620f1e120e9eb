/*
 * Cuts one command's lines out of the compiled-in usage text and appends the notes shared by all
 * commands; versionText builds the version line from KELVANE_VERSION.
 */
#include "Usage.h"

#include <sstream>

namespace cli
{
std::string commandUsage (const std::string& command)
{
    const std::string text = usageText;
    // The first blank line ends the header and the second starts the notes; with no second one,
    // notes is npos and substr keeps the whole text.
    const auto notes = text.find ("\n\n", text.find ("\n\n") + 2);
    std::istringstream lines (text.substr (0, notes));
    const std::string start = "kelvane-cli " + command;
    std::string line, found;
    bool inside = false;
    while (std::getline (lines, line))
    {
        if (line.rfind ("kelvane-cli ", 0) == 0)
            inside = line.rfind (start, 0) == 0 && (line.size() == start.size() || line[start.size()] == ' ');
        else if (line.empty() || line.front() != ' ')
            inside = false;
        if (inside)
            found += line + "\n";
    }
    if (found.empty() || notes == std::string::npos)
        return found;
    return found + text.substr (notes + 1);
}

std::string versionText()
{
    return std::string ("kelvane-cli ") + KELVANE_VERSION;
}
} // namespace cli
