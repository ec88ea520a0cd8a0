#pragma once

#include <array>
#include <string>

namespace padloom
{

/*
    The keyboard mode: each key press becomes a line of the touch script. A terminal reports no key
    releases, so a key toggles its pad or button between touched and let go.
*/
class KeyboardPlayer
{
public:
    static const char* const help;

    // The touch script line that the key plays, or an empty string for a key without a role.
    std::string lineForKey (char key);

private:
    std::array<bool, 48> padHeld {};
    std::array<bool, 4> buttonHeld {};
    std::array<int, 2> sliderPosition { -1, -1 };
    bool unplugged = false;

    std::string toggle (bool& held, const std::string& sensor, int id);
    std::string moveSlider (int id, int step);
    std::string releaseAll();
};

} // namespace padloom
