/*
 * Writes a melody as a ValueTree or as XML text and reads it back, through kv::melodyTree,
 * kv::melodyXml, kv::readMelody and kv::readMelodyXml. The tests pin the stored form: sixteen
 * integer properties in a fixed order, then sixty-four step children. Each check goes through
 * storedTree, which parses the XML so every value arrives as text, as it would from a saved file.
 * Any tree or text the writer could not have produced must be refused, and the target melody must
 * be left exactly as it was. The XML reader also caps the text at 32768 characters and refuses
 * markup beyond plain elements and attributes.
 */
#include "melody/io/MelodyTree.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Values near the edges of their ranges (largest seed, 64 steps, tempo 240). After generate, steps
// 7 and 63 are overwritten by hand so that set flags are written and read back as well.
kv::Melody sample()
{
    kv::Melody m;
    m.key = 9;
    m.octave = 2;
    m.scale = 10;
    m.harmony = 5;
    m.progression = 3;
    m.length = 64;
    m.style = 2;
    m.range = 3;
    m.density = 10;
    m.accents = 100;
    m.slides = 0;
    m.gate = 95;
    m.swing = 60;
    m.tempo = 240;
    m.seed = 4294967295u;
    m.generate (false);
    m.steps[7] = { 14, true, false, true, true };
    m.steps[63] = { 3, false, true, false, true };
    return m;
}

// The tree as it arrives from stored XML: every property a string.
juce::ValueTree storedTree (const kv::Melody& m)
{
    return juce::ValueTree::fromXml (kv::melodyXml (m));
}

using Damage = std::function<void (juce::ValueTree&)>;

void set (juce::ValueTree& t, const char* name, const char* text) { t.setProperty (name, juce::String (text), nullptr); }
void setStep (juce::ValueTree& t, int k, const char* name, const char* text) { t.getChild (k).setProperty (name, juce::String (text), nullptr); }
} // namespace

TEST (MelodyStorage, WrittenTreesReadBackEqualAsTreeAndAsXml)
{
    // The second melody is a default one that has only been generated, so both edge values and
    // defaults are checked.
    for (const auto& m : { sample(), [] { kv::Melody d; d.generate (false); return d; }() })
    {
        kv::Melody fromTree, fromXml;
        ASSERT_TRUE (kv::readMelody (kv::melodyTree (m), fromTree));
        EXPECT_EQ (fromTree, m);
        ASSERT_TRUE (kv::readMelodyXml (kv::melodyXml (m), fromXml));
        EXPECT_EQ (fromXml, m);
    }
}

TEST (MelodyStorage, WritesSixteenIntegerPropertiesInOrderAndSixtyFourSteps)
{
    const auto tree = kv::melodyTree (sample());
    const char* order[] { "version", "seed", "key", "octave", "scale", "harmony", "progression", "length",
                          "style", "range", "density", "accents", "slides", "gate", "swing", "tempo" };
    ASSERT_EQ (tree.getNumProperties(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), order[i]);
    // The seed is stored as the decimal text of the full unsigned 32-bit value, not as a signed or
    // wrapped number.
    EXPECT_EQ (tree["seed"].toString(), "4294967295");
    ASSERT_EQ (tree.getNumChildren(), 64);
    // Read from the parsed XML, where each flag is stored as the text "1" or "0".
    const auto step7 = storedTree (sample()).getChild (7);
    EXPECT_EQ (step7["degree"].toString(), "14");
    EXPECT_EQ (step7["rest"].toString(), "1");
    EXPECT_EQ (step7["accent"].toString(), "0");
    EXPECT_EQ (step7.getPropertyName (4).toString(), "locked");
}

