#pragma once
// A real "disk full" without a small filesystem: while this lives, no file this process
// (or a child it starts) writes may grow beyond `bytes`. The kernel then shortens the
// write that crosses the limit and fails the next one, as a full disk does.

#include <csignal>
#include <sys/resource.h>

namespace testing_support
{
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
        // Ignored, not handled: an ignored signal stays ignored in a child after exec.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace testing_support
