// The frame's arithmetic: fitting the window to a screen, stepping presets inside the
// category filter, and the logo's visible area.

#include "editor/FrameRules.h"

#include <gtest/gtest.h>

namespace
{
struct FitCase
{
    std::optional<juce::Rectangle<int>> userArea;
    double scale;
    int width, height;
};

TEST (WindowFit, ScaleAndSizeFollowTheUserArea)
{
    const FitCase cases[] {
        { juce::Rectangle<int> (0, 0, 1280, 800), 0.75, 840, 660 },           // capped at 75 %
        { juce::Rectangle<int> (0, 0, 1024, 600), 500.0 / 880.0, 636, 500 },  // height decides
        { juce::Rectangle<int> (0, 0, 800, 1200), 740.0 / 1120.0, 740, 581 }, // width decides
        { juce::Rectangle<int> (0, 0, 400, 300), 0.55, 616, 484 },            // never below 55 %
        { juce::Rectangle<int> (0, 0, 3840, 2160), 0.75, 840, 660 },          // never above 75 %
        { std::nullopt, 0.75, 840, 660 },                                     // no display found
    };
    for (const auto& c : cases)
    {
        const double s = frame::fitScale (c.userArea);
        EXPECT_DOUBLE_EQ (s, c.scale);
        EXPECT_EQ (frame::sizeFor (s), juce::Point<int> (c.width, c.height));
    }
}

TEST (WindowFit, ScaleIsTheSmallerRatioSoAForcedAspectLeavesAStrip)
{
    EXPECT_DOUBLE_EQ (frame::scaleFor (1000, 880), 1000.0 / 1120.0);
    EXPECT_DOUBLE_EQ (frame::scaleFor (1120, 1000), 1.0);
    EXPECT_DOUBLE_EQ (frame::scaleFor (1680, 1320), 1.5);
}

struct StepCase
{
    int categoryId, current, delta, expected;
};

TEST (PresetStepping, WrapsInsideTheFilteredCategoryOrTheWholeBank)
{
    const StepCase cases[] {
        { 4, 29, +1, 20 },                                          // third category: tenth sound wraps to its first
        { 4, 29, -1, 28 },  { 4, 20, -1, 29 },                      // and the first back to the tenth
        { 1, 239, +1, 0 },                                          // "All sounds" wraps over the whole bank
        { 1, 0, -1, 239 },  { 1, 117, +1, 118 },  { 4, 5, +1, 26 }, // a program outside the category lands inside it
        { 4, 237, -1, 26 }, { 25, 239, +1, 230 },                   // last category
    };
    for (const auto& c : cases)
        EXPECT_EQ (frame::steppedProgram (c.categoryId, c.current, c.delta, 240), c.expected)
            << "category " << c.categoryId << " from " << c.current << " by " << c.delta;
}

TEST (LogoArea, IsTheBoundingBoxOfVisiblePixels)
{
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    EXPECT_TRUE (frame::visibleArea (image).isEmpty());

    image.setPixelAt (3, 15, juce::Colour (0x01ffffff)); // faint, but visible
    image.setPixelAt (30, 4, juce::Colours::white);
    EXPECT_EQ (frame::visibleArea (image), juce::Rectangle<int> (3, 4, 28, 12));

    EXPECT_TRUE (frame::visibleArea (juce::Image()).isEmpty());
}
} // namespace
