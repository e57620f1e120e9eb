/*
 * Tests the processor's state blob. A round trip must bring back parameters, program and phrase,
 * and must write the same bytes again. States from older schemas are migrated only in their exact
 * old shape. Damaged, malformed or oversized input must be refused as a whole, and a Snapshot
 * taken before and after shows the processor is left untouched. EditedProcessor changes the
 * program, several parameters and the phrase, so a restore that drops any of them shows up. Each
 * refusal case applies one XmlDamage to a freshly written or historical state, then passes it
 * through blobOf and restore.
 */
#include "melody/io/MelodyTree.h"
#include "StateFixture.h"

#include <functional>

using namespace testing_support;

namespace
{
// A processor whose every part differs from a fresh one.
struct EditedProcessor
{
    // Edited in the constructor, so every test that builds an EditedProcessor writes its state
    // only after all the edits are applied.
    KelvaneProcessor p;

    EditedProcessor()
    {
        // Program 7 is what the round-trip test and the layout test both check after writing.
        p.setCurrentProgram (7);
        // Stored as float, so the layout test compares against (double) 1234.5f rather than
        // 1234.5.
        setParameter (p, "cutoff", 1234.5f);
        setParameter (p, "attack", 0.0173f);
        // A negative value, so the round trip also covers a signed parameter.
        setParameter (p, "filterEnv", -3.3f);
        setParameter (p, "sequenceMode", 2.0f);
        // Sets the parameter at index 85 of kv::specs to its range maximum, so one end of a range
        // is covered too.
        setParameter (p, "lfo2FM", kv::specs[85].maximum);
        p.setMelody (unusualMelody());
    }
};

// Returns the phrase a fresh kv::Melody produces with generate (false); restores that carry no
// phrase are expected to yield exactly this.
kv::Melody defaultPhrase()
{
    kv::Melody m;
    m.generate (false);
    return m;
}

using XmlDamage = std::function<void (juce::XmlElement&)>;
} // namespace

TEST (PluginState, RoundTripRestoresParametersProgramAndPhraseAndSwitchesMelodyOff)
{
    EditedProcessor a;
    const auto blob = stateOf (a.p);

    KelvaneProcessor b;
    // Both are set away from their idle values so the checks below can see restore switch the
    // melody off and reset the display step to -1.
    b.melodyPlaying = true;
    b.displayStep = 5;
    ASSERT_TRUE (restore (b, blob));
    EXPECT_EQ (rawValues (b), rawValues (a.p));
    EXPECT_EQ (b.getCurrentProgram(), 7);
    EXPECT_EQ (b.getMelody(), unusualMelody());
    EXPECT_FALSE (b.melodyPlaying.load());
    EXPECT_EQ (b.displayStep.load(), -1);
    EXPECT_TRUE (b.resetRequested.load());
    EXPECT_EQ (stateOf (b), blob); // the restored state writes the same bytes

    // Restoring into the processor that wrote it changes nothing either.
    ASSERT_TRUE (restore (a.p, blob));
    EXPECT_EQ (stateOf (a.p), blob);
}

// Pins the written layout: root tag KELVANE with exactly three attributes in the order program,
// schemaVersion, melodyXml, then one child per parameter.
TEST (PluginState, WritesTheParameterTreeWithProgramVersionAndPhrase)
{
    EditedProcessor a;
    const auto xml = stateXml (a.p);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("KELVANE"));
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "program");
    EXPECT_EQ (xml->getAttributeValue (0), "7");
    EXPECT_EQ (xml->getAttributeName (1), "schemaVersion");
    EXPECT_EQ (xml->getAttributeValue (1), "5");
    EXPECT_EQ (xml->getAttributeName (2), "melodyXml");
    // The phrase travels as the text of an attribute, not as a child element, which is why the
    // child count below equals kv::numParams exactly.
    EXPECT_EQ (xml->getAttributeValue (2), kv::melodyXml (unusualMelody()));
    EXPECT_EQ (xml->getNumChildElements(), kv::numParams);
    EXPECT_EQ (param (*xml, "cutoff")->getDoubleAttribute ("value"), (double) 1234.5f);
}

