/*
 * Rewrites one percentage line on the chosen stream, printing only when the whole percent changes.
 * finish blanks that line only if something was printed, then turns all further updates off.
 */
#include "Progress.h"

#include <unistd.h>

namespace cli
{
bool RenderProgress::wanted()
{
    return isatty (STDERR_FILENO) == 1;
}

void RenderProgress::update (int64_t done, int64_t total)
{
    if (! shown || total <= 0)
        return;
    // Integer percent of the samples done: 24000 of 96000 gives 25; the 64-bit product keeps long
    // renders from overflowing.
    const int percent = (int) (100 * done / total);
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    stream << "\rrendering " << percent << "%" << std::flush;
}

void RenderProgress::finish()
{
    // The blanking string is wide enough to cover "rendering 100%".
    if (shown && lastPercent >= 0)
        stream << "\r              \r" << std::flush;
    shown = false;
}
} // namespace cli
