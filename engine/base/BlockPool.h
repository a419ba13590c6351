#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

namespace Engine
{

// Small blocks kept for reuse: a block given back goes onto a free list of its size class and is handed out
// again, so containers whose entries come and go stop touching the heap once they have been at their largest.
// A size class that runs dry takes a chunk of several blocks at once. Blocks above MAX_BLOCK come from the heap
// each time. Not thread-safe; outlive every container that uses it.
class BlockPool
{
public:
    static constexpr size_t GRANULE = 16;
    static constexpr size_t MAX_BLOCK = 1024;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    ~BlockPool()
    {
        while (_chunks)
        {
            Free* next = _chunks->Next;
            ::operator delete(_chunks);
            _chunks = next;
        }
    }

    void* Allocate(size_t bytes, size_t align)
    {
        if (bytes > MAX_BLOCK || align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        {
            ++_heapBlocks;
            return ::operator new(bytes, std::align_val_t(align));
        }
        Free*& list = _lists[ClassOf(bytes)];
        if (!list)
        {
            list = TakeChunk((ClassOf(bytes) + 1) * GRANULE);
        }
        Free* block = list;
        list = block->Next;
        return block;
    }

    void Deallocate(void* block, size_t bytes, size_t align)
    {
        if (bytes > MAX_BLOCK || align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        {
            ::operator delete(block, std::align_val_t(align));
            return;
        }
        Free*& list = _lists[ClassOf(bytes)];
        list = new (block) Free{list};
    }

    // Chunks and large blocks taken from the heap so far (a steady user adds none).
    uint64_t HeapBlocks() const { return _heapBlocks; }

private:
    struct Free
    {
        Free* Next;
    };

    static constexpr size_t CHUNK_BYTES = 4096;
    static constexpr size_t MIN_CHUNK_BLOCKS = 8;

    static size_t ClassOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / GRANULE; }

    // A chunk of blocks of one size, linked into a free list; the chunk's first GRANULE bytes link the chunks.
    Free* TakeChunk(size_t blockBytes)
    {
        const size_t count = std::max(MIN_CHUNK_BLOCKS, CHUNK_BYTES / blockBytes);
        auto* chunk = static_cast<unsigned char*>(::operator new(GRANULE + count * blockBytes));
        ++_heapBlocks;
        _chunks = new (chunk) Free{_chunks};
        Free* list = nullptr;
        for (size_t i = count; i-- > 0;)
        {
            list = new (chunk + GRANULE + i * blockBytes) Free{list};
        }
        return list;
    }

    std::array<Free*, MAX_BLOCK / GRANULE> _lists{};
    Free* _chunks = nullptr;
    uint64_t _heapBlocks = 0;
};

// A standard allocator drawing from a BlockPool, for containers whose entries are made and dropped often.
template <class T>
class PoolAllocator
{
public:
    using value_type = T;

    explicit PoolAllocator(BlockPool& pool) noexcept
        : _pool(&pool)
    {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) noexcept
        : _pool(other.Pool())
    {}

    T* allocate(size_t n) { return static_cast<T*>(_pool->Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t n) noexcept { _pool->Deallocate(p, n * sizeof(T), alignof(T)); }

    BlockPool* Pool() const noexcept { return _pool; }

    template <class U>
    bool operator==(const PoolAllocator<U>& other) const noexcept
    {
        return _pool == other.Pool();
    }

private:
    BlockPool* _pool;
};

} // namespace Engine
