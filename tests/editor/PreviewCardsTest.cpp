// The preview cards' curves from the current parameter values: the classic and spectral
// oscillator cycle, LFO 1's shape and the envelope each page chooses.

#include "editor/PreviewCards.h"
#include "EditorTestSupport.h"
#include "editor/Palette.h"
#include "engine/SpectralTable.h"

using namespace editor_testing;

namespace
{
struct PreviewFixture : ::testing::Test
{
    KelvaneProcessor processor;
    PreviewCards cards { processor.parameters };
};

// Band level 0 of one spectral frame at sample n.
float frameSample (int family, int frame, int n)
{
    return kv::SpectralTable::data (family)[(size_t) frame * kv::SpectralTable::levels * kv::SpectralTable::stride + (size_t) n];
}
} // namespace

TEST_F (PreviewFixture, ClassicCycleMorphsFromSawThroughSquareToSine)
{
    const struct
    {
        float morph, t, expected;
    } cases[] {
        { 0.0f, 0.0f, 0.0f },                                                  // the corrected edge sits at zero at both ends
        { 0.0f, 1.0f, 0.0f },  { 0.0f, 0.25f, -0.5f },  { 0.0f, 0.75f, 0.5f }, // rising saw
        { 0.5f, 0.25f, 1.0f }, { 0.5f, 0.75f, -1.0f },  { 0.5f, 0.0f, 0.0f },
        { 0.5f, 0.5f, 0.0f },  { 0.25f, 0.25f, 0.25f }, // halfway from saw to square
        { 1.0f, 0.25f, 1.0f }, { 1.0f, 0.5f, 0.0f },    { 1.0f, 0.75f, -1.0f },
    };
    setParameter (processor, "waveBank", 0.0f);
    for (const auto& c : cases)
    {
        setParameter (processor, "morph", c.morph);
        EXPECT_NEAR (cards.value (0, EditorPage::sound, c.t), c.expected, 1e-4f) << "morph " << c.morph << " t " << c.t;
    }
}

TEST_F (PreviewFixture, SpectralCycleBlendsTheFramesOfTheChosenFamily)
{
    setParameter (processor, "waveBank", 1.0f);
    setParameter (processor, "waveSet", 2.0f);
    for (const int n : { 0, 100, 513, 1000 })
    {
        const float t = (float) n / 1024.0f;
        setParameter (processor, "wavePosition", 1.0f);
        EXPECT_NEAR (cards.value (0, EditorPage::design, t), frameSample (2, 5, n), 1e-5f) << n;
        setParameter (processor, "wavePosition", 0.5f);
        EXPECT_NEAR (cards.value (0, EditorPage::design, t), 0.5f * (frameSample (2, 2, n) + frameSample (2, 3, n)), 1e-5f) << n;
        setParameter (processor, "wavePosition", 0.0f);
        EXPECT_NEAR (cards.value (0, EditorPage::design, t), frameSample (2, 0, n), 1e-5f) << n;
    }
    // The cycle closes: the last point reads the first sample again.
    EXPECT_NEAR (cards.value (0, EditorPage::design, 1.0f), frameSample (2, 0, 0), 1e-6f);
}

TEST_F (PreviewFixture, LfoCardDrawsTheChosenShape)
{
    const struct
    {
        float shape, t, expected;
    } cases[] {
        { 0.0f, 0.25f, 1.0f },
        { 0.0f, 0.75f, -1.0f },
        { 1.0f, 0.0f, -1.0f },
        { 1.0f, 0.5f, 1.0f },
        { 1.0f, 0.75f, 0.0f },
        { 2.0f, 0.01f, 0.0f },
        { 2.0f, 0.12f, 0.0f },             // first held step
        { 2.0f, 0.13f, std::sin (2.71f) }, // second step
    };
    for (const auto& c : cases)
    {
        setParameter (processor, "lfoShape", c.shape);
        EXPECT_NEAR (cards.value (1, EditorPage::sound, c.t), c.expected, 1e-4f) << c.shape << " " << c.t;
    }
}

