// kelvane-cli snapshot, run as users run it (needs a display: ctest runs under xvfb-run).

#include "CliRunner.h"
#include "StateFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace testing_support;

namespace
{
// Adds nothing to ScratchFolder; each test gets a scratch folder for its images and bounds files.
struct CliSnapshot : ScratchFolder
{};

TEST_F (CliSnapshot, WritesThePageAndWhereEveryControlSitsInCanvasUnits)
{
    const auto png = folder.getChildFile ("design.png");
    const auto json = folder.getChildFile ("design.json");
    const auto run = runCli ({ "snapshot", "--page", "DESIGN", "--out", png.getFullPathName(), "--scale", "0.55", "--program", "42",
                               "--bounds", json.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto image = juce::ImageFileFormat::loadFrom (png);
    // The image is the canvas scaled by 0.55: 1120 × 0.55 = 616 wide and 880 × 0.55 = 484 high.
    EXPECT_EQ (image.getWidth(), 616);
    EXPECT_EQ (image.getHeight(), 484);

    const auto bounds = juce::JSON::parse (json);
    EXPECT_EQ (bounds["page"].toString(), "DESIGN");
    EXPECT_DOUBLE_EQ ((double) bounds["scale"], 0.55);
    const auto* components = bounds["components"].getArray();
    ASSERT_NE (components, nullptr);

    // Returns the first component matching both type and text; otherwise it records a failure and
    // returns a void var, so later checks read zeros instead of crashing.
    auto find = [&] (const char* type, const char* text) -> juce::var {
        for (const auto& c : *components)
            if (c["type"].toString() == type && c["text"].toString() == text)
                return c;
        ADD_FAILURE() << type << " " << text;
        return {};
    };
    const auto panic = find ("TextButton", "PANIC"); // canvas units, whatever the scale
    // Positions are in canvas units, unscaled; at 0.55 the button's pixel position would differ.
    EXPECT_EQ ((int) panic["x"], 988);
    EXPECT_EQ ((int) panic["y"], 105);
    EXPECT_EQ ((int) panic["w"], 108);
    EXPECT_EQ (panic["parent"].toString(), "KelvaneEditor");
    EXPECT_TRUE (find ("TextButton", "DESIGN").isObject());
    EXPECT_EQ ((int) find ("MidiKeyboardComponent", "")["y"], 779);
    // The preset box shows the chosen program; its text label sits inside it, offset by its position.
    const auto presetText = juce::String ("043  /  ") + kv::presets()[42].name;
    EXPECT_EQ (find ("ComboBox", presetText.toRawUTF8())["componentID"].toString(), "presetBox");
    // The label's x includes the combo box's own offset, so it lands to the right of 260.
    EXPECT_GT ((int) find ("Label", presetText.toRawUTF8())["x"], 260);
    for (const auto& c : *components)
        EXPECT_NE (c["text"].toString(), "MELODY ON") << "the toggle shows on the SOUND page only";
}

TEST_F (CliSnapshot, RefusesBadArgumentsAndReportsUnwritableFiles)
{
    const auto png = folder.getChildFile ("x.png").getFullPathName();
    struct Case
    {
        juce::StringArray args;
        int exitCode;
    };
    // Unknown page, missing page, missing --out, scale 2, program 240 and an unknown option are
    // usage errors (exit 2); only a folder that does not exist fails the write (exit 1).
    const Case cases[] {
        { { "snapshot", "--page", "MIXER", "--out", png }, 2 },
        { { "snapshot", "--out", png }, 2 },
        { { "snapshot", "--page", "SOUND" }, 2 },
        { { "snapshot", "--page", "SOUND", "--out", png, "--scale", "2" }, 2 },
        { { "snapshot", "--page", "SOUND", "--out", png, "--program", "240" }, 2 },
        { { "snapshot", "--page", "SOUND", "--out", png, "--colour", "red" }, 2 },
        { { "snapshot", "--page", "SOUND", "--out", folder.getChildFile ("none/x.png").getFullPathName() }, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (runCli (c.args).exitCode, c.exitCode) << c.args.joinIntoString (" ");
    // No case, refused or failed, may leave x.png behind.
    EXPECT_FALSE (folder.getChildFile ("x.png").exists());
}

TEST_F (CliSnapshot, ReplacesAnOldImageOnlyWithAComplete)
{
    const auto png = folder.getChildFile ("fx.png");
    // Plain text stands in the old file's place; after the snapshot it must load as a full
    // 1120-wide image at the default scale.
    ASSERT_TRUE (png.replaceWithText ("old"));
    ASSERT_EQ (runCli ({ "snapshot", "--page", "EFFECTS", "--out", png.getFullPathName() }).exitCode, 0);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (png).getWidth(), 1120);
    // One child entry remains, so the image is written without leaving an extra file beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temporary file left
}
} // namespace
