// The parameter controls as a user meets them: where each page puts them, that a
// parameter shown on two pages is one control that moves, their bindings, value texts,
// help texts and enabling rules, and what is painted behind them.

#include "editor/ParameterControls.h"
#include "EditorTestSupport.h"
#include "editor/PageTables.h"
#include "editor/Palette.h"

#include <set>

using namespace editor_testing;

namespace
{
constexpr EditorPage allPages[] { EditorPage::sound,   EditorPage::movement,  EditorPage::design, EditorPage::modEnv,
                                  EditorPage::effects, EditorPage::melodyLab, EditorPage::browser };

int indexOf (const char* id)
{
    return kv::paramIndex (id);
}

struct ControlsFixture : ::testing::Test
{
    ControlsFixture() { owner.setBounds (0, 0, 1120, 880); }

    juce::Component& control (const char* id)
    {
        const int index = indexOf (id);
        if (auto* knob = controls->knob (index))
            return *knob;
        return *controls->comboBox (index);
    }

    KelvaneProcessor processor;
    juce::Component owner;
    std::unique_ptr<ParameterControls> controls = std::make_unique<ParameterControls> (processor, owner);
};

enum class Part
{
    label,
    control
};

struct PlaceCase
{
    EditorPage page;
    const char* id;
    Part part;
    juce::Rectangle<int> bounds;
};

// Corners of the grid and both control kinds, worked out from the canvas geometry.
const PlaceCase places[] {
    { EditorPage::sound, "drive", Part::label, { 507, 376, 104, 18 } },
    { EditorPage::sound, "drive", Part::control, { 511, 393, 96, 62 } },
    { EditorPage::sound, "waveBank", Part::label, { 36, 296, 104, 18 } },
    { EditorPage::sound, "waveBank", Part::control, { 39, 326, 98, 28 } },
    { EditorPage::effects, "drive", Part::label, { 36, 296, 104, 18 } },
    { EditorPage::effects, "drive", Part::control, { 40, 313, 96, 62 } },
    { EditorPage::effects, "fxHighCut", Part::control, { 875, 535, 96, 62 } },
    { EditorPage::design, "stereoWidth", Part::control, { 254, 615, 96, 62 } },
    { EditorPage::modEnv, "lfo2FM", Part::label, { 614, 598, 104, 18 } },
    { EditorPage::movement, "lfoRate", Part::control, { 982, 615, 96, 62 } },
    { EditorPage::movement, "sequenceMode", Part::control, { 767, 326, 98, 28 } },
    { EditorPage::melodyLab, "macroBite", Part::control, { 924, 717, 163, 36 } },
    { EditorPage::melodyLab, "macroTone", Part::label, { 36, 724, 75, 20 } },
    { EditorPage::browser, "gain", Part::control, { 582, 27, 174, 40 } },
    { EditorPage::browser, "gain", Part::label, { 582, 10, 174, 19 } },
};
} // namespace

TEST_F (ControlsFixture, EachPagePlacesItsControlsOnTheCanvasGrid)
{
    for (const auto& place : places)
    {
        controls->layout (place.page);
        juce::Component& part = place.part == Part::label ? controls->label (indexOf (place.id)) : control (place.id);
        EXPECT_EQ (part.getBounds().toString(), place.bounds.toString()) << place.id << " on page " << (int) place.page;
        EXPECT_TRUE (part.isVisible()) << place.id;
    }
}

