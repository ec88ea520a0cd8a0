/*
 * Checks the two halves of a scripted controller: TouchScript turns text lines into a queue of
 * timed steps, and KeyboardPlayer turns key presses into such lines. The script tests feed lines
 * in and compare the drained queue; the last test joins the halves by passing each key's line to a
 * script. Both classes carry state from one call to the next, so the order of lines and presses
 * matters.
 */
#include "KeyboardPlayer.h"
#include "TouchScript.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace padloom
{

namespace
{
    using Action = TouchScript::Action;
    using Step = std::tuple<Action, int, int, int>;

    // Empties the script as it reads. Each tuple holds action, delay, id and value, so the delay
    // comes before the id, unlike in the script's text.
    std::vector<Step> drain (TouchScript& script)
    {
        std::vector<Step> steps;

        for (; ! script.isEmpty(); script.popNext())
            steps.emplace_back (script.next().action, script.next().delayMs, script.next().id, script.next().value);

        return steps;
    }

    TEST (TouchScriptTest, LinesBecomeTimedSteps)
    {
        TouchScript script;

        for (const char* line : { "pad 3 100 200 0", "  # a whole-line comment", "", "wait 500   # rest", "interval 25", "slider 1 0 4095 off", "button 2 255",
                                  "release", "unplug", "plug", "quit" })
            script.addLine (line);

        // The first value of a line has no delay and each later one waits the interval, 10 ms
        // until "interval 25" raises it for the slider line. Comments, the empty line and
        // "interval" itself add no step, and a pause carries its 500 ms as its delay.
        EXPECT_EQ (drain (script), (std::vector<Step> { { Action::pad, 0, 3, 100 },
                                                        { Action::pad, 10, 3, 200 },
                                                        { Action::pad, 10, 3, 0 },
                                                        { Action::pause, 500, 0, 0 },
                                                        { Action::slider, 0, 1, 0 },
                                                        { Action::slider, 25, 1, 4095 },
                                                        { Action::slider, 25, 1, TouchScript::sliderOff },
                                                        { Action::button, 0, 2, 255 },
                                                        { Action::release, 0, 0, 0 },
                                                        { Action::unplug, 0, 0, 0 },
                                                        { Action::plug, 0, 0, 0 },
                                                        { Action::quit, 0, 0, 0 } }));
    }

    TEST (TouchScriptTest, ABadLineThrowsAndChangesNothing)
    {
        // Ids 48, 4 and 2 are the first past the last pad, button and slider. "pad 3 100 12x" goes
        // wrong only after a good value, so it shows that a line is queued whole or not at all.
        for (const char* line : { "pad 48 10", "pad -1 10", "pad 3", "pad 3 256", "pad 3 100 12x", "button 4 10", "slider 2 10", "slider 0 4096", "slider 0 on",
                                  "wait", "wait -5", "wait 10 20", "interval x", "release now", "jump 3", "PAD 3 100" })
        {
            TouchScript script;
            script.addLine ("interval 40");
            EXPECT_THROW (script.addLine (line), std::invalid_argument) << line;
            EXPECT_TRUE (script.isEmpty()) << line;

            // The 40 ms before the second value proves that the interval set earlier outlived the
            // bad line, "interval x" included.
            script.addLine ("pad 0 1 2");
            EXPECT_EQ (drain (script), (std::vector<Step> { { Action::pad, 0, 0, 1 }, { Action::pad, 40, 0, 2 } })) << line;
        }
    }

    TEST (KeyboardPlayerTest, KeysToggleTouchesAndMoveSliders)
    {
        KeyboardPlayer keys;

        // One player takes these presses in order. A slider's first press puts it at 2048 and
        // later ones move it by 256. Pad 7 is still held when the space releases everything, so
        // its next press touches it again instead of lifting it.
        const std::vector<std::pair<char, std::string>> presses { { 'z', "pad 0 120 200" },
                                                                  { 'z', "pad 0 0" },
                                                                  { ',', "pad 7 120 200" },
                                                                  { 'a', "pad 8 120 200" },
                                                                  { '8', "pad 31 120 200" },
                                                                  { 'K', "pad 47 120 200" },
                                                                  { '9', "button 0 120 200" },
                                                                  { 'p', "button 3 120 200" },
                                                                  { '=', "slider 0 2048" },
                                                                  { '=', "slider 0 2304" },
                                                                  { '-', "slider 0 2048" },
                                                                  { '[', "slider 1 2048" },
                                                                  { ' ', "release" },
                                                                  { 'z', "pad 0 120 200" },
                                                                  { ',', "pad 7 120 200" },
                                                                  { '\\', "unplug" },
                                                                  { '\\', "plug" },
                                                                  { '\x04', "quit" },
                                                                  { '?', "" } };

        for (const auto& [key, line] : presses)
            EXPECT_EQ (keys.lineForKey (key), line) << key;
    }

    TEST (KeyboardPlayerTest, EveryKeyPlaysAValidLine)
    {
        KeyboardPlayer keys;
        TouchScript script;

        // The player is kept between passes because a key's line can depend on earlier presses.
        // Keys without a function give an empty line, which the script accepts.
        for (int pass = 0; pass < 20; ++pass)
            for (int key = 0; key < 128; ++key)
                EXPECT_NO_THROW (script.addLine (keys.lineForKey ((char) key))) << key;
    }
}

} // namespace padloom
