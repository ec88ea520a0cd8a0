#pragma once

#include <deque>
#include <string>

namespace padloom
{

/*
    The touch script: what the virtual controller plays, one command per line; '#' starts a
    comment. Pressures are the sensor readings 0 (not touched) to 255; several values on one line
    are played one report each, the interval apart.

        pad <0-47> <pressure>...          touch, press or let go of a pad
        button <0-3> <pressure>...        the same for one of the four buttons
        slider <0-1> <position|off>...    a finger on a slider at 0-4095, or off it
        release                           every pad, button and slider let go
        wait <milliseconds>               a pause before the next command
        interval <milliseconds>           the time between the values of one line (10 to start)
        unplug                            the controller disappears
        plug                              it comes back with the same serial number
        quit                              the program ends and the controller disappears
*/
class TouchScript
{
public:
    enum class Action
    {
        pad,
        button,
        slider,
        release,
        pause,
        unplug,
        plug,
        quit
    };

    struct Step
    {
        Action action;
        // Waited after the previous step, before this one.
        int delayMs;
        int id;
        // The pressure, or a slider's position; -1 takes a finger off a slider.
        int value;
    };

    static constexpr int sliderOff = -1;

    // Appends the steps of one line. A line that is not a command throws std::invalid_argument
    // saying what is wrong, and adds nothing.
    void addLine (const std::string& line);

    bool isEmpty() const;
    const Step& next() const;
    void popNext();

private:
    std::deque<Step> steps;
    int intervalMs = 10;
};

} // namespace padloom
