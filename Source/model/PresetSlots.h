#pragma once

#include <map>

#include <juce_core/juce_core.h>

namespace padloom
{

/*
    The presets a program change picks: the ".manta" files of one folder, numbered from 1. A file
    whose name starts with a number takes that slot ("12 strings.manta" is slot 12); the others
    fill the free slots from 1 up, in name order. When two names pin the same slot the first in
    name order keeps it and the other fills a free one.

    The scan goes by names and opens nothing: a FIFO or a device named like a preset holds its
    slot, and the load of that slot refuses it (PresetFile::readRoot).

    Program p on the wire (0..127, shown as 1..128) with bank b (14 bits, controllers 0 and 32)
    picks slot b * 128 + p + 1.
*/
class PresetSlots
{
public:
    static constexpr int highestSlot = 128 * 16384;

    // The folder's presets as they are now; an empty or missing folder has none.
    static PresetSlots scan (const juce::File& folder);

    static int slotOf (int bank, int program) noexcept { return bank * 128 + program + 1; }

    // The file of a slot; juce::File() for an empty one.
    juce::File fileOf (int slot) const;
    const std::map<int, juce::File>& all() const noexcept { return slots; }
    bool isEmpty() const noexcept { return slots.empty(); }

private:
    std::map<int, juce::File> slots;
};

} // namespace padloom
