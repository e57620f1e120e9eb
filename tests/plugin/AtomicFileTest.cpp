// The one file-writing routine: the target is replaced by the complete new file or
// not at all, whichever step fails.

#include "shell/AtomicFile.h"
#include "FileSizeLimit.h"
#include "StateFixture.h"

#include <cerrno>
#include <sys/stat.h>

using namespace testing_support;

namespace
{
// Each test works in its own scratch folder.
struct AtomicWrite : ScratchFolder
{
    const juce::String previous = "the previous file, which must survive any failure";

    juce::File target()
    {
        const auto file = folder.getChildFile ("target.bin");
        // The previous text is written only when the file is missing, so calling target again
        // after a write keeps the new contents.
        if (! file.exists())
        {
            EXPECT_TRUE (file.replaceWithText (previous));
        }
        return file;
    }

    // Every entry of the folder, hidden ones (a temporary file) included.
    int entries() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); }
};

std::vector<char> bytes (size_t count)
{
    std::vector<char> data (count);
    // The i / 251 term shifts the pattern so that it does not repeat every 256 bytes, which would
    // hide misplaced pieces. For example, i = 1 gives 7 and i = 251 gives 1757 + 1 before the char
    // cast.
    for (size_t i = 0; i < count; ++i)
        data[i] = (char) (i * 7 + i / 251);
    return data;
}

// System calls that fail at a chosen step, the rest passing through to the real ones.
namespace injected
{
// Shared by the injected write. Each case sets it before the write begins.
int writesBeforeFailure = 0;
ssize_t writeThenFull (int fd, const void* data, size_t size)
{
    // The post-decrement counts the calls down. With 5, five calls write at most 100 bytes each
    // and the sixth fails with ENOSPC.
    if (writesBeforeFailure-- > 0)
        return ::write (fd, data, std::min<size_t> (size, 100)); // short, as a filling disk writes
    errno = ENOSPC;
    return -1;
}
ssize_t writeNothing (int, const void*, size_t)
{
    // Returns 0 without setting errno. The case expects the error "nothing written" instead of
    // endless retries.
    return 0;
}
int failedSync (int)
{
    return errno = EIO, -1;
}
int failedClose (int fd)
{
    // The real descriptor is closed first, and only then is failure reported.
    return ::close (fd), errno = EIO, -1;
}
int failedRename (const char*, const char*)
{
    return errno = EXDEV, -1;
}
} // namespace injected
} // namespace

TEST_F (AtomicWrite, ReplacesTheTargetWithEveryByteAndLeavesNothingElse)
{
    const auto file = target();
    // The data is written in 7777-byte pieces: 38 full ones, then 300000 − 295526 = 4474 bytes.
    const auto data = bytes (300000); // several times the stream's buffer, in uneven pieces
    juce::String error;
    ASSERT_TRUE (kv::writeAtomically (
        file,
        [&] (juce::OutputStream& out) {
            for (size_t at = 0; at < data.size(); at += 7777)
                if (! out.write (data.data() + at, std::min<size_t> (7777, data.size() - at)))
                    return false;
            return true;
        },
        &error))
        << error;
    EXPECT_EQ (read (file), juce::MemoryBlock (data.data(), data.size()));
    // Hidden entries count too, so a leftover temporary file would make this 2.
    EXPECT_EQ (entries(), 1);

    // A name at the filesystem's limit leaves no room for a suffix on the temporary name.
    const auto longName = folder.getChildFile (juce::String::repeatedString ("n", 251) + ".bin");
    // 251 characters plus ".bin" give 255, the common limit for a name.
    EXPECT_TRUE (kv::writeAtomically (longName, "x", 1, &error)) << error;
    EXPECT_EQ (longName.loadFileAsString(), "x");
}

TEST_F (AtomicWrite, SeeksBackToRewriteEarlierBytesAsAWavHeaderDoes)
{
    const auto file = target();
    ASSERT_TRUE (kv::writeAtomically (file, [] (juce::OutputStream& out) {
        return out.writeString ("HEAD????") && out.write ("body", 4) && out.getPosition() == 13 && out.setPosition (4) &&
               out.write ("done", 4) && out.setPosition (13);
    }));
    const char expected[] = "HEADdone\0body"; // writeString ends with a zero byte
    EXPECT_EQ (read (file), juce::MemoryBlock (expected, sizeof (expected) - 1));
}

