/*
 * Parses lines of the touch script into a queue of steps, each with an action, a delay after the
 * step before it, a sensor number and a value. A line is checked completely before any of it is
 * queued, and a bad one throws std::invalid_argument with a message for the user. The player takes
 * steps from the front with next and popNext, while live input may add more at the end.
 */
#include "TouchScript.h"

#include <sstream>
#include <stdexcept>
#include <vector>

namespace padloom
{

namespace
{
    constexpr int maxPressure = 255;
    constexpr int maxSliderPosition = 4095;
    // Longer than any sensible pause, short enough that the sum cannot overflow.
    constexpr int maxDelayMs = 3'600'000;

    int parseNumber (const std::string& word, int low, int high, const std::string& what)
    {
        size_t used = 0;
        int number = 0;

        try
        {
            // stoi throws for a word without a number and for one too large for an int, both logic
            // errors. It also stops quietly at the first other character: "12x" uses 2 of 3, which
            // the comparison with the word's size refuses.
            number = std::stoi (word, &used);
        }
        catch (const std::logic_error&)
        {
            used = 0;
        }

        if (used != word.size() || number < low || number > high)
            throw std::invalid_argument (what + " must be a number from " + std::to_string (low) + " to " + std::to_string (high) + ", not \"" + word + "\"");
        return number;
    }

    int parseValue (TouchScript::Action action, const std::string& word)
    {
        if (action != TouchScript::Action::slider)
            return parseNumber (word, 0, maxPressure, "a pressure");

        if (word == "off")
            return TouchScript::sliderOff;

        return parseNumber (word, 0, maxSliderPosition, "a slider position (or off)");
    }

    void expectWords (const std::vector<std::string>& words, size_t count, const std::string& usage)
    {
        if (words.size() != count)
            throw std::invalid_argument ("usage: " + usage);
    }
}

void TouchScript::addLine (const std::string& line)
{
    // Everything from # on is a comment. Without one, find gives npos and substr takes the whole
    // line.
    std::istringstream stream (line.substr (0, line.find ('#')));
    std::vector<std::string> words;

    for (std::string word; stream >> word;)
        words.push_back (word);

    if (words.empty())
        return;

    const std::string& command = words[0];
    // Steps and interval are gathered apart from the members, so that a throw halfway through a
    // line leaves the script as it was.
    std::deque<Step> added;
    int newInterval = intervalMs;

    if (command == "pad" || command == "button" || command == "slider")
    {
        const Action action = command == "pad" ? Action::pad : command == "button" ? Action::button : Action::slider;
        const int idCount = action == Action::pad ? 48 : action == Action::button ? 4 : 2;

        if (words.size() < 3)
            throw std::invalid_argument ("usage: " + command + " <id> <value>...");

        const int id = parseNumber (words[1], 0, idCount - 1, "a " + command + " number");

        // The first value plays at once and the others follow an interval apart: after "interval
        // 20", "pad 9 120 200" gives delays of 0 and 20 ms. Steps already queued keep their delays
        // when the interval changes later.
        for (size_t i = 2; i < words.size(); ++i)
            added.push_back ({ action, i == 2 ? 0 : intervalMs, id, parseValue (action, words[i]) });
    }
    else if (command == "wait")
    {
        expectWords (words, 2, "wait <milliseconds>");
        added.push_back ({ Action::pause, parseNumber (words[1], 0, maxDelayMs, "a wait"), 0, 0 });
    }
    else if (command == "interval")
    {
        expectWords (words, 2, "interval <milliseconds>");
        newInterval = parseNumber (words[1], 0, maxDelayMs, "an interval");
    }
    else if (command == "release" || command == "unplug" || command == "plug" || command == "quit")
    {
        expectWords (words, 1, command);
        const Action action = command == "release" ? Action::release : command == "unplug" ? Action::unplug : command == "plug" ? Action::plug : Action::quit;
        added.push_back ({ action, 0, 0, 0 });
    }
    else
    {
        throw std::invalid_argument ("unknown command \"" + command + "\"");
    }

    intervalMs = newInterval;
    steps.insert (steps.end(), added.begin(), added.end());
}

bool TouchScript::isEmpty() const
{
    return steps.empty();
}

const TouchScript::Step& TouchScript::next() const
{
    // The script must not be empty, and the reference holds only until popNext removes the step.
    return steps.front();
}

void TouchScript::popNext()
{
    steps.pop_front();
}

} // namespace padloom