// A page shows exactly the parameters of its table plus the master output and macros,
// each inside its own group panel, and hides every other control.
TEST_F (ControlsFixture, APageShowsOnlyItsOwnControlsInsideTheirPanels)
{
    for (const auto page : allPages)
    {
        controls->layout (EditorPage::sound == page ? EditorPage::effects : EditorPage::sound); // leave others shown
        controls->layout (page);

        std::set<int> expected (pages::framed.begin(), pages::framed.end());
        std::map<int, juce::Rectangle<int>> panelOf;
        if (const auto* table = pages::tableOf (page))
            for (int j = 0; j < pages::numGroups; ++j)
                for (const int index : table->groups[(size_t) j])
                    if (index >= 0)
                    {
                        expected.insert (index);
                        panelOf[index] = { (j % 3) * 364 + 24, j < 3 ? 260 : 482, 344, 210 };
                    }

        for (int i = 0; i < kv::numParams; ++i)
        {
            juce::Component& shown = control (kv::specs[(size_t) i].id);
            const bool wanted = expected.count (i) > 0;
            EXPECT_EQ (controls->label (i).isVisible(), wanted) << kv::specs[(size_t) i].id << " page " << (int) page;
            EXPECT_EQ (shown.isVisible(), wanted) << kv::specs[(size_t) i].id << " page " << (int) page;
            if (panelOf.count (i) > 0)
            {
                EXPECT_TRUE (panelOf[i].contains (controls->label (i).getBounds())) << kv::specs[(size_t) i].id;
                EXPECT_TRUE (panelOf[i].contains (shown.getBounds())) << kv::specs[(size_t) i].id;
            }
        }
    }
}

TEST_F (ControlsFixture, AParameterOnTwoPagesIsOneControlThatMoves)
{
    const int children = owner.getNumChildComponents();
    controls->layout (EditorPage::sound);
    auto* driveOnSound = controls->knob (indexOf ("drive"));
    const auto soundBounds = driveOnSound->getBounds();
    setParameter (processor, "drive", 0.73f);

    controls->layout (EditorPage::effects);
    auto* driveOnEffects = controls->knob (indexOf ("drive"));
    EXPECT_EQ (driveOnSound, driveOnEffects);
    EXPECT_NE (driveOnEffects->getBounds(), soundBounds);
    EXPECT_NEAR (driveOnEffects->getValue(), 0.73, 1e-6);
    EXPECT_EQ (owner.getNumChildComponents(), children);
}

// Every label, knob and combo box is the owner's child once, and the scaled list names
// each of them exactly once with the parameter's controls after its label.
TEST_F (ControlsFixture, ScaledListHoldsEveryControlOnceInParameterOrder)
{
    std::vector<juce::Component*> scaled;
    controls->collectScaled (scaled);

    EXPECT_EQ ((int) scaled.size(), owner.getNumChildComponents());
    EXPECT_EQ ((int) std::set<juce::Component*> (scaled.begin(), scaled.end()).size(), (int) scaled.size());
    size_t at = 0;
    for (int i = 0; i < kv::numParams; ++i)
    {
        ASSERT_LT (at + 1, scaled.size());
        EXPECT_EQ (scaled[at++], &controls->label (i));
        EXPECT_EQ (scaled[at++], &control (kv::specs[(size_t) i].id));
        EXPECT_EQ (scaled[at - 1]->getComponentID(), kv::specs[(size_t) i].id);
        EXPECT_EQ (scaled[at - 1]->getParentComponent(), &owner);
    }
}

TEST_F (ControlsFixture, KnobsShowTheirValueWithTheParametersDecimals)
{
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] {
        { "cutoff", 1800.0f, "1800" }, { "cutoff", 1234.6f, "1235" }, { "attack", 0.005f, "0.005" },  { "sustain", 0.5f, "0.50" },
        { "delayMs", 375.4f, "375" },  { "lfo1Pan", -1.0f, "-1.00" }, { "macroTone", 0.25f, "0.25" }, { "gain", 0.65f, "0.65" },
    };
    for (const auto& c : cases)
    {
        setParameter (processor, c.id, c.value);
        auto* knob = controls->knob (indexOf (c.id));
        EXPECT_EQ (knob->getTextFromValue (knob->getValue()), c.text) << c.id << " at " << c.value;
    }
}

// What the user types into the value box reaches the parameter through its own text
// conversion; choosing a combo item sets the choice with the same index.
TEST_F (ControlsFixture, TypedValuesAndChosenItemsReachTheParameters)
{
    controls->layout (EditorPage::sound);
    auto* cutoff = controls->knob (indexOf ("cutoff"));
    juce::Label* valueBox = nullptr;
    for (auto* child : cutoff->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            valueBox = label;
    ASSERT_NE (valueBox, nullptr);
    EXPECT_TRUE (valueBox->isEditable());
    valueBox->setText ("440", juce::sendNotificationSync);
    EXPECT_NEAR (rawValue (processor, "cutoff"), 440.0f, 0.5f);

    controls->comboBox (indexOf ("waveSet"))->setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (processor, "waveSet"), 3.0f);
    controls->comboBox (indexOf ("filterEnvMode"))->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (processor, "filterEnvMode"), 1.0f);
}

