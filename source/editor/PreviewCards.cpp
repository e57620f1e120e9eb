/*
 * Draws the three preview cards by sampling plain curve functions at 321 points from the live raw
 * parameter values. The constructor caches one atomic pointer per parameter, and raw() loads from
 * it on each read. value() picks each card's curve, and title() its heading, from the current
 * values and the page. paint and addOpaqueAreas act only on parameter pages, using the same fixed
 * card boxes.
 */
#include "editor/PreviewCards.h"
#include "editor/Palette.h"
#include "engine/Oscillators.h"
#include "engine/SpectralReader.h"

#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

constexpr int waveBank = kv::paramIndex ("waveBank");
constexpr int waveSet = kv::paramIndex ("waveSet");
constexpr int wavePosition = kv::paramIndex ("wavePosition");
constexpr int morph = kv::paramIndex ("morph");
constexpr int lfoShape = kv::paramIndex ("lfoShape");
constexpr int filterEnvMode = kv::paramIndex ("filterEnvMode");
constexpr std::array<int, 4> ampAdsr { kv::paramIndex ("attack"), kv::paramIndex ("decay"), kv::paramIndex ("sustain"),
                                       kv::paramIndex ("release") };
constexpr std::array<int, 4> filterAdsr { kv::paramIndex ("filterAttack"), kv::paramIndex ("filterDecay"), kv::paramIndex ("filterSustain"),
                                          kv::paramIndex ("filterRelease") };

// Fixes the slot order of Inputs; it lists every parameter that title() and value() read, so two
// equal snapshots give the same cards on a given page.
constexpr std::array<int, PreviewCards::numInputs> inputIndices { waveBank,      waveSet,       wavePosition,  morph,        lfoShape,
                                                                  filterEnvMode, ampAdsr[0],    ampAdsr[1],    ampAdsr[2],   ampAdsr[3],
                                                                  filterAdsr[0], filterAdsr[1], filterAdsr[2], filterAdsr[3] };

constexpr uint32_t hues[PreviewCards::numCards] { palette::accent, palette::cyan, palette::purple };

// SOUND and MOD / ENV show the filter envelope; the other pages the amplitude envelope.
bool showsFilterEnvelope (EditorPage page)
{
    return page == EditorPage::sound || page == EditorPage::modEnv;
}

// The cards are drawn and reported opaque on every page except these two.
bool isParameterPage (EditorPage page)
{
    return page != EditorPage::melodyLab && page != EditorPage::browser;
}
// Cards are 344 wide and 364 apart, leaving 20-unit gaps: card 2 spans x 752 to 1096.
juce::Rectangle<float> cardBox (int card)
{
    return { 24.0f + 364.0f * (float) card, 153.0f, 344.0f, 93.0f };
}

} // namespace

namespace previewCurves
{
// A t of 1 or more reads as phase 0, so the plot's last point repeats the first.
float classicWave (float t, float morphValue)
{
    // The voice's own shape, its edges corrected over a thousandth of the cycle.
    return kv::osc::classicShape (morphValue, t >= 1.0f ? 0.0 : (double) t, 0.001);
}

float spectralWave (float t, int family, float position)
{
    const float j = 5.0f * juce::jlimit (0.0f, 1.0f, position);
    const float q = (t - std::floor (t)) * (float) kv::SpectralTable::size;
    kv::SpectralReadPoint at;
    at.level = 0; // the richest band level
    at.frame0 = (int) j;
    at.frame1 = juce::jmin (at.frame0, 4) + 1;
    at.frameFrac = j - (float) at.frame0;
    at.index = juce::jlimit (0, kv::SpectralTable::size - 1, (int) q);
    at.sampleFrac = q - (float) at.index;
    return kv::readSpectralFamily (kv::SpectralTable::data (family), at);
}

// The triangle runs -1, 1, -1 across t 0, 0.5, 1. Any shape other than 0 or 1 draws eight held
// steps, step k at sin(2.71·k), so the first step sits at 0.
float lfoShape (float t, int shape)
{
    if (shape == 1)
        return 1.0f - 4.0f * std::abs (t - 0.5f);
    if (shape == 0)
        return std::sin (twoPi * t);
    return std::sin (std::floor (8.0f * t) * 2.71f); // eight held steps of a fixed pattern
}

// t spans attack, decay, hold and release laid end to end: with 0.1, 0.2, 0.5 sustain and 0.4 the
// total is 1, so t 0.05 gives 0.5, t 0.2 gives 0.75, t 0.5 the sustain 0.5, and t 0.8 gives 0.25.
float adsrLevel (float t, float attack, float decay, float sustain, float release)
{
    constexpr float hold = 0.3f;
    const float time = t * (attack + decay + hold + release);
    if (time < attack)
        return time / attack;
    if (time < attack + decay)
        return 1.0f - (time - attack) * (1.0f - sustain) / decay;
    if (time < attack + decay + hold)
        return sustain;
    return sustain * juce::jmax (0.0f, 1.0f - (time - attack - decay - hold) / release);
}
} // namespace previewCurves