// For each schema from 1 to 4, restore must succeed into a processor holding unusualMelody. It
// must take the stored parameters and leave the rest at spec defaults, set program schema * 11 and
// bring the default phrase. Writing again must then produce schema 5 with every parameter.
TEST (PluginState, MigratesEachHistoricalSchema)
{
    // Indexed by schema number: counts[schema] is how many leading kv::specs entries a state of
    // that schema stores, e.g. schema 3 stores indices 0 to 40.
    const int counts[] { 0, 26, 41, 45, 51 };
    for (int schema = 1; schema <= 4; ++schema)
    {
        const auto xml = historicalState (schema);
        ASSERT_NE (xml, nullptr) << schema;
        KelvaneProcessor p;
        p.setMelody (unusualMelody());
        ASSERT_TRUE (restore (p, blobOf (*xml))) << "schema " << schema;

        const auto values = rawValues (p);
        for (int i = 0; i < kv::numParams; ++i)
        {
            const auto& spec = kv::specs[(size_t) i];
            // With schema 2, index 25 expects the stored value and index 26 expects
            // spec.defaultValue, since 26 is not below counts[2].
            const float expected = i < counts[schema] ? (float) param (*xml, spec.id)->getDoubleAttribute ("value") : spec.defaultValue;
            // Stored texts pass through the parameter's normalised range, which may move them by a few ulps.
            EXPECT_NEAR (values[(size_t) i], expected, 1.0e-6f * std::max (1.0f, std::abs (expected)))
                << "schema " << schema << " " << spec.id;
        }
        // Each historical state carries its own program, so schema 4 must come back as program 44.
        EXPECT_EQ (p.getCurrentProgram(), schema * 11);
        EXPECT_EQ (p.getMelody(), defaultPhrase()) << "a state without a phrase brings the seed-1 phrase";

        // After migration the processor writes only the current shape, never the schema it read.
        const auto written = stateXml (p);
        EXPECT_EQ (written->getIntAttribute ("schemaVersion"), 5);
        EXPECT_EQ (written->getNumChildElements(), kv::numParams);
    }
    // Restoring a schema-1 state must leave these three parameters at 0.
    KelvaneProcessor p;
    ASSERT_TRUE (restore (p, blobOf (*historicalState (1))));
    EXPECT_EQ (rawValues (p)[(size_t) kv::paramIndex ("sequenceMode")], 0.0f);
    EXPECT_EQ (rawValues (p)[(size_t) kv::paramIndex ("filterSelect")], 0.0f);
    EXPECT_EQ (rawValues (p)[(size_t) kv::paramIndex ("filterEnvMode")], 0.0f);
}

// Older states are taken only in their exact historical shape.
TEST (PluginState, RefusesNearMissesOfHistoricalSchemas)
{
    // The schema to start from, a label for failure messages, and the one change that turns the
    // valid state into a near miss.
    struct Case
    {
        int schema;
        const char* what;
        XmlDamage damage;
    };
    // Taken together, the cases require the following. A schema-1 shape carries no schemaVersion
    // at all, a schema-2 shape needs the text 2 and nothing else, and each schema's parameter list
    // must match in count and ids. A version number alone does not decide the shape.
    const Case cases[] {
        { 1, "schema-1 count carrying a version", [] (auto& x) { x.setAttribute ("schemaVersion", 1); } },
        { 1, "schema-1 count claiming schema 2", [] (auto& x) { x.setAttribute ("schemaVersion", 2); } },
        { 1, "one parameter short", [] (auto& x) { x.removeChildElement (x.getChildElement (25), true); } },
        { 1, "a later parameter in place of an early one", [] (auto& x) { x.getChildElement (3)->setAttribute ("id", "pitchEnv"); } },
        { 2, "no version", [] (auto& x) { x.removeAttribute ("schemaVersion"); } },
        { 2, "version 3", [] (auto& x) { x.setAttribute ("schemaVersion", 3); } },
        { 2, "version as 2.0", [] (auto& x) { x.setAttribute ("schemaVersion", "2.0"); } },
        { 3, "one extra parameter", [] (auto& x) { auto* c = x.createNewChildElement ("PARAM"); c->setAttribute ("id", "macroTone"); c->setAttribute ("value", 0.5); } },
        { 3, "version 5", [] (auto& x) { x.setAttribute ("schemaVersion", 5); } },
        { 4, "one id duplicated", [] (auto& x) { x.getChildElement (50)->setAttribute ("id", "morph"); } },
        { 4, "version 4 with 86 parameters", [] (auto& x) {
              // Pads a schema-4 state with defaults up to the full current parameter list, so the
              // count matches the current shape while the version still says 4.
              for (int i = 51; i < kv::numParams; ++i)
              {
                  auto* c = x.createNewChildElement ("PARAM");
                  c->setAttribute ("id", kv::specs[(size_t) i].id);
                  c->setAttribute ("value", kv::specs[(size_t) i].defaultValue);
              } } },
    };
    for (const auto& c : cases)
    {
        auto xml = historicalState (c.schema);
        c.damage (*xml);
        KelvaneProcessor p;
        // Snapshot captures the whole processor, so the comparison below also catches a restore
        // that changed something before it refused.
        const Snapshot before (p);
        EXPECT_FALSE (restore (p, blobOf (*xml))) << c.what;
        EXPECT_TRUE (Snapshot (p) == before) << c.what;
    }
}