// Each damage turns a valid stored tree into one the writer could not have produced.
TEST (MelodyStorage, RefusesEveryMalformedTreeAndLeavesTheRecordAlone)
{
    // Numbers must be plain decimal: no sign, leading zero, space, fraction or hex. 4294967536 is
    // 2^32 + 240 and 4294967296 is 2^32, so a reader that wrapped to 32 bits would get a valid 240
    // or 0. The degree bound is range × scale size: 15 = 3 × 5 is refused, and 6 passes at range 3
    // but not at range 1, where the bound is 5.
    const std::pair<const char*, Damage> damages[] {
        { "wrong type", [] (auto& t) { t = t.createCopy(); auto c = juce::ValueTree ("MELODIE"); c.copyPropertiesAndChildrenFrom (t, nullptr); t = c; } },
        { "seventeenth property", [] (auto& t) { set (t, "extra", "1"); } },
        { "missing tempo", [] (auto& t) { t.removeProperty ("tempo", nullptr); } },
        { "missing version", [] (auto& t) { t.removeProperty ("version", nullptr); set (t, "other", "1"); } },
        { "version 2", [] (auto& t) { set (t, "version", "2"); } },
        { "63 steps", [] (auto& t) { t.removeChild (63, nullptr); } },
        { "65 steps", [] (auto& t) { t.appendChild (t.getChild (0).createCopy(), nullptr); } },
        { "key with leading zero", [] (auto& t) { set (t, "key", "09"); } },
        { "key as 9.0", [] (auto& t) { set (t, "key", "9.0"); } },
        { "key with a space", [] (auto& t) { set (t, "key", " 9"); } },
        { "key empty", [] (auto& t) { set (t, "key", ""); } },
        { "key plus sign", [] (auto& t) { set (t, "key", "+9"); } },
        { "swing minus zero", [] (auto& t) { set (t, "swing", "-0"); } },
        { "tempo past 32 bits", [] (auto& t) { set (t, "tempo", "4294967536"); } },
        { "length 48", [] (auto& t) { set (t, "length", "48"); } },
        { "key 12", [] (auto& t) { set (t, "key", "12"); } },
        { "seed 0", [] (auto& t) { set (t, "seed", "0"); } },
        { "seed past 32 bits", [] (auto& t) { set (t, "seed", "4294967296"); } },
        { "seed negative", [] (auto& t) { set (t, "seed", "-1"); } },
        { "seed in hex", [] (auto& t) { set (t, "seed", "0x10"); } },
        { "rest as true", [] (auto& t) { setStep (t, 5, "rest", "true"); } },
        { "slide as 2", [] (auto& t) { setStep (t, 5, "slide", "2"); } },
        { "locked missing", [] (auto& t) { t.getChild (9).removeProperty ("locked", nullptr); } },
        { "step with a sixth property", [] (auto& t) { setStep (t, 9, "velocity", "1"); } },
        { "step locked renamed", [] (auto& t) { t.getChild (9).removeProperty ("locked", nullptr); setStep (t, 9, "lock", "1"); } },
        { "step with a child", [] (auto& t) { t.getChild (3).appendChild (juce::ValueTree ("STEP"), nullptr); } },
        { "child of wrong type", [] (auto& t) { auto c = juce::ValueTree ("NOTE"); c.copyPropertiesFrom (t.getChild (2), nullptr); t.removeChild (2, nullptr); t.addChild (c, 2, nullptr); } },
        { "degree at range times scale size", [] (auto& t) { setStep (t, 40, "degree", "15"); } },
        { "negative degree", [] (auto& t) { setStep (t, 40, "degree", "-1"); } },
        { "degree fine for range 3, not for range 1", [] (auto& t) { setStep (t, 0, "degree", "6"); set (t, "range", "1"); } },
        { "binary seed", [] (auto& t) { t.setProperty ("seed", juce::var (juce::MemoryBlock ("\x01", 1)), nullptr); } },
    };
    const auto original = sample();
    for (const auto& [what, damage] : damages)
    {
        auto tree = storedTree (original);
        damage (tree);
        kv::Melody target;
        // The target is copied before reading, so a reader that changed some fields before
        // refusing the tree would fail this check.
        const kv::Melody before = target;
        EXPECT_FALSE (kv::readMelody (tree, target)) << what;
        EXPECT_EQ (target, before) << what;
    }
}

TEST (MelodyStorage, AcceptsTheWidestSeedAndTypedValues)
{
    auto tree = storedTree (sample());
    kv::Melody target;
    ASSERT_TRUE (kv::readMelody (tree, target));
    EXPECT_EQ (target.seed, 4294967295u);
    // Reading into a melody that already holds data must overwrite its seed, here with the
    // smallest accepted value.
    set (tree, "seed", "1");
    ASSERT_TRUE (kv::readMelody (tree, target));
    EXPECT_EQ (target.seed, 1u);
}

TEST (MelodyStorage, RefusesXmlTextThatIsOversizedNestedOrNotXml)
{
    const auto good = kv::melodyXml (sample());
    // Inserts spaces into the root tag until the text is exactly total characters long: 32768 is
    // accepted and one more is refused.
    const auto padded = [&] (int total) { return good.replace ("<MELODY ", "<MELODY " + juce::String::repeatedString (" ", total - good.length()) ); };
    kv::Melody target;
    EXPECT_TRUE (kv::readMelodyXml (padded (32768), target));
    EXPECT_FALSE (kv::readMelodyXml (padded (32769), target));

    // The reader accepts only elements and attributes. Text, comments, processing instructions,
    // CDATA, character references, base64-encoded properties, non-ASCII names, truncation and
    // 5000-deep nesting are all refused.
    const juce::String bad[] {
        "",
        "not xml",
        good.substring (0, good.length() / 2),
        good.replaceFirstOccurrenceOf ("/>", ">x</STEP>"), // text inside a step
        good.replaceFirstOccurrenceOf ("<STEP ", "y<STEP "),  // text beside the steps
        juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000),
        good.replace ("<MELODY ", "<MELODY base64:extra=\"AA==\" "),
        good.replace ("<MELODY ", "<MELODY base64:extra=\"4294967292.AAAA\" "), // a block of 2^64 - 4 bytes
        good.replaceFirstOccurrenceOf ("/>", "/> <?pi?>\ntext\n"), // JUCE's parser would never return
        good.replaceFirstOccurrenceOf ("/>", "/><!-- note -->"),
        good.trimEnd() + "&#x", // JUCE's parser would read past the end of the text
        good.replace ("seed=\"", "seed=\"&#x31;"),
        good.replaceFirstOccurrenceOf ("<STEP ", "<STEP caf\xc3\xa9=\"1\" "),
        good.replaceFirstOccurrenceOf ("/>", "/><![CDATA[x]]>"),
    };
    for (const auto& text : bad)
    {
        // A fresh melody for each text, so any write made before a refusal would show as a
        // difference from the default.
        kv::Melody untouched;
        EXPECT_FALSE (kv::readMelodyXml (text, untouched)) << text.substring (0, 80);
        EXPECT_EQ (untouched, kv::Melody {});
    }
}
