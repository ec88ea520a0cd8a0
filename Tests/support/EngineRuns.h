#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

namespace padloom
{

// The engine's threads as the kernel lists them: each run has one, named "PadloomEngine".
namespace EngineRuns
{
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
