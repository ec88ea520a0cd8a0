#pragma once

#include <atomic>

namespace padloom
{

/*
    Runs a job on whichever thread asks, one run at a time, and never makes a thread wait for
    another. A thread that asks while another one runs the job leaves the job to it, and that
    thread runs it once more before it lets go. So the run that ends last began after the last
    request: whatever the job reads, it reads as it stood after every change that asked for it.

    An exception from the job leaves the thread that ran it, and the job is free again.
*/
class SerialJob
{
public:
    template <typename Job>
    void run (Job&& job)
    {
        requests.fetch_add (1);

        while (! running.exchange (true))
        {
            const auto seen = requests.load();

            {
                const Release release { running };
                job();
            }

            // Released before this look, so a request made after it finds the job free and runs
            // it itself.
            if (requests.load() == seen)
                return;
        }
    }

private:
    struct Release
    {
        ~Release() { flag.store (false); }
        std::atomic<bool>& flag;
    };

    std::atomic<unsigned> requests { 0 };
    std::atomic<bool> running { false };
};

} // namespace padloom
