#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/BoundedQueue.h"

namespace padloom
{

namespace
{
    TEST (BoundedQueue, KeepsOrderAndDropsWhatDoesNotFit)
    {
        BoundedQueue<int, 4> queue;

        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (queue.tryPush (i), i < 4);

        EXPECT_EQ (queue.takeDropped(), 2u);
        EXPECT_EQ (queue.takeDropped(), 0u);

        int value = -1;

        for (int i = 0; i < 4; ++i)
        {
            ASSERT_TRUE (queue.tryPop (value));
            EXPECT_EQ (value, i);
        }

        EXPECT_FALSE (queue.tryPop (value));
        EXPECT_TRUE (queue.tryPush (9)); // the cells are reused turn after turn
    }

    // Three threads flood a small queue while one reads: nobody waits, every value is either read
    // once or counted as dropped, and each thread's values arrive in the order it pushed them.
    TEST (BoundedQueue, AFloodFromSeveralThreadsNeverBlocksAndLosesNothingUncounted)
    {
        constexpr int producers = 3, perProducer = 200000;
        BoundedQueue<int, 256> queue;
        std::atomic<int> finished { 0 };
        std::vector<std::thread> threads;

        for (int p = 0; p < producers; ++p)
            threads.emplace_back ([&, p] {
                for (int i = 0; i < perProducer; ++i)
                    queue.tryPush (p * perProducer + i);

                ++finished;
            });

        std::vector<int> last (producers, -1);
        long read = 0;

        const auto takeOne = [&] {
            int value = 0;

            if (! queue.tryPop (value))
                return false;

            const int producer = value / perProducer;
            EXPECT_GT (value, last[(size_t) producer]);
            last[(size_t) producer] = value;
            ++read;
            return true;
        };

        while (finished.load() < producers)
            takeOne();

        for (auto& thread : threads)
            thread.join();

        while (takeOne())
        {
        }

        EXPECT_EQ (read + (long) queue.takeDropped(), (long) producers * perProducer);
    }
}

} // namespace padloom
