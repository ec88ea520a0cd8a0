#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <initializer_list>

namespace padloom
{

// The message thread and the engine thread share settings, table entries and pointers without a
// lock: each one is written whole by one thread and read afresh at each use by the other. Relaxed
// atomics make those accesses well defined without adding any wait; no ordering between two
// different values is promised. Where a value tells the other thread that other values are ready
// (a mailbox whose request refers to a table), its writer releases and its reader acquires, so
// the reader never sees the request before the entries it refers to; the mailbox calls say so.

template <typename T>
class SharedValue
{
public:
    SharedValue (T initial = T {}) noexcept : value (initial) {}

    SharedValue (const SharedValue&) = delete;

    SharedValue& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }
    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

    // Takes a one-slot mailbox's value and empties it in one step, so a write that lands between a
    // separate read and reset cannot be lost. std::memory_order_acquire when what was posted
    // refers to other values.
    T exchange (T newValue, std::memory_order order = std::memory_order_relaxed) noexcept { return value.exchange (newValue, order); }

    // Stores desired if the value is still expected; otherwise expected receives the value.
    // std::memory_order_release when the value posts other values written before.
    bool compareExchange (T& expected, T desired, std::memory_order order = std::memory_order_relaxed) noexcept
    {
        return value.compare_exchange_weak (expected, desired, order, std::memory_order_relaxed);
    }

private:
    std::atomic<T> value;
};

// A fixed-size table of shared entries. Entries are read by value and written with set(), so
// every access goes through the relaxed atomic. set() refuses an index outside 0..size - 1: it
// returns false and changes nothing, so an index that came from outside cannot write past the
// table even where its range check was missed.
template <typename T, std::size_t N>
class SharedTable
{
public:
    static constexpr int size = static_cast<int> (N);

    SharedTable() noexcept { fill (T {}); }

    // Entries not listed are T {}.
    SharedTable (std::initializer_list<T> initial) noexcept
    {
        fill (T {});
        int index = 0;

        for (auto v : initial)
            set (index++, v);
    }

    SharedTable (const SharedTable&) = delete;

    T operator[] (int index) const noexcept { return entries[(std::size_t) index].load (std::memory_order_relaxed); }

    // False, and nothing written, for an index outside the table.
    bool set (int index, T newValue) noexcept
    {
        if (index < 0 || index >= size)
            return false;

        entries[(std::size_t) index].store (newValue, std::memory_order_relaxed);
        return true;
    }

    void fill (T newValue) noexcept
    {
        for (auto& e : entries)
            e.store (newValue, std::memory_order_relaxed);
    }

    void copyFrom (const SharedTable& other) noexcept
    {
        for (int i = 0; i < size; ++i)
            set (i, other[i]);
    }

private:
    std::array<std::atomic<T>, N> entries;
};

} // namespace padloom
