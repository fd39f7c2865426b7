#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

/**
 * While it lives, the process may map at most `extra` bytes more than it has mapped now: an
 * allocation past that fails with std::bad_alloc instead of taking the machine's memory, so a
 * test shows that a hostile file is refused before its memory is taken. Address sanitizer
 * builds map terabytes of shadow memory and are left uncapped.
 */
class TAddressSpaceCap
{
public:
    explicit TAddressSpaceCap(rlim_t extra = rlim_t(384) << 20)
    {
#if !defined(__SANITIZE_ADDRESS__)
        if (::getrlimit(RLIMIT_AS, &fFormer) != 0)
            return;
        const rlim_t used = mappedBytes();
        if (used == 0)
            return;
        rlimit capped = fFormer;
        capped.rlim_cur = std::min(used + extra, fFormer.rlim_max);
        fApplied = ::setrlimit(RLIMIT_AS, &capped) == 0;
#else
        (void)extra;
#endif
    }
    ~TAddressSpaceCap()
    {
        if (fApplied)
            ::setrlimit(RLIMIT_AS, &fFormer);
    }
    TAddressSpaceCap(const TAddressSpaceCap &) = delete;
    TAddressSpaceCap &operator=(const TAddressSpaceCap &) = delete;

private:
    /** The process's mapped bytes, the first figure of /proc/self/statm (in pages). */
    static rlim_t mappedBytes()
    {
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        return pages * rlim_t(::sysconf(_SC_PAGESIZE));
    }

    rlimit fFormer{};
    bool fApplied = false;
};