// Caches one atomic pointer per parameter in specs order, so raw(i) reads parameter index i.
PreviewCards::PreviewCards (juce::AudioProcessorValueTreeState& tree)
{
    for (int i = 0; i < kv::numParams; ++i)
        values[(size_t) i] = tree.getRawParameterValue (kv::specs[(size_t) i].id);
}

PreviewCards::Inputs PreviewCards::inputs() const
{
    Inputs now {};
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = raw (inputIndices[i]);
    return now;
}

// The first and last cards share a top and a height, so their union also covers the middle card: x
// 24 to 1096, y 153 to 246.
juce::Rectangle<float> PreviewCards::area()
{
    return cardBox (0).getUnion (cardBox (numCards - 1));
}

juce::String PreviewCards::title (int card, EditorPage page) const
{
    if (card == 0)
        return raw (waveBank) > 0.0f ? "WAVETABLE / DRAG TO SCAN - RIGHT CLICK" : "CLASSIC OSCILLATOR / WAVE PREVIEW";
    if (card == 1)
        return "LFO 1 / SHAPE PREVIEW";
    if (! showsFilterEnvelope (page))
        return "AMPLITUDE ENVELOPE / ADSR";
    return raw (filterEnvMode) > 0.0f ? "FILTER ENVELOPE / ADSR" : "FILTER ENVELOPE / LEGACY DECAY";
}

// Envelope levels 0..1 map to -1..1 to share the other cards' axis; the legacy sweep falls from 1
// at t 0 to about 0.0067 at t 1, plotted near -0.99.
float PreviewCards::value (int card, EditorPage page, float t) const
{
    if (card == 0)
    {
        if (raw (waveBank) > 0.0f)
            return previewCurves::spectralWave (t, (int) raw (waveSet), raw (wavePosition));
        return previewCurves::classicWave (t, raw (morph));
    }
    if (card == 1)
        return previewCurves::lfoShape (t, (int) raw (lfoShape));

    float level;
    if (showsFilterEnvelope (page) && raw (filterEnvMode) <= 0.0f)
        level = std::exp (-5.0f * t); // the legacy decay-driven sweep
    else
    {
        const auto& adsr = showsFilterEnvelope (page) ? filterAdsr : ampAdsr;
        level = previewCurves::adsrLevel (t, raw (adsr[0]), raw (adsr[1]), raw (adsr[2]), raw (adsr[3]));
    }
    return 2.0f * level - 1.0f;
}

// Uses the same page test as paint, so the areas reported are exactly the card boxes that paint
// fills.
void PreviewCards::addOpaqueAreas (juce::RectangleList<float>& areas, EditorPage page)
{
    if (isParameterPage (page))
        for (int card = 0; card < numCards; ++card)
            areas.addWithoutMerging (cardBox (card));
}

void PreviewCards::paint (juce::Graphics& g, EditorPage page) const
{
    if (! isParameterPage (page))
        return;

    for (int card = 0; card < numCards; ++card)
    {
        const auto box = cardBox (card);
        const float x = box.getX();
        const juce::Colour hue (hues[card]);

        g.setColour (juce::Colour (palette::panel).darker (0.12f));
        g.fillRoundedRectangle (box, 6.0f);
        g.setColour (juce::Colour (0xff2a3849));
        g.drawRoundedRectangle (box, 6.0f, 1.0f);

        g.setColour (hue);
        g.setFont (juce::Font (11.0f));
        g.drawText (title (card, page), juce::Rectangle<float> (x + 12.0f, 159.0f, 320.0f, 20.0f), juce::Justification::centredLeft, true);

        g.setColour (juce::Colour (0xff283444));
        for (int line = 0; line < 5; ++line)
        {
            const float lineX = x + 12.0f + 80.0f * (float) line;
            g.drawLine (lineX, 184.0f, lineX, 235.0f);
        }
        g.drawLine (x + 12.0f, 209.0f, x + 332.0f, 209.0f);

        juce::Path curve;
        // One point per unit: 321 points span x+12 to x+332, and y = 209 - 23·value puts 1 at 186
        // and -1 at 232, inside the grid.
        for (int j = 0; j < numPoints; ++j)
        {
            const float t = (float) j / (float) (numPoints - 1);
            const juce::Point<float> point (x + 12.0f + (float) j, 209.0f - 23.0f * value (card, page, t));
            if (j == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }
        // A wide translucent stroke under the thin one gives the curve a glow.
        g.setColour (hue.withAlpha (0.12f));
        g.strokePath (curve, juce::PathStrokeType (6.0f));
        g.setColour (hue);
        g.strokePath (curve, juce::PathStrokeType (1.6f));
    }
}