// Every damage is applied to a freshly written state of the edited source, and each must make
// restore fail. melodyPlaying is set true first, because a successful restore switches it off, so
// a restore that got partway would show up.
TEST (PluginState, RefusesMalformedCurrentStatesAsAWhole)
{
    const std::pair<const char*, XmlDamage> damages[] {
        { "wrong tag", [] (auto& x) { x.setTagName ("KELVANE2"); } },
        { "tag in lower case", [] (auto& x) { x.setTagName ("kelvane"); } },
        { "value above maximum", [] (auto& x) { param (x, "cutoff")->setAttribute ("value", 18000.5); } },
        { "value below minimum", [] (auto& x) { param (x, "attack")->setAttribute ("value", 0.0); } },
        { "fractional choice", [] (auto& x) { param (x, "sequenceMode")->setAttribute ("value", 1.5); } },
        { "choice past its list", [] (auto& x) { param (x, "sequenceMode")->setAttribute ("value", kv::specs[(size_t) kv::paramIndex ("sequenceMode")].maximum + 1); } },
        { "NaN value", [] (auto& x) { param (x, "morph")->setAttribute ("value", "nan"); } },
        { "infinite value", [] (auto& x) { param (x, "morph")->setAttribute ("value", "inf"); } },
        { "value that is not a number", [] (auto& x) { param (x, "morph")->setAttribute ("value", "abc"); } },
        { "value with trailing text", [] (auto& x) { param (x, "morph")->setAttribute ("value", "0.5x"); } },
        { "value too large for a float", [] (auto& x) { param (x, "cutoff")->setAttribute ("value", "1e300"); } },
        { "empty value", [] (auto& x) { param (x, "morph")->setAttribute ("value", ""); } },
        { "missing value", [] (auto& x) { param (x, "morph")->removeAttribute ("value"); } },
        { "missing id", [] (auto& x) { param (x, "morph")->removeAttribute ("id"); } },
        { "unknown id", [] (auto& x) { param (x, "morph")->setAttribute ("id", "morph2"); } },
        { "duplicated id", [] (auto& x) { param (x, "mix")->setAttribute ("id", "morph"); } },
        { "extra attribute on a parameter", [] (auto& x) { param (x, "mix")->setAttribute ("locked", 1); } },
        { "child inside a parameter", [] (auto& x) { param (x, "mix")->createNewChildElement ("PARAM"); } },
        { "child that is not a parameter", [] (auto& x) { x.getChildElement (4)->setTagName ("PARAMETER"); } },
        { "text beside the parameters", [] (auto& x) { x.addTextElement ("hello"); } },
        { "one parameter missing", [] (auto& x) { x.removeChildElement (x.getChildElement (40), true); } },
        { "no version", [] (auto& x) { x.removeAttribute ("schemaVersion"); } },
        { "version 4", [] (auto& x) { x.setAttribute ("schemaVersion", 4); } },
        { "version 6", [] (auto& x) { x.setAttribute ("schemaVersion", 6); } },
        { "version with a space", [] (auto& x) { x.setAttribute ("schemaVersion", " 5"); } },
        { "unknown root attribute", [] (auto& x) { x.setAttribute ("author", "me"); } },
        { "binary attribute claiming 2^64 - 4 bytes", [] (auto& x) { param (x, "mix")->setAttribute ("base64:value", "4294967292.AAAA"); } },
        { "program that is not a number", [] (auto& x) { x.setAttribute ("program", "seven"); } },
        { "program as 7.0", [] (auto& x) { x.setAttribute ("program", "7.0"); } },
        { "melodyXml of 32769 characters", [] (auto& x) {
              const auto text = x.getStringAttribute ("melodyXml");
              // Pads spaces into the MELODY start tag so the attribute grows from its current
              // length to exactly 32769 characters and stays well-formed; a 500-character phrase
              // would get 32269 spaces.
              x.setAttribute ("melodyXml", text.replace ("<MELODY ", "<MELODY " + juce::String::repeatedString (" ", 32769 - text.length()))); } },
        { "melodyXml with a degree out of range", [] (auto& x) {
              // Parses the stored phrase, sets degree 99 on its fourth child and writes it back,
              // so the text is still valid XML and only the phrase's own range check can refuse
              // it.
              auto tree = juce::ValueTree::fromXml (x.getStringAttribute ("melodyXml"));
              tree.getChild (3).setProperty ("degree", 99, nullptr);
              x.setAttribute ("melodyXml", tree.toXmlString()); } },
        { "melodyXml that is not XML", [] (auto& x) { x.setAttribute ("melodyXml", "MELODY"); } },
        { "melodyXml empty", [] (auto& x) { x.setAttribute ("melodyXml", ""); } },
    };
    // One edited source serves all cases; each iteration writes its own XML from it before
    // damaging it.
    EditedProcessor source;
    for (const auto& [what, damage] : damages)
    {
        auto xml = stateXml (source.p);
        damage (*xml);
        KelvaneProcessor p;
        p.melodyPlaying = true;
        const Snapshot before (p);
        EXPECT_FALSE (restore (p, blobOf (*xml))) << what;
        EXPECT_TRUE (Snapshot (p) == before) << what;
    }
}

