// The Melody Lab panel's editing rules as a user feels them: grid clicks and their
// modifiers, settings that shrink the grid, the seed field, and the gate slider that
// edits the shared arpeggiator while ARP is on.

#include "MelodyPanelFixture.h"

using namespace testing_support;
using juce::ModifierKeys;

namespace
{
// 32 steps, 2 octaves of a 7-note scale: 14 rows over y 211..420, columns 998 / 32 wide.
kv::Melody basePhrase()
{
    kv::Melody m;
    for (auto& step : m.steps)
        step.degree = 5;
    // A single rest at index 2 lets the cases check both "pitch turns a rest into a note" and the
    // right-click toggle.
    m.steps[2].rest = true;
    return m;
}

struct MelodyPanelRules : MelodyPanelFixture
{
    // Selects a step without changing it (two Shift clicks toggle its slide back).
    void selectStep (int x)
    {
        // Two Shift clicks at one column select the step and leave its slide flag unchanged. This
        // sets up a selection without editing the phrase.
        clickGrid (x, 300, ModifierKeys::shiftModifier | ModifierKeys::leftButtonModifier);
        clickGrid (x, 300, ModifierKeys::shiftModifier | ModifierKeys::leftButtonModifier);
    }
};

struct GridCase
{
    const char* what;
    int x, y;
    int mods;
    int step; // the step changed and selected, or -1 when the press is ignored
    kv::MelodyStep after;
};

// Plain int masks so the cases can combine them with `|` inside the aggregate initialiser.
constexpr int left = ModifierKeys::leftButtonModifier, right = ModifierKeys::rightButtonModifier;
constexpr int shift = ModifierKeys::shiftModifier, ctrl = ModifierKeys::ctrlModifier, alt = ModifierKeys::altModifier;

TEST_F (MelodyPanelRules, GridPressesFollowTheirEdgesAndModifiers)
{
    // The column is (x - 54) * 32 / 998. For example, x = 1051 gives 997 * 32 / 998 = 31.97, which
    // is step 31, while x = 1052 gives 32 and falls outside. Rows are 15 pixels high from y 420
    // (degree 0) up to y 211 (degree 13), so y 300 is degree (420 - 300) / 15 = 8. Modifier
    // presses keep degree 5 and set one flag: Ctrl (accent) wins over Shift (slide), Alt sets the
    // lock, and a right click toggles the rest only.
    const GridCase cases[] {
        { "left of the grid", 53, 300, left, -1, {} },
        { "right edge is outside", 1052, 300, left, -1, {} },
        { "above the grid", 60, 210, left, -1, {} },
        { "below the grid", 60, 421, left, -1, {} },
        { "bottom row", 54, 420, left, 0, { 0, false, false, false, false } },
        { "top row", 54, 211, left, 0, { 13, false, false, false, false } },
        { "last column", 1051, 300, left, 31, { 8, false, false, false, false } },
        { "pitch turns a rest into a note", 120, 420, left, 2, { 0, false, false, false, false } },
        { "Ctrl before Shift", 90, 300, left | ctrl | shift, 1, { 5, false, true, false, false } },
        { "Shift alone", 90, 300, left | shift, 1, { 5, false, false, true, false } },
        { "Alt locks", 90, 300, left | alt, 1, { 5, false, false, false, true } },
        { "right click with Alt toggles the rest only", 90, 300, right | alt, 1, { 5, true, false, false, false } },
        { "right click on a rest plays it again", 120, 300, right, 2, { 5, false, false, false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        showPhrase (basePhrase());
        // Step 6 is selected first, so an ignored press can be recognised by the selection staying
        // at 6 (see 710).
        selectStep (250); // step 6
        clickGrid (c.x, c.y, ModifierKeys (c.mods));

        auto expected = basePhrase();
        if (c.step >= 0)
            expected.steps[(size_t) c.step] = c.after;
        EXPECT_EQ (panel().getSelectedStep(), c.step >= 0 ? c.step : 6);
        // The panel's copy and the processor's phrase must agree after every press.
        EXPECT_TRUE (panel().shownMelody() == expected);
        EXPECT_TRUE (processor.getMelody() == expected);
    }
}

TEST_F (MelodyPanelRules, TheStepEditorShowsAndEditsTheSelectedStep)
{
    showPhrase (basePhrase());
    clickGrid (90, 420); // step 2 (index 1) to degree 0: C2 in C natural minor, register Mid
    EXPECT_EQ (control<juce::Label> (MelodyPanel::stepInfoId).getText(), "STEP 2  /  C3");
    slide (MelodyPanel::degreeId, 2.0);
    press ("Accent");
    // The slider changes the degree and the Accent button sets the accent flag of the selected
    // step only; the step's other flags stay false.
    EXPECT_EQ (processor.getMelody().steps[1], (kv::MelodyStep { 2, false, true, false, false }));
    EXPECT_EQ (control<juce::Label> (MelodyPanel::stepInfoId).getText(), "STEP 2  /  D#3");
    // Two octaves of a 7-note scale give 14 rows, so the highest degree is 13.
    EXPECT_EQ (control<juce::Slider> (MelodyPanel::degreeId).getMaximum(), 13.0);
}

TEST_F (MelodyPanelRules, NarrowerRangePullsEveryHigherDegreeToTheTopRowLockedStepsIncluded)
{
    auto m = basePhrase();
    m.range = 3; // 21 rows
    m.steps[0] = { 20, false, false, false, true };
    m.steps[1].degree = 10;
    m.steps[3].degree = 3;
    showPhrase (m);

    // Range item 1 leaves 7 rows, degrees 0 to 6. Degrees 20 and 10 are pulled down to 6, the lock
    // on step 0 is kept, and degree 3 is left alone.
    choose ("range", 1); // 7 rows
    const auto shown = processor.getMelody();
    EXPECT_EQ (shown.range, 1);
    EXPECT_EQ (shown.steps[0], (kv::MelodyStep { 6, false, false, false, true }));
    EXPECT_EQ (shown.steps[1].degree, 6);
    EXPECT_EQ (shown.steps[3].degree, 3);
    for (const auto& step : shown.steps)
        EXPECT_LE (step.degree, 6);
    EXPECT_TRUE (panel().shownMelody() == shown);
    EXPECT_EQ (control<juce::Slider> (MelodyPanel::degreeId).getMaximum(), 6.0);
}

TEST_F (MelodyPanelRules, FewerStepsMoveTheSelectionOntoTheLastStep)
{
    auto m = basePhrase();
    m.length = 64;
    showPhrase (m);
    // Columns are 998 / 64, about 15.6 pixels wide. Step 40 starts at 54 + 623 = 677, and the
    // extra 5 pixels land inside it at x = 682.
    selectStep (54 + 40 * 998 / 64 + 5);
    ASSERT_EQ (panel().getSelectedStep(), 40);

    // Length item 1 is 16 steps. The selection at 40 no longer exists and is clamped to the last
    // step, 15, which the step info label shows one-based as "STEP 16".
    choose ("length", 1);
    EXPECT_EQ (processor.getMelody().length, 16);
    EXPECT_EQ (panel().getSelectedStep(), 15);
    EXPECT_TRUE (control<juce::Label> (MelodyPanel::stepInfoId).getText().startsWith ("STEP 16  /"));
}

struct SeedCase
{
    const char* typed;
    uint32_t seed; // 0: refused
};

TEST_F (MelodyPanelRules, GenerateTakesOnlySeedsFromOneTo4294967295)
{
    // Zero and an empty field are refused, and so is 4294967296, one past the largest 32-bit
    // value. Leading zeros are accepted, so "0000000042" gives 42.
    const SeedCase cases[] {
        { "0", 0 }, { "", 0 }, { "4294967296", 0 }, { "9999999999", 0 }, { "1", 1 }, { "0000000042", 42 }, { "4294967295", 4294967295u }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        showPhrase (basePhrase());
        // Clearing the status first means each case sees only the message from its own press.
        control<juce::Label> (MelodyPanel::statusId).setText ("", juce::dontSendNotification);
        typeSeed (c.typed);
        press ("GENERATE");

        auto expected = basePhrase();
        // A refused seed leaves the phrase exactly as it was; an accepted one equals a default
        // generation from that seed.
        if (c.seed != 0)
        {
            expected.seed = c.seed;
            expected.generate (false);
        }
        EXPECT_TRUE (processor.getMelody() == expected);
        EXPECT_EQ (status(), c.seed == 0 ? "Seed must be 1 to 4294967295" : "");
    }
}

TEST_F (MelodyPanelRules, MutateAndNewSeedMoveToAFreshSeedAndShowIt)
{
    auto m = basePhrase();
    m.seed = 4294967295u;
    // Step 4 has its lock flag set, so MUTATE must carry it over unchanged.
    m.steps[4] = { 9, false, true, false, true };
    showPhrase (m);

    press ("MUTATE");
    auto mutated = m;
    mutated.seed = 1; // wraps past the largest seed
    // The expected phrase is built the way MUTATE builds it, with generate(true) on the wrapped
    // seed.
    mutated.generate (true);
    EXPECT_TRUE (processor.getMelody() == mutated);
    EXPECT_EQ (processor.getMelody().steps[4], m.steps[4]); // locked
    EXPECT_EQ (control<juce::TextEditor> (MelodyPanel::seedId).getText(), "1");

    press ("NEW SEED");
    const auto fresh = processor.getMelody();
    // The test requires NEW SEED to produce an odd seed.
    EXPECT_EQ (fresh.seed % 2, 1u);
    EXPECT_EQ (control<juce::TextEditor> (MelodyPanel::seedId).getText(), juce::String (fresh.seed));
    auto expected = mutated;
    expected.seed = fresh.seed;
    // NEW SEED regenerates the whole phrase with generate(false) from the new seed, starting from
    // the mutated phrase's settings.
    expected.generate (false);
    EXPECT_TRUE (fresh == expected);
}

struct GateCase
{
    float arpMode;
    const char* label;
    const char* firstExportItem;
};

TEST_F (MelodyPanelRules, TheGateSliderEditsTheSharedArpGateWhileArpIsOn)
{
    // Each case pairs the arpeggiator mode with the gate label it expects and the first item of
    // the export box.
    const GateCase cases[] { { 0.0f, "Gate %", "Export: Melody Lab" }, { 1.0f, "ARP gate %", "Export: Melody + ARP" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        editor_testing::setParameter (processor, "arpGate", 0.5f);
        editor_testing::setParameter (processor, "arp", c.arpMode);
        showPhrase (basePhrase());
        runMessages (120); // the panel follows the parameters on its own
        EXPECT_EQ (labelLeftOf ("gate"), c.label);
        EXPECT_EQ (control<juce::ComboBox> (MelodyPanel::exportSourceId).getText(), c.firstExportItem);
        const bool arpOn = c.arpMode != 0.0f;
        // With ARP on, the slider shows the shared arpGate (0.5 as 50). With ARP off, it shows the
        // phrase's own gate, 65.
        EXPECT_EQ (control<juce::Slider> ("gate").getValue(), arpOn ? 50.0 : 65.0);

        // The recorder starts after the parameters were set, so it sees only the gestures caused
        // by the slider move.
        editor_testing::GestureRecorder gestures (processor);
        slide ("gate", 30.0);
        // With ARP on, moving to 30 writes 0.3 to arpGate and leaves the phrase gate at 65. With
        // ARP off, the phrase gate becomes 30 and arpGate stays at 0.5.
        EXPECT_NEAR (editor_testing::rawValue (processor, "arpGate"), arpOn ? 0.3f : 0.5f, 1.0e-6f);
        EXPECT_EQ (processor.getMelody().gate, arpOn ? 65 : 30);
        const std::vector<std::string> oneGesture { "+arpGate", "-arpGate" };
        // Only an arpGate edit reaches the host, as one begin/end pair. A phrase gate edit
        // produces no gesture at all.
        EXPECT_EQ (gestures.events, arpOn ? oneGesture : std::vector<std::string> {});
    }
}
} // namespace