// A box shows the name of its chosen item, also for the renamed "Decay" item of a new editor
// that the host has not yet sent any value.
TEST_F (ControlsFixture, EveryComboBoxShowsTheNameOfItsChosenItem)
{
    for (int i = 0; i < kv::numParams; ++i)
    {
        if (auto* box = controls->comboBox (i))
        {
            EXPECT_EQ (box->getText(), box->getItemText (box->getSelectedItemIndex())) << kv::specs[(size_t) i].id;
        }
    }
    auto* envelope = controls->comboBox (indexOf ("filterEnvMode"));
    EXPECT_EQ (envelope->getText(), "Decay");
    envelope->setSelectedId (2, juce::sendNotificationSync);
    envelope->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (envelope->getText(), "Decay");
}

TEST_F (ControlsFixture, DoubleClickAndAltClickReturnAKnobToItsDefault)
{
    struct Reset
    {
        const char* how;
        juce::ModifierKeys mods;
        int clicks;
    };
    for (const Reset& reset :
         { Reset { "double-click", juce::ModifierKeys::leftButtonModifier, 2 },
           Reset { "alt-click", juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 1 } })
    {
        setParameter (processor, "stereoWidth", 0.3f);
        auto* width = controls->knob (indexOf ("stereoWidth"));
        const auto event = mouseEvent (*width, { 40.0f, 30.0f }, reset.mods, reset.clicks);
        if (reset.clicks == 2)
            width->mouseDoubleClick (event);
        else
        {
            width->mouseDown (event);
            width->mouseUp (event);
        }
        EXPECT_FLOAT_EQ (rawValue (processor, "stereoWidth"), 1.0f) << reset.how;
        EXPECT_EQ (width->getTextFromValue (width->getValue()), "1.00") << reset.how;
    }
}

// A knob turns over 250 units of drag; with Shift held at the press, over 1250.
TEST_F (ControlsFixture, ShiftDragTurnsAKnobFiveTimesFiner)
{
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    const juce::ModifierKeys shifted (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    for (const auto& [mods, expected] : { std::pair { left, 0.7f }, std::pair { shifted, 0.54f }, std::pair { left, 0.7f } })
    {
        setParameter (processor, "drive", 0.5f);
        auto* drive = controls->knob (indexOf ("drive"));
        drive->mouseDown (mouseEvent (*drive, { 48.0f, 30.0f }, mods));
        drive->mouseDrag (mouseEvent (*drive, { 48.0f, -20.0f }, mods)); // 50 units up
        drive->mouseUp (mouseEvent (*drive, { 48.0f, -20.0f }, mods));
        EXPECT_NEAR (rawValue (processor, "drive"), expected, 1e-4f) << mods.isShiftDown();
    }
}

// The mouse wheel never turns a knob: scrolling the editor must not change the sound.
TEST_F (ControlsFixture, MouseWheelLeavesKnobsAlone)
{
    auto* cutoff = controls->knob (indexOf ("cutoff"));
    const float before = rawValue (processor, "cutoff");
    juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };
    cutoff->mouseWheelMove (mouseEvent (*cutoff, { 40.0f, 30.0f }, {}), wheel);
    EXPECT_EQ (rawValue (processor, "cutoff"), before);
}