// Blobs are laid out as the hand-built ones below show: a leading int, the UTF-8 byte count of the
// text, the text, then a zero byte. Every damage here must be refused without touching p.
TEST (PluginState, RefusesDamagedBlobs)
{
    EditedProcessor source;
    const auto blob = stateOf (source.p);
    KelvaneProcessor p;
    const Snapshot before (p);

    // Every truncation that cuts into the XML text (the last byte is its terminator).
    for (size_t size = 0; size + 1 < blob.getSize(); size += 13)
        ASSERT_FALSE (p.restorePatch (blob.getData(), (int) size)) << size;

    // Flips the lowest bit of the first byte, which lies inside the leading int.
    auto wrongMagic = blob;
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    EXPECT_FALSE (restore (p, wrongMagic));

    auto longerThanTheBlob = blob;
    // The second 32-bit word is the text's byte count; adding 2 makes it claim more text than the
    // blob holds.
    static_cast<uint32_t*> (longerThanTheBlob.getData())[1] += 2;
    EXPECT_FALSE (restore (p, longerThanTheBlob));

    auto zeroLength = blob;
    static_cast<uint32_t*> (zeroLength.getData())[1] = 0;
    // A zero length while the full text still follows it.
    EXPECT_FALSE (restore (p, zeroLength));

    // Bytes our writer never produces, inside the phrase text where the XML parser would take them.
    const std::string bytes (static_cast<const char*> (blob.getData()), blob.getSize());
    // "MELODY version" is found at its M, so adding 8 lands on the e of version inside the phrase
    // text.
    const auto phraseAt = bytes.find ("MELODY version") + 8;
    ASSERT_LT (phraseAt, bytes.size());
    // 0xff never occurs in UTF-8, 0xc3 opens a two-byte sequence that the next ASCII byte cannot
    // finish, 0x00 cuts the text short, and 0x01 is a control character.
    for (const unsigned char byte : { 0xffu, 0xc3u, 0x00u, 0x01u })
    {
        auto notAscii = blob;
        static_cast<unsigned char*> (notAscii.getData())[phraseAt] = byte;
        EXPECT_FALSE (restore (p, notAscii)) << (int) byte;
    }

    // A null pointer with a positive size, then a negative size over valid data.
    EXPECT_FALSE (p.restorePatch (nullptr, 100));
    EXPECT_FALSE (p.restorePatch (blob.getData(), -5));

    // Markup that would exhaust the stack or hang JUCE's parser is refused before parsing.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8);
    // The cases are 100000 nested elements, a processing instruction and loose text after the
    // first self-closed element, and an unterminated character reference in place of the closing
    // tag.
    const juce::String unsafe[] {
        "<KELVANE>" + juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000) + "</KELVANE>",
        text.replaceFirstOccurrenceOf ("/>", "/> <?pi?>\ntext\n"),
        text.replaceFirstOccurrenceOf ("</KELVANE>", "&#x"),
    };
    for (const auto& xmlText : unsafe)
    {
        juce::MemoryOutputStream out;
        // Rebuilds the blob around each text in the same layout, so only the text itself can cause
        // the refusal.
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8());
        out << xmlText;
        out.writeByte (0);
        EXPECT_FALSE (p.restorePatch (out.getData(), (int) out.getDataSize())) << xmlText.substring (0, 60);
    }

    EXPECT_TRUE (Snapshot (p) == before);
}

