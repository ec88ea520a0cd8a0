#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

namespace padloom
{

// What shows how many engine threads there were: each run prints "running" as it starts and
// "exiting thread" as it ends, whole lines in the order they happen; it runs on a thread named
// "PadloomEngine", which also reads the controller.
namespace EngineRuns
{
    // True when no run started before the one before it had ended (two starts in a row), with the
    // number of runs.
    inline bool neverOverlapped (const std::string& printed, int& runs)
    {
        const std::string start = "running  \n", end = "exiting thread  \n";
        bool inRun = false;
        runs = 0;

        for (size_t at = 0;;)
        {
            const auto s = printed.find (start, at), e = printed.find (end, at);

            if (s == std::string::npos && e == std::string::npos)
                return true;

            const bool isStart = s < e;

            if (isStart == inRun)
                return false;

            inRun = isStart;
            runs += isStart ? 1 : 0;
            at = (isStart ? s + start.size() : e + end.size());
        }
    }

    // The threads of this process with this name now, as the kernel lists them. A thread that has
    // just ended may still be listed for a moment, so count once the runs have settled.
    inline int threadCount (const std::string& threadName)
    {
        int count = 0;

        if (auto* tasks = opendir ("/proc/self/task"))
        {
            while (const auto* task = readdir (tasks))
            {
                std::ifstream comm ("/proc/self/task/" + std::string (task->d_name) + "/comm");
                std::string name;

                if (std::getline (comm, name) && name == threadName)
                    ++count;
            }

            closedir (tasks);
        }

        return count;
    }
}

} // namespace padloom
