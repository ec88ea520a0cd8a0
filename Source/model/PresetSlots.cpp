/*
 * Builds the slot map in two passes: names that pin a free slot claim it first, and the rest then
 * fill the gaps, so a file without a number cannot take a slot that a later name pins.
 */
#include "model/PresetSlots.h"

#include <algorithm>

namespace padloom
{

namespace
{
    // The number a file name starts with, 0 for none or one beyond the slots.
    int pinnedSlotOf (const juce::File& file)
    {
        const auto name = file.getFileName();
        const auto digits = name.initialSectionContainingOnly ("0123456789");

        // Seven digits are enough for highestSlot (2097152) and cannot overflow an int. Leading
        // zeros count towards the length, so "00000012" pins nothing.
        if (digits.isEmpty() || digits.length() > 7)
            return 0;

        const int slot = digits.getIntValue();
        return slot >= 1 && slot <= PresetSlots::highestSlot ? slot : 0;
    }
}

PresetSlots PresetSlots::scan (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.manta");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });

    PresetSlots found;
    juce::Array<juce::File> unpinned;

    for (const auto& file : files)
    {
        const int pinned = pinnedSlotOf (file);

        if (pinned > 0 && found.slots.count (pinned) == 0)
            found.slots[pinned] = file;
        else
            unpinned.add (file);
    }

    int next = 1;

    for (const auto& file : unpinned)
    {
        // next never moves back: with slot 2 pinned, two unpinned files get 1 and 3.
        while (found.slots.count (next) != 0)
            ++next;

        found.slots[next] = file;
    }

    return found;
}

juce::File PresetSlots::fileOf (int slot) const
{
    const auto found = slots.find (slot);
    return found == slots.end() ? juce::File() : found->second;
}

} // namespace padloom
