#pragma once
// Progress of a long render on standard error, for a person watching a terminal:
// "rendering 42%" rewritten in place, erased when done. Scripts and logs (standard
// error not a terminal) see nothing, so diagnostics stay one line each.

#include <cstdint>
#include <ostream>

namespace cli
{
class RenderProgress
{
public:
    RenderProgress (std::ostream& out, bool enabled) : stream (out), shown (enabled) {}
    ~RenderProgress() { finish(); }

    // True when standard error is a terminal.
    static bool wanted();

    void update (int64_t done, int64_t total);
    void finish(); // erases the line, once

private:
    std::ostream& stream;
    bool shown;
    int lastPercent = -1;
};
} // namespace cli
