#include <array>
#include <climits>

#include <gtest/gtest.h>

#include "base/SharedValue.h"

namespace padloom
{

namespace
{
    // A table between two guards, so that a write beside it shows.
    struct GuardedTable
    {
        std::array<std::atomic<int>, 16> before {};
        SharedTable<int, 8> table;
        std::array<std::atomic<int>, 16> after {};
    };

    // An index outside the table is refused: set returns false, and neither the table nor the
    // memory beside it changes. Inside, set writes and says so.
    TEST (SharedTableTest, SetRefusesAnIndexOutsideTheTable)
    {
        GuardedTable guarded;

        for (const int index : { -16, -1, 8, 9, 23, INT_MIN, INT_MAX })
        {
            guarded.table.fill (5);

            for (auto* guard : { &guarded.before, &guarded.after })
                for (auto& g : *guard)
                    g.store (7);

            EXPECT_FALSE (guarded.table.set (index, 99)) << index;

            for (int i = 0; i < guarded.table.size; ++i)
                EXPECT_EQ (guarded.table[i], 5) << index;

            for (const auto* guard : { &guarded.before, &guarded.after })
                for (const auto& g : *guard)
                    EXPECT_EQ (g.load(), 7) << index;
        }

        for (const int index : { 0, 7 })
        {
            EXPECT_TRUE (guarded.table.set (index, 99));
            EXPECT_EQ (guarded.table[index], 99);
        }
    }
}

} // namespace padloom
