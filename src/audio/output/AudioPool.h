#pragma once
// The wave output's buffer memory: blocks are taken for buffers and their
// headers, returned when the device is done with them and reused, so steady
// playback allocates nothing after its first few buffers. Each block keeps
// its usable size in a prefix.

#include <cstdint>
#include <memory>
#include <vector>

namespace qvr {

class TAudioPool {
public:
    TAudioPool() = default;
    TAudioPool(const TAudioPool&) = delete;
    TAudioPool& operator=(const TAudioPool&) = delete;

    // A block of at least `size` bytes: a free block of exactly that size,
    // else the free block with the smallest surplus among those below twice
    // the size (the earlier one on a tie), else a new block. Raises
    // EACMAudioOutError "Cannot allocate global memory." when memory runs out.
    std::uint8_t* Take(std::uint32_t size);
    // Puts a taken block at the end of the free list.
    void Return(std::uint8_t* block);
    // Releases every block, taken or free.
    void Free();

    static std::uint32_t BlockSize(const std::uint8_t* block);
    std::size_t FreeCount() const { return free_.size(); }
    std::size_t AllocatedCount() const { return allocated_.size(); }

private:
    std::vector<std::uint8_t*> free_;
    std::vector<std::unique_ptr<std::uint8_t[]>> allocated_;
};

}  // namespace qvr
