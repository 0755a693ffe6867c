#pragma once
// A full disk for as long as it lives: the process may not grow any file
// past `size` bytes (writes beyond fail as on a disk without space).

#include <sys/resource.h>

#include <csignal>

namespace qvr::test {

class TFullDisk {
public:
    explicit TFullDisk(rlim_t size) : signal_(std::signal(SIGXFSZ, SIG_IGN))
    {
        const rlimit full{size, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~TFullDisk()
    {
        Lift();
        std::signal(SIGXFSZ, signal_);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
    // Room again, before the end of the scope.
    static void Lift()
    {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &unlimited);
    }

private:
    void (*signal_)(int);
};

}  // namespace qvr::test