// Renamed labels keep the display name in their help text, so the two can be told apart.
TEST_F (ControlsFixture, LabelsAndHelpTextsNameTheParameter)
{
    const struct
    {
        const char* id;
        const char* label;
        const char* tooltipStart;
    } cases[] {
        { "delay", "Echo mix", "Dotted delay: drag to adjust" }, { "space", "Room mix", "Cave space: drag to adjust" },
        { "gain", "MASTER OUTPUT", "Output: drag to adjust" },   { "macroBite", "BITE", "BITE: drag to adjust" },
        { "lfo2Pan", "L2 > Pan", "Independent bipolar route" },  { "stereoWidth", "Stereo width", "0 = mono, 1 = original stereo" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (controls->label (indexOf (c.id)).getText(), c.label);
        EXPECT_TRUE (controls->knob (indexOf (c.id))->getTooltip().startsWith (c.tooltipStart))
            << c.id << ": " << controls->knob (indexOf (c.id))->getTooltip();
    }
    auto* envelopeMode = controls->comboBox (indexOf ("filterEnvMode"));
    EXPECT_EQ (envelopeMode->getItemText (0), "Decay");
    EXPECT_EQ (envelopeMode->getItemText (1), "ADSR");
    EXPECT_TRUE (controls->comboBox (indexOf ("arp"))->getTooltip().isEmpty());
}

TEST_F (ControlsFixture, FilterEnvelopeControlsFollowTheEnvelopeMode)
{
    const char* adsr[] { "filterAttack", "filterDecay", "filterSustain", "filterRelease" };
    for (const bool adsrMode : { false, true, false })
    {
        controls->comboBox (indexOf ("filterEnvMode"))->setSelectedId (adsrMode ? 2 : 1, juce::sendNotificationSync);
        controls->updateEnabling (false);
        for (const char* id : adsr)
        {
            EXPECT_EQ (controls->label (indexOf (id)).isEnabled(), adsrMode) << id;
            EXPECT_EQ (controls->knob (indexOf (id))->isEnabled(), adsrMode) << id;
        }
        EXPECT_TRUE (controls->knob (indexOf ("filterEnv"))->isEnabled());
    }
}

// While the Melody Lab plays, its sequence and latch boxes are locked and cannot be
// opened; other boxes stay usable.
TEST_F (ControlsFixture, MelodyPlaybackLocksTheSequenceBoxes)
{
    controls->layout (EditorPage::movement);
    for (const bool playing : { true, false })
    {
        controls->updateEnabling (playing);
        for (const char* id : { "arpPattern", "sequenceMode", "arpLatch" })
        {
            auto* box = controls->comboBox (indexOf (id));
            EXPECT_EQ (box->isEnabled(), ! playing) << id;
            box->mouseDown (mouseEvent (*box, { 10.0f, 10.0f }));
            EXPECT_EQ (box->isPopupActive(), ! playing) << id;
            box->mouseUp (mouseEvent (*box, { 10.0f, 10.0f }));
            box->hidePopup();
        }
        EXPECT_TRUE (controls->comboBox (indexOf ("arp"))->isEnabled());
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    juce::PopupMenu::dismissAllActiveMenus();
}

// Releasing the controls first drops their attachments: later parameter changes touch
// nothing that is gone (the sanitizer build checks this) and no control stays behind.
TEST_F (ControlsFixture, ReleasingTheControlsLeavesTheParametersWorking)
{
    controls.reset();
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    setParameter (processor, "cutoff", 500.0f);
    setParameter (processor, "arp", 1.0f);
    EXPECT_NEAR (rawValue (processor, "cutoff"), 500.0f, 0.01f);
}

namespace
{
juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace

// Group panels (with the routing guide on MOD / ENV only) on the parameter pages; the
// macro cards on every page.
TEST_F (ControlsFixture, PanelsAndMacroCardsArePaintedOnTheirPages)
{
    const juce::Colour panel (palette::panel);
    for (const auto page : allPages)
    {
        juce::Image image (juce::Image::ARGB, 1120, 880, true);
        {
            juce::Graphics g (image);
            controls->paint (g, page);
        }
        const bool parameterPage = pages::tableOf (page) != nullptr;
        EXPECT_EQ (pixelAt (image, 30, 400) == panel, parameterPage) << (int) page;         // first group's panel
        EXPECT_EQ (pixelAt (image, 1000, 650) == panel, parameterPage) << (int) page;       // sixth group's panel
        EXPECT_EQ (pixelAt (image, 100, 750), panel) << (int) page;                         // first macro card
        EXPECT_EQ (pixelAt (image, 25, 730), juce::Colour (palette::accent)) << (int) page; // its hue bar

        int guideInk = 0;
        for (int y = 524; y < 666; ++y)
            for (int x = 770; x < 1070; ++x)
                guideInk += pixelAt (image, x, y) != panel && pixelAt (image, x, y).getAlpha() > 0;
        EXPECT_EQ (guideInk > 200, page == EditorPage::modEnv) << (int) page;
    }
}