// Attack 0.01 s, decay 0.18 s, sustain 0.5, release 0.12 s with the 0.3 s hold: 61
// hundredths of a second across the card.
TEST_F (PreviewFixture, AmplitudeEnvelopeSpansAttackDecayHoldAndRelease)
{
    setParameter (processor, "attack", 0.01f);
    setParameter (processor, "decay", 0.18f);
    setParameter (processor, "sustain", 0.5f);
    setParameter (processor, "release", 0.12f);
    const struct
    {
        float t, expected;
    } cases[] {
        { 0.0f, -1.0f },         { 0.5f / 61.0f, 0.0f },  { 1.0f / 61.0f, 1.0f },   { 10.0f / 61.0f, 0.5f }, { 19.0f / 61.0f, 0.0f },
        { 34.0f / 61.0f, 0.0f }, { 48.9f / 61.0f, 0.0f }, { 55.0f / 61.0f, -0.5f }, { 1.0f, -1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (cards.value (2, EditorPage::movement, c.t), c.expected, 2e-3f) << c.t * 61.0f << "/61";
}

// SOUND and MOD / ENV show the filter envelope (legacy decay or its ADSR); the other
// pages the amplitude envelope, whatever the filter envelope mode.
TEST_F (PreviewFixture, EnvelopeCardFollowsPageAndFilterEnvelopeMode)
{
    // Amplitude: at its peak almost at once, then a long decay towards 0.5.
    setParameter (processor, "attack", 0.001f);
    setParameter (processor, "decay", 4.0f);
    setParameter (processor, "sustain", 0.5f);
    setParameter (processor, "release", 0.12f);
    // Filter: still rising at 0.4 of the width (4 s of 4.32 s attack).
    setParameter (processor, "filterAttack", 4.0f);
    setParameter (processor, "filterDecay", 0.01f);
    setParameter (processor, "filterSustain", 0.0f);
    setParameter (processor, "filterRelease", 0.01f);
    const float t = 0.4f;
    const float amplitude = cards.value (2, EditorPage::effects, t);
    ASSERT_GT (amplitude, 0.5f);

    const struct
    {
        EditorPage page;
        float mode;
        const char* title;
        float expected;
    } cases[] {
        { EditorPage::sound, 0.0f, "FILTER ENVELOPE / LEGACY DECAY", 2.0f * std::exp (-5.0f * t) - 1.0f },
        { EditorPage::modEnv, 0.0f, "FILTER ENVELOPE / LEGACY DECAY", 2.0f * std::exp (-5.0f * t) - 1.0f },
        { EditorPage::sound, 1.0f, "FILTER ENVELOPE / ADSR", 2.0f * (t * 4.32f / 4.0f) - 1.0f },
        { EditorPage::modEnv, 1.0f, "FILTER ENVELOPE / ADSR", 2.0f * (t * 4.32f / 4.0f) - 1.0f },
        { EditorPage::effects, 1.0f, "AMPLITUDE ENVELOPE / ADSR", amplitude },
        { EditorPage::movement, 1.0f, "AMPLITUDE ENVELOPE / ADSR", amplitude },
        { EditorPage::design, 0.0f, "AMPLITUDE ENVELOPE / ADSR", amplitude },
    };
    for (const auto& c : cases)
    {
        setParameter (processor, "filterEnvMode", c.mode);
        EXPECT_EQ (cards.title (2, c.page), c.title) << (int) c.page;
        EXPECT_NEAR (cards.value (2, c.page, t), c.expected, 1e-3f) << (int) c.page << " mode " << c.mode;
    }
}

TEST_F (PreviewFixture, OscillatorCardTitleNamesTheWaveBank)
{
    setParameter (processor, "waveBank", 1.0f);
    EXPECT_EQ (cards.title (0, EditorPage::sound), "WAVETABLE / DRAG TO SCAN - RIGHT CLICK");
    setParameter (processor, "waveBank", 0.0f);
    EXPECT_EQ (cards.title (0, EditorPage::sound), "CLASSIC OSCILLATOR / WAVE PREVIEW");
}

// The brightest pixel of one column of a card's plot, or -1 when the column is empty.
int brightestRow (const juce::Image& image, int x)
{
    int row = -1;
    float best = 0.3f;
    for (int y = 184; y <= 235; ++y)
        if (const float brightness = image.getPixelAt (x, y).getPerceivedBrightness(); brightness > best)
        {
            best = brightness;
            row = y;
        }
    return row;
}

// The cards show on the parameter pages only, each curve drawn where its values put it.
TEST_F (PreviewFixture, CardsArePaintedOnParameterPagesOnly)
{
    setParameter (processor, "waveBank", 0.0f);
    setParameter (processor, "morph", 1.0f);    // a sine
    setParameter (processor, "lfoShape", 1.0f); // a triangle
    const struct
    {
        EditorPage page;
        bool shown;
    } cases[] { { EditorPage::sound, true },
                { EditorPage::effects, true },
                { EditorPage::modEnv, true },
                { EditorPage::melodyLab, false },
                { EditorPage::browser, false } };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 1120, 880, true);
        {
            juce::Graphics g (image);
            cards.paint (g, c.page);
        }
        EXPECT_EQ (image.getPixelAt (360, 240) == juce::Colour (palette::panel).darker (0.12f), c.shown) << (int) c.page;
        // Sine at 60/320 of the cycle: 0.924 up; triangle at 0.5: its peak.
        const int sineRow = brightestRow (image, 36 + 60);
        const int triangleRow = brightestRow (image, 400 + 160 + 1);
        if (c.shown)
        {
            EXPECT_NEAR (sineRow, 209.0f - 23.0f * 0.924f, 1.5f);
            EXPECT_NEAR (triangleRow, 209.0f - 23.0f, 1.5f);
        }
        else
            EXPECT_EQ (sineRow + triangleRow, -2) << (int) c.page;
    }
}
