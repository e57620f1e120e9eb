/*
 * Builds the shared state-test helpers. A state is taken out through getStateInformation as a
 * blob, turned into XML with getXmlFromBinary, and put back through restorePatch. rawValues reads
 * every parameter in kv::specs order, and Snapshot adds the program, the melody and the melody
 * flags, so a refused restore can be compared before and after with one ==. historicalState loads
 * the checked-in file of an older schema, and unusualMelody builds one fixed non-default phrase.
 * ScratchFolder gives each gtest case its own folder, made in SetUp and deleted in TearDown.
 */
#pragma once
// Helpers for the state and patch-file tests: blobs from XML, and a snapshot of
// everything a refused state must leave alone.

#include "shell/PluginProcessor.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace testing_support
{
inline juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    // The blob is in the binary XML form that getXmlFromBinary and restorePatch read.
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// The checked-in state of an older schema (1..4), as that version wrote it.
inline std::unique_ptr<juce::XmlElement> historicalState (int schema)
{
    // Schema 2, for example, reads state-schema2.xml from the KELVANE_TEST_DATA folder; parseXML
    // gives null if the file is missing or does not parse.
    const auto file = juce::File (KELVANE_TEST_DATA).getChildFile ("state-schema" + juce::String (schema) + ".xml");
    return juce::parseXML (file);
}

// Returns the first child whose id attribute matches, or null.
inline juce::XmlElement* param (juce::XmlElement& xml, const char* id) { return xml.getChildByAttribute ("id", id); }

inline juce::MemoryBlock stateOf (KelvaneProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

// Null if the blob is not binary XML.
inline std::unique_ptr<juce::XmlElement> stateXml (KelvaneProcessor& p)
{
    const auto blob = stateOf (p);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

inline bool restore (KelvaneProcessor& p, const juce::MemoryBlock& blob)
{
    return p.restorePatch (blob.getData(), (int) blob.getSize());
}

// Entry i belongs to kv::specs[i]; values come from the tree's raw atomics, so they are plain
// values, not normalised 0..1 positions.
inline std::array<float, kv::numParams> rawValues (KelvaneProcessor& p)
{
    std::array<float, kv::numParams> values {};
    for (int i = 0; i < kv::numParams; ++i)
        values[(size_t) i] = p.parameters.getRawParameterValue (kv::specs[(size_t) i].id)->load();
    return values;
}

struct Snapshot
{
    std::array<float, kv::numParams> values;
    int program;
    kv::Melody melody;
    bool melodyPlaying;
    int melodyVersion;

    explicit Snapshot (KelvaneProcessor& p)
        : values (rawValues (p)), program (p.getCurrentProgram()), melody (p.getMelody()),
          melodyPlaying (p.melodyPlaying.load()), melodyVersion (p.melodyVersion.load())
    {
    }

    // Compares floats exactly, so a refused restore must leave every value bit for bit as it was.
    bool operator== (const Snapshot& o) const
    {
        return values == o.values && program == o.program && melody == o.melody && melodyPlaying == o.melodyPlaying
               && melodyVersion == o.melodyVersion;
    }
};

inline kv::Melody unusualMelody()
{
    kv::Melody m;
    m.key = 4;
    m.scale = 9;
    m.harmony = 4;
    m.length = 64;
    m.style = 1;
    m.range = 3;
    m.swing = 33;
    m.tempo = 171;
    // The seed is above 2147483647, so it only survives a round trip if it is kept unsigned.
    m.seed = 3000000000u;
    m.generate (false);
    // The lock is set after generation, so the expected phrase carries one locked step.
    m.steps[12].locked = true;
    return m;
}

// A temporary folder for tests that write files, removed afterwards.
struct ScratchFolder : ::testing::Test
{
    // Supplies only a unique path; the folder itself is created at that path in SetUp.
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        folder = folderName.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    static juce::MemoryBlock read (const juce::File& f)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        return data;
    }

    juce::File write (const juce::String& name, const juce::MemoryBlock& data)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.create());
        // An empty block skips replaceWithData and keeps the empty file that create() made.
        EXPECT_TRUE (data.isEmpty() || file.replaceWithData (data.getData(), data.getSize()));
        return file;
    }

    // Gives a path inside the folder without creating anything there.
    juce::String path (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }
};
} // namespace testing_support
