#include "shell/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kv
{
namespace
{
juce::String systemError (const char* what)
{
    return juce::String (what) + ": " + juce::String (std::strerror (errno));
}

// The new file as a buffered stream that remembers its first failure: after a failed
// write nothing more is written, and the caller abandons the whole file.
class CheckedFileStream final : public juce::OutputStream
{
public:
    CheckedFileStream (int fileDescriptor, const atomicfile::SystemCalls& systemCalls) : fd (fileDescriptor), calls (systemCalls)
    {
        buffer.reserve (bufferSize);
    }

    bool write (const void* data, size_t size) override
    {
        if (failed())
            return false;
        if (buffer.size() + size > bufferSize)
        {
            writeBuffer();
            if (size >= bufferSize)
            {
                writeAll (static_cast<const char*> (data), size);
                position += (juce::int64) size;
                return ! failed();
            }
        }
        const auto* bytes = static_cast<const char*> (data);
        buffer.insert (buffer.end(), bytes, bytes + size);
        position += (juce::int64) size;
        return ! failed();
    }

    void flush() override { writeBuffer(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        writeBuffer();
        if (failed())
            return false;
        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        {
            error = systemError ("seek failed");
            return false;
        }
        position = newPosition;
        return true;
    }

    bool failed() const noexcept { return error.isNotEmpty(); }
    const juce::String& failure() const noexcept { return error; }

private:
    static constexpr size_t bufferSize = 1 << 16;

    void writeBuffer()
    {
        if (! failed())
            writeAll (buffer.data(), buffer.size());
        buffer.clear();
    }

    // A short write is not an error by itself: the rest goes in the next call, which
    // then reports the reason (a full disk, a file size limit) or writes nothing.
    void writeAll (const char* data, size_t size)
    {
        while (size > 0 && ! failed())
        {
            const auto written = calls.write (fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                error = systemError ("write failed");
            else if (written == 0)
                error = "write failed: nothing written";
            else
            {
                data += written;
                size -= (size_t) written;
            }
        }
    }

    int fd;
    const atomicfile::SystemCalls& calls;
    std::vector<char> buffer;
    juce::int64 position = 0;
    juce::String error;
};

// The file a write to `target` must replace: through symbolic links to what they name.
juce::String resolvedPath (const juce::File& target)
{
    const auto path = target.getFullPathName();
    struct stat info
    {};
    if (::lstat (path.toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode))
        if (char* real = ::realpath (path.toRawUTF8(), nullptr))
        {
            const juce::String resolved = juce::CharPointer_UTF8 (real);
            std::free (real);
            return resolved;
        }
    return path;
}

// A name in the target's folder that no other file has: hidden, and traceable to its
// target (a long name is shortened, so the suffix still fits the folder's name limit).
int createTemporary (const juce::File& target, juce::String& temporaryPath)
{
    const auto stem = "." + target.getFileName().substring (0, 50) + ".tmp-";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto suffix = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        temporaryPath = target.getSiblingFile (stem + suffix).getFullPathName();
        const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder (const juce::File& folder)
{
    // After the rename the new file is in place either way; this only makes the new
    // name durable sooner, so a failure here is not the write's failure.
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

namespace atomicfile
{
const SystemCalls& posixCalls()
{
    static const SystemCalls calls { ::write, ::fsync, ::close, ::rename };
    return calls;
}

bool writeAtomically (const juce::File& requested, const std::function<bool (juce::OutputStream&)>& write, juce::String* error,
                      const SystemCalls& calls)
{
    const auto refuse = [error] (const juce::String& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };

    const juce::File target (resolvedPath (requested));
    struct stat existing
    {};
    const bool exists = ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0;
    if (! exists && errno != ENOENT)
        return refuse (systemError ("cannot inspect the target"));
    if (exists && S_ISDIR (existing.st_mode))
        return refuse ("a folder is in the way");
    if (exists && ! S_ISREG (existing.st_mode))
        return refuse ("the target is not a regular file");

    juce::String temporaryPath;
    const int fd = createTemporary (target, temporaryPath);
    if (fd < 0)
        return refuse (systemError ("cannot create a file in the target's folder"));

    // Removes the new file on every way out but the successful rename, exceptions from
    // `write` included.
    struct Cleanup
    {
        const juce::String& path;
        bool keep = false;
        ~Cleanup()
        {
            if (! keep)
                ::unlink (path.toRawUTF8());
        }
    } cleanup { temporaryPath };

    bool closed = false;
    struct CloseOnThrow
    {
        int fd;
        const bool& closed;
        ~CloseOnThrow()
        {
            if (! closed)
                ::close (fd);
        }
    } closeOnThrow { fd, closed };

    juce::String why;
    if (exists && ::fchmod (fd, existing.st_mode & 07777) != 0)
        why = systemError ("cannot keep the file's permissions");
    if (why.isEmpty())
    {
        CheckedFileStream stream (fd, calls);
        const bool completed = write (stream);
        stream.flush();
        if (stream.failed())
            why = stream.failure();
        else if (! completed)
            why = "the contents could not be produced";
    }
    if (why.isEmpty() && calls.fsync (fd) != 0)
        why = systemError ("flush to disk failed");
    closed = true;
    if (calls.close (fd) != 0 && why.isEmpty())
        why = systemError ("close failed");
    if (why.isEmpty() && calls.rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        why = systemError ("cannot replace the target");
    if (why.isNotEmpty())
        return refuse (why);

    cleanup.keep = true;
    syncFolder (target.getParentDirectory());
    return true;
}
} // namespace atomicfile

bool writeAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write, juce::String* error)
{
    return atomicfile::writeAtomically (target, write, error, atomicfile::posixCalls());
}

bool writeAtomically (const juce::File& target, const void* data, size_t size, juce::String* error)
{
    return writeAtomically (
        target, [data, size] (juce::OutputStream& out) { return out.write (data, size); }, error);
}
} // namespace kv
