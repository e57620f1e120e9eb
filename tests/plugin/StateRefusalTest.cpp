// What the state reader tells the person who edited a patch: the rule a refused state
// broke and the part of the state that broke it. Also: comments, which people add to
// a sound they edit by hand, are taken; other markup stays refused.

#include "StateFixture.h"
#include "shell/StateReader.h"

#include <functional>

using namespace testing_support;

namespace
{
// Passed to readState as the expected root tag; the wrong-tag case expects it named as <KELVANE>.
const juce::Identifier stateType { "KELVANE" };

// The rule is seeded with none, so a false return that fills in no reason shows up as none in the
// comparison.
kv::Refusal refusalOf (const juce::MemoryBlock& blob)
{
    kv::RestoredState restored;
    kv::Refusal why;
    why.rule = kv::StateRefusal::none;
    EXPECT_FALSE (kv::readState (blob.getData(), (int) blob.getSize(), stateType, restored, &why));
    return why;
}

// Writes binary XML around raw text, so a test can feed markup that an XmlElement cannot carry:
// DOCTYPE, CDATA, comments, processing instructions. The layout is a header int, the text's
// length, the text, then a zero byte.
juce::MemoryBlock blobOfText (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length is counted in UTF-8 bytes, not characters.
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out << xmlText;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The XML text of a processor's state, as a hand edit starts from it.
juce::String textOf (KelvaneProcessor& p)
{
    return stateXml (p)->toString();
}

using XmlDamage = std::function<void (juce::XmlElement&)>;

// Appends PARAM children for specs from index from to the end, at their defaults. A schema-4 file
// holds 51 parameters, so from = 51 adds 35 and reaches the current 86.
void addDefaults (juce::XmlElement& x, int from)
{
    for (int i = from; i < kv::numParams; ++i)
    {
        auto* c = x.createNewChildElement ("PARAM");
        c->setAttribute ("id", kv::specs[(size_t) i].id);
        c->setAttribute ("value", kv::specs[(size_t) i].defaultValue);
    }
}
} // namespace

// Each damaged state is refused by the rule it breaks, and the description names what
// broke it, in one line.
TEST (StateRefusal, NamesTheRuleAndWhatBrokeIt)
{
    struct Case
    {
        // 0 takes the state of source; 1 to 4 take the checked-in file of that schema.
        int schema; // 0: a current state
        const char* what;
        XmlDamage damage;
        kv::StateRefusal rule;
        std::string names; // a part of the description
    };
    using R = kv::StateRefusal;
    // Counts in the expected texts follow from the data: schema 1 holds 26 parameters, so removing
    // child 25 leaves 25; schema 3 holds 45, so one more gives 46; child 50 is the last of schema
    // 4's 51, renamed to duplicate morph. A 5000-character value is cut to 40 characters plus
    // "...", and a line break is written as \x0a, so the description stays one line.
    const Case cases[] {
        { 1, "schema-1 count carrying a version", [] (auto& x) { x.setAttribute ("schemaVersion", 1); }, R::versionMismatch,
          "schemaVersion = \"1\" (schema 1 states carry no version)" },
        { 1, "schema-1 count claiming schema 2", [] (auto& x) { x.setAttribute ("schemaVersion", 2); }, R::versionMismatch,
          "26 parameters with schemaVersion = \"2\"" },
        { 1, "schema 1 one parameter short", [] (auto& x) { x.removeChildElement (x.getChildElement (25), true); }, R::versionMismatch,
          "25 parameters with no schemaVersion" },
        { 1, "schema 1 with a later parameter", [] (auto& x) { x.getChildElement (3)->setAttribute ("id", "pitchEnv"); },
          R::versionMismatch, "schema 1 holds the first 26 parameters; sub is missing" },
        { 2, "schema 2 without its version", [] (auto& x) { x.removeAttribute ("schemaVersion"); }, R::versionMismatch,
          "41 parameters with no schemaVersion" },
        { 2, "schema 2 version as 2.0", [] (auto& x) { x.setAttribute ("schemaVersion", "2.0"); }, R::versionMismatch,
          "schemaVersion = \"2.0\"" },
        { 2, "schema 2 value above its maximum", [] (auto& x) { param (x, "glide")->setAttribute ("value", 99); }, R::valueOutOfRange,
          "glide = \"99\" (a number within 0..0.3)" },
        { 3, "schema 3 one extra parameter",
          [] (auto& x) {
              auto* c = x.createNewChildElement ("PARAM");
              c->setAttribute ("id", "macroTone");
              c->setAttribute ("value", 0.5);
          },
          R::versionMismatch, "46 parameters with schemaVersion = \"3\"" },
        { 3, "schema 3 claiming 5", [] (auto& x) { x.setAttribute ("schemaVersion", 5); }, R::versionMismatch,
          "45 parameters with schemaVersion = \"5\"" },
        { 4, "schema 4 one id duplicated", [] (auto& x) { x.getChildElement (50)->setAttribute ("id", "morph"); }, R::duplicatedId,
          "id = \"morph\" appears twice" },
        { 4, "schema 4 with 86 parameters", [] (auto& x) { addDefaults (x, 51); }, R::versionMismatch,
          "86 parameters with schemaVersion = \"4\"" },
        { 4, "schema 4 with an unknown id", [] (auto& x) { x.getChildElement (7)->setAttribute ("id", "shimmer"); }, R::unknownId,
          "id = \"shimmer\"" },
        { 0, "wrong tag", [] (auto& x) { x.setTagName ("KELVANE2"); }, R::wrongType, "root element <KELVANE2>, expected <KELVANE>" },
        { 0, "value with trailing text", [] (auto& x) { param (x, "cutoff")->setAttribute ("value", "800abc"); }, R::valueOutOfRange,
          "cutoff = \"800abc\" (a number within 25..18000)" },
        { 0, "value above its maximum", [] (auto& x) { param (x, "cutoff")->setAttribute ("value", 18000.5); }, R::valueOutOfRange,
          "cutoff = \"18000.5\"" },
        { 0, "fractional choice", [] (auto& x) { param (x, "sequenceMode")->setAttribute ("value", 1.5); }, R::valueOutOfRange,
          "sequenceMode = \"1.5\" (a choice index within 0..2)" },
        { 0, "value that is not a number", [] (auto& x) { param (x, "morph")->setAttribute ("value", "nan"); }, R::valueOutOfRange,
          "morph = \"nan\"" },
        { 0, "value with a line break", [] (auto& x) { param (x, "morph")->setAttribute ("value", "0.5\n1"); }, R::valueOutOfRange,
          "morph = \"0.5\\x0a1\"" },
        { 0, "very long value", [] (auto& x) { param (x, "morph")->setAttribute ("value", juce::String::repeatedString ("9", 5000)); },
          R::valueOutOfRange, "morph = \"" + std::string (40, '9') + "...\"" },
        { 0, "duplicated id", [] (auto& x) { param (x, "mix")->setAttribute ("id", "morph"); }, R::duplicatedId,
          "id = \"morph\" appears twice" },
        { 0, "unknown id", [] (auto& x) { param (x, "mix")->setAttribute ("id", "mix2"); }, R::unknownId, "id = \"mix2\"" },
        { 0, "one parameter missing", [] (auto& x) { x.removeChildElement (x.getChildElement (40), true); }, R::versionMismatch,
          "85 parameters with schemaVersion = \"5\"" },
        { 0, "version 6", [] (auto& x) { x.setAttribute ("schemaVersion", 6); }, R::versionMismatch,
          "86 parameters with schemaVersion = \"6\"" },
        { 0, "unknown root attribute", [] (auto& x) { x.setAttribute ("author", "me"); }, R::unexpectedContent,
          "attribute author on <KELVANE>" },
        { 0, "child that is not a parameter", [] (auto& x) { x.getChildElement (4)->setTagName ("PARAMETER"); }, R::unexpectedContent,
          "element <PARAMETER>" },
        { 0, "extra attribute on a parameter", [] (auto& x) { param (x, "mix")->setAttribute ("locked", 1); }, R::unexpectedContent,
          "exactly the attributes id and value" },
        { 0, "text beside the parameters", [] (auto& x) { x.addTextElement ("hello"); }, R::unexpectedContent, "text between elements" },
        { 0, "program that is not a number", [] (auto& x) { x.setAttribute ("program", "seven"); }, R::badProgram, "program = \"seven\"" },
        { 0, "melody step out of range",
          [] (auto& x) {
              // The melody travels as XML text inside the melodyXml attribute; it is parsed, step
              // 3's degree is damaged, and the result is written back.
              auto tree = juce::ValueTree::fromXml (x.getStringAttribute ("melodyXml"));
              tree.getChild (3).setProperty ("degree", 99, nullptr);
              x.setAttribute ("melodyXml", tree.toXmlString());
          },
          R::melodyInvalid, "melodyXml" },
        { 0, "melody that is not XML", [] (auto& x) { x.setAttribute ("melodyXml", "MELODY"); }, R::melodyInvalid, "melodyXml" },
    };

    // Current-schema cases start from an edited state with program 17 rather than a default one.
    KelvaneProcessor source;
    setParameter (source, "cutoff", 1234.5f);
    source.setCurrentProgram (17);
    for (const auto& c : cases)
    {
        // Each case loads or builds a fresh tree, so every damage starts from an undamaged state.
        auto xml = c.schema == 0 ? stateXml (source) : historicalState (c.schema);
        c.damage (*xml);
        const auto why = refusalOf (blobOf (*xml));
        EXPECT_EQ (why.rule, c.rule) << c.what << ": " << why.describe();
        const auto text = why.describe();
        // rfind at position 0 only matches at the start, so the description must begin with the
        // rule's name.
        EXPECT_EQ (text.rfind (kv::refusalName (c.rule), 0), 0u) << c.what << ": " << text;
        EXPECT_NE (text.find (c.names), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ (text.find ('\n'), std::string::npos) << c.what << ": one line";
    }
}

TEST (StateRefusal, DamagedBlobsAndFilesAreUnreadableOrTooLarge)
{
    KelvaneProcessor source;
    const auto blob = stateOf (source);
    const auto text = textOf (source);

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        const char* names;
    };
    // Every case here is refused as unreadable; names tells the causes apart, from a missing
    // header and a blob cut in half to markup the reader does not allow.
    const Case cases[] {
        { "not a state", juce::MemoryBlock ("hello, world", 12), "no binary XML header" },
        { "cut off", juce::MemoryBlock (blob.getData(), blob.getSize() / 2), "cut off" },
        { "a DOCTYPE", blobOfText (text.replaceFirstOccurrenceOf ("<KELVANE", "<!DOCTYPE x><KELVANE")), "markup other than a comment" },
        { "CDATA between parameters", blobOfText (text.replaceFirstOccurrenceOf ("/>", "/><![CDATA[x]]>")), "markup other than a comment" },
        { "a processing instruction inside", blobOfText (text.replaceFirstOccurrenceOf ("/>", "/><?pi x?>")), "processing instruction" },
        { "a comment that never ends", blobOfText (text.replaceFirstOccurrenceOf ("/>", "/><!-- open")), "does not parse" },
    };
    for (const auto& c : cases)
    {
        const auto why = refusalOf (c.data);
        EXPECT_EQ (why.rule, kv::StateRefusal::unreadable) << c.what << ": " << why.describe();
        EXPECT_NE (why.describe().find (c.names), std::string::npos) << c.what << ": " << why.describe();
    }

    // Files: the size is checked before anything is read.
    juce::TemporaryFile big, empty;
    juce::MemoryBlock padded (blob);
    // setSize with true zero-fills the added bytes. The file is one byte over the limit (1048577
    // against 1048576); since the size is checked first, the padding is never parsed.
    padded.setSize (kv::maxPatchFileBytes + 1, true);
    ASSERT_TRUE (big.getFile().replaceWithData (padded.getData(), padded.getSize()));
    ASSERT_TRUE (empty.getFile().create());
    // The third file does not exist; it sits beside the empty temporary file.
    const std::pair<juce::File, std::pair<kv::StateRefusal, const char*>> files[] {
        { big.getFile(), { kv::StateRefusal::tooLarge, "1048577 bytes; a patch file holds at most 1048576" } },
        { empty.getFile(), { kv::StateRefusal::unreadable, "empty file" } },
        { empty.getFile().getSiblingFile ("no such patch.kvpatch"), { kv::StateRefusal::unreadable, "no such file" } },
    };
    for (const auto& [file, expected] : files)
    {
        KelvaneProcessor p;
        kv::Refusal why;
        // Loading fails for each file, and why carries the rule and description checked below.
        EXPECT_FALSE (p.loadPatchFile (file, &why));
        EXPECT_EQ (why.rule, expected.first) << why.describe();
        EXPECT_NE (why.describe().find (expected.second), std::string::npos) << why.describe();
    }
}

// A hand-edited patch with comments before, between and after its parameters is the
// same sound as without them, and nothing else about the reader loosens.
TEST (StateRefusal, CommentsAroundAndBetweenParametersAreTaken)
{
    KelvaneProcessor source;
    source.setCurrentProgram (42);
    setParameter (source, "cutoff", 800.0f);
    ASSERT_TRUE (source.setMelody (unusualMelody()));
    const auto text = textOf (source);

    // A comment before the root element, with a date and words inside it that the reader must
    // skip.
    juce::String commented = text.replaceFirstOccurrenceOf ("<KELVANE", "<!-- my acid lead, 2026 -->\n<KELVANE");
    // Each inserted comment contains a <b> tag, so markup inside a comment must not be parsed as
    // elements.
    for (const auto* id : { "morph", "cutoff", "lfo2FM" })
        commented = commented.replaceFirstOccurrenceOf ("<PARAM id=\"" + juce::String (id) + "\"",
                                                        "<!-- " + juce::String (id) + ": was <b>louder</b> -->\n<PARAM id=\"" + id + "\"");
    // Adds one comment inside the root after the last parameter and one after the root closes.
    commented = commented.replace ("</KELVANE>", "<!-- end --></KELVANE>\n<!-- trailing -->");
    // Proves the replacements matched, so the comparison below is not against an unchanged text.
    ASSERT_NE (commented, text);

    KelvaneProcessor plain, edited;
    // plain goes through blobOfText as well, so the two restores differ only in the comments.
    ASSERT_TRUE (restore (plain, blobOfText (text)));
    kv::Refusal why;
    const auto blob = blobOfText (commented);
    ASSERT_TRUE (edited.restorePatch (blob.getData(), (int) blob.getSize(), &why)) << why.describe();
    EXPECT_EQ (rawValues (edited), rawValues (plain));
    EXPECT_EQ (edited.getCurrentProgram(), 42);
    EXPECT_TRUE (edited.getMelody() == unusualMelody());
    // Writing back produces the uncommented state, byte for byte.
    EXPECT_EQ (stateOf (edited), stateOf (plain)) << "comments are not written back";

    // A comment does not hide a broken rule next to it.
    const auto broken = blobOfText (commented.replace ("<!-- end -->", "<!-- end --><PARAM id=\"shimmer\" value=\"1\"/>"));
    EXPECT_EQ (refusalOf (broken).rule, kv::StateRefusal::unknownId);
}
