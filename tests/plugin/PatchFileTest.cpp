/*
 * Saves a processor's state to a patch file and loads it into another, checking that the file
 * holds exactly the state blob, that failed saves leave an existing target and no temporary file,
 * and that loads outside the size limit or of broken data are refused without changing the
 * processor.
 */
#include "StateFixture.h"

using namespace testing_support;

namespace
{
struct PatchFolder : ScratchFolder
{
};

// Program 12, a changed resonance and an unusual melody, so a saved state cannot pass for a fresh
// processor's.
void makeDistinct (KelvaneProcessor& p)
{
    p.setCurrentProgram (12);
    setParameter (p, "resonance", 0.77f);
    p.setMelody (unusualMelody());
}
} // namespace

TEST_F (PatchFolder, SavedFileIsTheStateBlobAndLoadsBack)
{
    KelvaneProcessor a;
    makeDistinct (a);
    const auto file = folder.getChildFile ("My Sound.kvpatch");
    // An older file at the target shows that the save replaces it.
    ASSERT_TRUE (file.replaceWithText ("an older patch"));
    ASSERT_TRUE (a.savePatchFile (file));
    EXPECT_EQ (read (file), stateOf (a));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles), 1)
        << "no temporary file is left behind";

    KelvaneProcessor b;
    // Set before loading: the load must stop playback.
    b.melodyPlaying = true;
    ASSERT_TRUE (b.loadPatchFile (file));
    EXPECT_EQ (rawValues (b), rawValues (a));
    EXPECT_EQ (b.getCurrentProgram(), 12);
    EXPECT_EQ (b.getMelody(), unusualMelody());
    EXPECT_FALSE (b.melodyPlaying.load());
}

TEST_F (PatchFolder, FailedSaveLeavesTheTargetAsItWas)
{
    KelvaneProcessor p;
    makeDistinct (p);

    // A target that cannot be replaced by a file: the final move fails.
    const auto blocked = folder.getChildFile ("blocked.kvpatch");
    // A non-empty directory at the target path, which the final move cannot replace.
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("inside").replaceWithText ("keep me"));
    EXPECT_FALSE (p.savePatchFile (blocked));
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (blocked.getChildFile ("inside").loadFileAsString(), "keep me");

    EXPECT_FALSE (p.savePatchFile (folder.getChildFile ("missing folder").getChildFile ("x.kvpatch")));
    // Only files are counted, so the blocked directory is not; zero means no temporary file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "no temporary file is left behind";
}

TEST_F (PatchFolder, RefusesFilesOutsideTheSizeLimitsAndBrokenFiles)
{
    KelvaneProcessor source;
    makeDistinct (source);
    const auto blob = stateOf (source);

    // A valid blob followed by padding still parses (the blob carries its own length),
    // so these show the size limit itself at work.
    auto padded = [&] (size_t total) {
        juce::MemoryBlock data (blob);
        data.setSize (total, true);
        return data;
    };
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        bool loads;
    };
    // The limit is 1048576 bytes, one mebibyte, and a file of exactly that size still loads.
    const Case cases[] {
        { "empty", {}, false },
        { "two megabytes", padded (2 * 1048576), false },
        { "one byte over", padded (1048577), false },
        { "exactly the limit", padded (1048576), true },
        { "not a state", juce::MemoryBlock ("hello", 5), false },
        { "truncated", juce::MemoryBlock (blob.getData(), blob.getSize() / 2), false },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        // create() makes the file; the empty case then skips the write, so it stays zero bytes.
        ASSERT_TRUE (file.create());
        ASSERT_TRUE (c.data.isEmpty() || file.replaceWithData (c.data.getData(), c.data.getSize()));
        KelvaneProcessor p;
        const Snapshot before (p);
        EXPECT_EQ (p.loadPatchFile (file), c.loads) << c.name;
        if (! c.loads)
        {
            // A refused load leaves the processor as it was.
            EXPECT_TRUE (Snapshot (p) == before) << c.name;
        }
    }

    KelvaneProcessor p;
    // A missing file and a directory are both refused.
    EXPECT_FALSE (p.loadPatchFile (folder.getChildFile ("does not exist.kvpatch")));
    EXPECT_FALSE (p.loadPatchFile (folder));
}
