#pragma once
// The frame's arithmetic, apart from any component so it can be checked directly: the
// canvas and its scale limits, the window-fitting scale, preset stepping inside a
// category filter, and the logo's visible area.

#include "editor/CategoryIds.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace frame
{
inline constexpr int canvasWidth = 1120;
inline constexpr int canvasHeight = 880;
inline constexpr double minScale = 0.55;
inline constexpr double maxScale = 1.5;
inline constexpr double fitCeiling = 0.75; // fitting never makes the window larger than 75 %

// The size-menu percentages, after its first item "SIZE / FIT SCREEN".
inline constexpr int sizePercents[] { 60, 75, 90, 100, 125, 150 };

// The uniform scale of the canvas in a window of this size.
double scaleFor (int width, int height);
// The window size for a scale, each side rounded to the nearest integer.
juce::Point<int> sizeFor (double scale);
// The scale that fits the canvas into a display's user area (0.75 when there is none).
double fitScale (std::optional<juce::Rectangle<int>> userArea);

// The program `delta` steps from `current`, wrapping inside the category the box shows
// (all 240 sounds for "All sounds"); a program outside the category lands inside it.
int steppedProgram (int categoryId, int current, int delta, int numPrograms);

// The bounding box of the pixels whose alpha is above 0; empty for an invisible image.
juce::Rectangle<int> visibleArea (const juce::Image&);
} // namespace frame
