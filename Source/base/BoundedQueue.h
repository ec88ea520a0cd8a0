#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace padloom
{

/*
    A bounded queue that never waits: any number of threads push, any number pop, each with a few
    atomic operations and no lock (D. Vyukov's bounded MPMC queue: each cell carries a sequence
    number that says whether it is free for the push or full for the pop of a given turn). A push
    into a full queue drops the value and counts it, so a real-time thread handing values over is
    never held up by a slow reader.

    Capacity must be a power of two.
*/
template <typename T, std::size_t Capacity>
class BoundedQueue
{
    static_assert (Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "Capacity must be a power of two");

public:
    BoundedQueue() noexcept
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    // False, and counted as dropped, when the queue is full.
    bool tryPush (const T& value) noexcept
    {
        std::size_t position = pushPosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & (Capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;

            if (difference == 0)
            {
                if (pushPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                droppedCount.fetch_add (1, std::memory_order_relaxed);
                return false;
            }
            else
            {
                position = pushPosition.load (std::memory_order_relaxed);
            }
        }
    }

    // False when the queue is empty.
    bool tryPop (T& value) noexcept
    {
        std::size_t position = popPosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & (Capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) (position + 1);

            if (difference == 0)
            {
                if (popPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    value = cell.value;
                    cell.sequence.store (position + Capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = popPosition.load (std::memory_order_relaxed);
            }
        }
    }

    // The values dropped since the last call.
    std::uint64_t takeDropped() noexcept { return droppedCount.exchange (0, std::memory_order_relaxed); }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence;
        T value;
    };

    std::array<Cell, Capacity> cells;
    alignas (64) std::atomic<std::size_t> pushPosition { 0 };
    alignas (64) std::atomic<std::size_t> popPosition { 0 };
    std::atomic<std::uint64_t> droppedCount { 0 };
};

} // namespace padloom
