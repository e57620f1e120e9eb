/*
 * Pure arithmetic for the editor frame, kept apart from any component. It covers the canvas scale
 * for a window, the window size for a scale, a fit scale clamped between the scale limits, preset
 * stepping that wraps inside the selected category's block of programs, and the bounding box of an
 * image's non-transparent pixels.
 */
#include "editor/FrameRules.h"

#include <cmath>

namespace frame
{
double scaleFor (int width, int height)
{
    // The smaller ratio wins so the whole canvas fits, e.g. 1120×660 gives min (1.0, 0.75) = 0.75.
    return juce::jmin ((double) width / canvasWidth, (double) height / canvasHeight);
}

juce::Point<int> sizeFor (double scale)
{
    return { juce::roundToInt (canvasWidth * scale), juce::roundToInt (canvasHeight * scale) };
}

double fitScale (std::optional<juce::Rectangle<int>> userArea)
{
    double s = fitCeiling;
    // 60 across and 100 down are kept free of the user area, e.g. 1280×720 gives min (1220/1120,
    // 620/880, 0.75) ≈ 0.705.
    if (userArea)
        s = juce::jmin ((userArea->getWidth() - 60.0) / canvasWidth, (userArea->getHeight() - 100.0) / canvasHeight, fitCeiling);
    return juce::jlimit (minScale, maxScale, s);
}

int steppedProgram (int categoryId, int current, int delta, int numPrograms)
{
    const bool filtered = categoryId >= 2;
    const int base = filtered ? (categoryId - 2) * soundsPerCategory : 0;
    const int span = filtered ? soundsPerCategory : numPrograms;
    // Adding span before the second modulo wraps negative steps, e.g. all sounds (base 0, span
    // 240), current 0, delta -1 gives ((-1 % 240) + 240) % 240 = 239.
    const int offset = ((current - base + delta) % span + span) % span;
    return base + offset;
}

juce::Rectangle<int> visibleArea (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int minX = image.getWidth(), minY = image.getHeight(), maxX = 0, maxY = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 0)
            {
                minX = juce::jmin (minX, x), minY = juce::jmin (minY, y);
                maxX = juce::jmax (maxX, x + 1), maxY = juce::jmax (maxY, y + 1);
            }
    // With no visible pixel the minima stay at the image size and the maxima at 0, so this returns
    // an empty rectangle.
    if (maxX <= minX || maxY <= minY)
        return {};
    return { minX, minY, maxX - minX, maxY - minY };
}
} // namespace frame
