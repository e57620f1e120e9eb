#pragma once
// The one way this project writes a file: into a new file beside the target, every
// write, the flush to disk and the close checked, then renamed over the target. A
// reader (or a crash, or a full disk) only ever finds the previous file, byte for
// byte, or the complete new one. Message thread or command line only: it does I/O.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace kv
{
// Writes `target` through `write`, which is handed a stream into the new file; it
// returns false to abandon the file. The stream can seek (a WAV writer rewrites its
// header at the end) and may be written in pieces of any size.
//
// Refused, with the target untouched: a folder at the target path (empty or not) or
// anything else that is not a regular file, a missing parent folder, and every failed
// write, flush, fsync, close or rename. A symbolic link is written through, so the file
// it points to is replaced and the link stays. An existing target's permissions carry over.
// On failure `error`, if given, says why in a few words, and the new file is removed.
bool writeAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write, juce::String* error = nullptr);

// The same for bytes already in memory.
bool writeAtomically (const juce::File& target, const void* data, size_t size, juce::String* error = nullptr);

namespace atomicfile
{
// The system calls that touch the disk, so a test can make any one of them fail the
// way a full disk or a failing device does (short writes included).
struct SystemCalls
{
    ssize_t (*write) (int fd, const void* data, size_t size);
    int (*fsync) (int fd);
    int (*close) (int fd);
    int (*rename) (const char* from, const char* to);
};

const SystemCalls& posixCalls();

bool writeAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write, juce::String* error,
                      const SystemCalls& calls);
} // namespace atomicfile
} // namespace kv