TEST_F (AtomicWrite, AnyFailedStepLeavesThePreviousFileByteForByte)
{
    const auto& real = kv::atomicfile::posixCalls();
    // Copies the real calls and swaps out the one entry the case needs.
    auto with = [&real] (auto change) {
        auto calls = real;
        change (calls);
        return calls;
    };
    struct Case
    {
        const char* name;
        kv::atomicfile::SystemCalls calls;
        int writesBeforeFailure;
        const char* reason;
    };
    const Case cases[] {
        { "disk full at once", with ([] (auto& c) { c.write = injected::writeThenFull; }), 0, "No space left" },
        { "disk full after short writes", with ([] (auto& c) { c.write = injected::writeThenFull; }), 5, "No space left" },
        { "write makes no progress", with ([] (auto& c) { c.write = injected::writeNothing; }), 0, "nothing written" },
        { "flush to disk fails", with ([] (auto& c) { c.fsync = injected::failedSync; }), 0, "flush to disk failed" },
        { "close fails", with ([] (auto& c) { c.close = injected::failedClose; }), 0, "close failed" },
        { "rename fails", with ([] (auto& c) { c.rename = injected::failedRename; }), 0, "cannot replace" },
    };
    const auto data = bytes (5000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each failure is tried both over an existing target and where none exists.
        for (const bool hadFile : { true, false })
        {
            const auto file = folder.getChildFile ("target.bin");
            // Deleting first lets the hadFile = false run start with no file; target() recreates
            // the previous text when needed.
            file.deleteFile();
            if (hadFile)
                target();
            injected::writesBeforeFailure = c.writesBeforeFailure;
            juce::String error;
            EXPECT_FALSE (kv::atomicfile::writeAtomically (
                file, [&] (juce::OutputStream& out) { return out.write (data.data(), data.size()); }, &error, c.calls));
            EXPECT_TRUE (error.contains (c.reason)) << error;
            if (hadFile)
                EXPECT_EQ (file.loadFileAsString(), previous);
            else
                EXPECT_FALSE (file.exists());
            EXPECT_EQ (entries(), hadFile ? 1 : 0) << "the temporary file is removed";
        }
    }
}

TEST_F (AtomicWrite, AbandonedOrThrowingContentsLeaveThePreviousFile)
{
    const auto file = target();
    juce::String error;
    EXPECT_FALSE (kv::writeAtomically (
        file, [] (juce::OutputStream& out) { return out.writeString ("half") && false; }, &error));
    EXPECT_TRUE (error.isNotEmpty());
    // The writer's exception leaves writeAtomically uncaught, and the previous file must still
    // stand.
    EXPECT_THROW (kv::writeAtomically (file,
                                       [] (juce::OutputStream& out) -> bool {
                                           out.writeString ("half");
                                           throw std::runtime_error ("renderer gave up");
                                       }),
                  std::runtime_error);
    EXPECT_EQ (file.loadFileAsString(), previous);
    EXPECT_EQ (entries(), 1);
}

TEST_F (AtomicWrite, ARealShortWriteOnAFullFilesystemIsCaught)
{
    const auto file = target();
    const auto data = bytes (12080);
    juce::String error;
    {
        FileSizeLimit full (8192); // the kernel writes 8192 bytes, then refuses the rest
        // 12080 bytes exceed the 8192-byte limit, so the failure comes partway through the data.
        EXPECT_FALSE (kv::writeAtomically (file, data.data(), data.size(), &error));
    }
    EXPECT_TRUE (error.contains ("write failed")) << error;
    EXPECT_EQ (file.loadFileAsString(), previous);
    EXPECT_EQ (entries(), 1);
}

TEST_F (AtomicWrite, RefusesWhatIsNotARegularFileAtTheTarget)
{
    const auto empty = folder.getChildFile ("empty folder");
    const auto full = folder.getChildFile ("full folder");
    const auto fifo = folder.getChildFile ("pipe");
    ASSERT_TRUE (empty.createDirectory());
    ASSERT_TRUE (full.getChildFile ("inside").create());
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& blocked : { empty, full, fifo })
    {
        juce::String error;
        EXPECT_FALSE (kv::writeAtomically (blocked, "x", 1, &error)) << blocked.getFileName();
        EXPECT_TRUE (error.isNotEmpty());
    }
    EXPECT_TRUE (empty.isDirectory());
    EXPECT_TRUE (full.getChildFile ("inside").existsAsFile());
    // The three blocked entries remain, with no temporary files beside them. No target file was
    // created in this test.
    EXPECT_EQ (entries(), 3);
    // The parent folder does not exist.
    EXPECT_FALSE (kv::writeAtomically (folder.getChildFile ("missing").getChildFile ("x.bin"), "x", 1));
}

TEST_F (AtomicWrite, KeepsPermissionsAndWritesThroughALink)
{
    const auto file = target();
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0640), 0);
    const auto link = folder.getChildFile ("link.bin");
    ASSERT_TRUE (file.createSymbolicLink (link, false));

    // Writing through the link replaces the file it points to, and the link itself stays a link.
    ASSERT_TRUE (kv::writeAtomically (link, "new", 3));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (file.loadFileAsString(), "new");
    struct stat info
    {};
    ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The replacement file keeps the target's 0640 permission bits.
    EXPECT_EQ (info.st_mode & 0777, 0640u);
}
