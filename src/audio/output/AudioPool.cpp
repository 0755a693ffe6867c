#include "audio/output/AudioPool.h"

#include "audio/AcmErrors.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace qvr {

namespace {
// The size sits in the 4 bytes before the block; the block itself starts
// aligned for any use, as headers hold pointers.
constexpr std::size_t kSizeBytes = 4;
constexpr std::size_t kPrefix = alignof(std::max_align_t);
}

std::uint32_t TAudioPool::BlockSize(const std::uint8_t* block)
{
    std::uint32_t size = 0;
    std::memcpy(&size, block - kSizeBytes, kSizeBytes);
    return size;
}

std::uint8_t* TAudioPool::Take(std::uint32_t size)
{
    std::size_t best = free_.size();
    std::uint64_t bestSurplus = 0;
    for (std::size_t i = 0; i < free_.size(); ++i) {
        const std::uint32_t have = BlockSize(free_[i]);
        if (have == size) {
            best = i;
            break;
        }
        // Never a block of twice the request or more: it would be wasted.
        const std::uint64_t surplus = std::uint64_t(have) - size;
        if (have > size && surplus < size && (best == free_.size() || surplus < bestSurplus)) {
            best = i;
            bestSurplus = surplus;
        }
    }
    if (best < free_.size()) {
        std::uint8_t* block = free_[best];
        free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(best));
        return block;
    }
    std::unique_ptr<std::uint8_t[]> memory(new (std::nothrow) std::uint8_t[std::size_t(size) + kPrefix]);
    if (!memory) throw EACMAudioOutError(QStringLiteral("Cannot allocate global memory."));
    std::uint8_t* block = memory.get() + kPrefix;
    std::memcpy(block - kSizeBytes, &size, kSizeBytes);
    allocated_.push_back(std::move(memory));
    return block;
}

void TAudioPool::Return(std::uint8_t* block)
{
    free_.push_back(block);
}

void TAudioPool::Free()
{
    free_.clear();
    allocated_.clear();
}

}  // namespace qvr
