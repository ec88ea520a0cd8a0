/*
 * Turns single key presses into lines of the touch script, remembering between presses which pads
 * and buttons are held, where the sliders stand and whether the controller is unplugged. A key is
 * looked up in the pad rows, then among the buttons, then among the single commands, and the first
 * match decides. Nothing is sent from here: the caller feeds the returned line to the script.
 */
#include "KeyboardPlayer.h"

#include <algorithm>
#include <cstring>

namespace padloom
{

namespace
{
    // Six rows of eight pads, from the bottom row (pads 0-7) up; the shifted letters play the
    // top two rows.
    constexpr const char* padKeys[] = { "zxcvbnm,", "asdfghjk", "qwertyui", "12345678", "ZXCVBNM<", "ASDFGHJK" };
    // The place in the string is the button's number, so o is button 2.
    constexpr const char* buttonKeys = "90op";
    // Two readings, so that the touch has a velocity, as from a finger.
    constexpr const char* touchPressures = " 120 200";
    constexpr int sliderMiddle = 2048;
    constexpr int sliderStep = 256;
    constexpr int sliderEnd = 4095;
    constexpr char endOfInput = 4;
}

const char* const KeyboardPlayer::help = "Keys (each toggles a touch):\n"
                                         "  pads 0-7 zxcvbnm,   8-15 asdfghjk   16-23 qwertyui   24-31 12345678\n"
                                         "  pads 32-39 ZXCVBNM<   40-47 ASDFGHJK   buttons 9 0 o p\n"
                                         "  slider 0: - and =   slider 1: [ and ]   space: let go of everything\n"
                                         "  \\ unplugs and plugs the controller again   Ctrl-D or Ctrl-C quits\n";

std::string KeyboardPlayer::lineForKey (char key)
{
    // strchr would find the terminator of every key row.
    if (key == '\0')
        return {};

    for (int row = 0; row < 6; ++row)
        if (const char* found = std::strchr (padKeys[row], key); found != nullptr)
        {
            // For example s is at place 1 of row 1, which gives pad 9.
            const int id = row * 8 + (int) (found - padKeys[row]);
            return toggle (padHeld[(size_t) id], "pad", id);
        }

    if (const char* found = std::strchr (buttonKeys, key); found != nullptr)
    {
        const int id = (int) (found - buttonKeys);
        return toggle (buttonHeld[(size_t) id], "button", id);
    }

    switch (key)
    {
        case '-': return moveSlider (0, -sliderStep);
        case '=': return moveSlider (0, sliderStep);
        case '[': return moveSlider (1, -sliderStep);
        case ']': return moveSlider (1, sliderStep);
        case ' ': return releaseAll();
        case '\\': unplugged = ! unplugged; return unplugged ? "unplug" : "plug";
        case endOfInput: return "quit";
        default: return {};
    }
}

std::string KeyboardPlayer::toggle (bool& held, const std::string& sensor, int id)
{
    // The state flips before the line is built: the first press of s gives "pad 9 120 200", the
    // second "pad 9 0".
    held = ! held;
    return sensor + " " + std::to_string (id) + (held ? touchPressures : " 0");
}

std::string KeyboardPlayer::moveSlider (int id, int step)
{
    int& position = sliderPosition[(size_t) id];
    // A negative position means not touched, so the first press of either key lands on 2048
    // without a step. Eight steps up from there would be 4096, which is clamped to 4095.
    position = position < 0 ? sliderMiddle : std::clamp (position + step, 0, sliderEnd);
    return "slider " + std::to_string (id) + " " + std::to_string (position);
}

std::string KeyboardPlayer::releaseAll()
{
    // The memory must be cleared along with the script's release, or the next press of a held key
    // would let go instead of touch.
    padHeld.fill (false);
    buttonHeld.fill (false);
    sliderPosition.fill (-1);
    return "release";
}

} // namespace padloom