// Cases: 500 becomes 239, -3 becomes 0, 239 stays 239, 99999999999 (past the int range) becomes
// 239, and a missing attribute gives 0.
TEST (PluginState, ProgramIsLimitedToTheBankAndDefaultsToZero)
{
    const std::pair<const char*, int> cases[] { { "500", 239 }, { "-3", 0 }, { "239", 239 }, { "99999999999", 239 }, { nullptr, 0 } };
    EditedProcessor source;
    for (const auto& [text, expected] : cases)
    {
        auto xml = stateXml (source.p);
        if (text != nullptr)
            xml->setAttribute ("program", text);
        else
            xml->removeAttribute ("program");
        KelvaneProcessor p;
        // Starting at program 3 means a missing attribute must actively set 0 rather than keep the
        // old program.
        p.setCurrentProgram (3);
        ASSERT_TRUE (restore (p, blobOf (*xml))) << (text ? text : "missing");
        EXPECT_EQ (p.getCurrentProgram(), expected);
        EXPECT_EQ (rawValues (p), rawValues (source.p)) << "the program's own sound is not applied";
    }
}

// Dropping melodyXml from a current state still restores successfully, and it replaces the held
// unusual phrase with the default one.
TEST (PluginState, CurrentStateWithoutPhraseBringsTheDefaultPhrase)
{
    EditedProcessor source;
    auto xml = stateXml (source.p);
    xml->removeAttribute ("melodyXml");
    KelvaneProcessor p;
    p.setMelody (unusualMelody());
    ASSERT_TRUE (restore (p, blobOf (*xml)));
    EXPECT_EQ (p.getMelody(), defaultPhrase());
}

// setStateInformation reports nothing back, so the test reads the effect: four bytes of junk leave
// program 0, and a valid blob applies program and phrase.
TEST (PluginState, SetStateInformationTakesValidStatesAndIgnoresOthers)
{
    EditedProcessor source;
    const auto blob = stateOf (source.p);
    KelvaneProcessor p;
    p.setStateInformation ("junk", 4);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.getCurrentProgram(), 7);
    EXPECT_EQ (p.getMelody(), unusualMelody());
}

// Skewed ranges do not map values to 0..1 and back exactly; a saved value must still
// come back exactly, whatever normalised position the host left the parameter at.
TEST (PluginState, EveryValueAParameterCanTakeRestoresExactly)
{
    // A fixed seed, so any failing round repeats.
    juce::Random random (77);
    for (int round = 0; round < 20; ++round)
    {
        KelvaneProcessor a;
        // Positions are set through the host's normalised interface, so raw values land wherever
        // the skewed ranges map them. The comparison below uses exact equality, not a tolerance.
        for (auto* parameter : a.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        KelvaneProcessor b;
        ASSERT_TRUE (restore (b, stateOf (a)));
        ASSERT_EQ (rawValues (b), rawValues (a)) << round;
    }
}

// A stored value need not be one the parameter produced itself (older versions, hand
// edits); once taken over, it must survive further save and restore cycles unchanged.
TEST (PluginState, TakenOverValuesStayFixedThroughFurtherRoundTrips)
{
    EditedProcessor source;
    juce::Random random (1234);
    for (int round = 0; round < 8; ++round)
    {
        auto xml = stateXml (source.p);
        for (int i = 0; i < kv::numParams; ++i)
        {
            const auto& spec = kv::specs[(size_t) i];
            // Round 0 puts every parameter at its minimum and round 1 at its maximum; later rounds
            // pick random positions.
            const float t = round == 0 ? 0.0f : round == 1 ? 1.0f : random.nextFloat();
            // A choice rounds to a list entry, e.g. t 0.6 with maximum 3 gives 1.8, then 2; a
            // continuous value interpolates linearly between minimum and maximum.
            const float value = spec.isChoice() ? std::round (t * spec.maximum) : spec.minimum + t * (spec.maximum - spec.minimum);
            // The clamp keeps float rounding at t = 1 inside the range; the value is written with
            // 9 decimal places, as a hand-edited file might carry it.
            param (*xml, spec.id)->setAttribute ("value", juce::String (std::clamp (value, spec.minimum, spec.maximum), 9));
        }
        KelvaneProcessor first, second;
        ASSERT_TRUE (restore (first, blobOf (*xml))) << round;
        // The second processor restores what the first wrote; equal raw values and equal bytes
        // show the value fixed on the first restore stays fixed.
        const auto written = stateOf (first);
        ASSERT_TRUE (restore (second, written));
        const auto a = rawValues (first), b = rawValues (second);
        for (int i = 0; i < kv::numParams; ++i)
            EXPECT_EQ (b[(size_t) i], a[(size_t) i]) << "round " << round << " " << kv::specs[(size_t) i].id;
        EXPECT_EQ (stateOf (second), written) << round;
    }
}
