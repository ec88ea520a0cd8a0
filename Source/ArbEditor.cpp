/*
 * Moves a value by a step, or keeps it: 125 + 5 stays 125.
 */
#include "ArbEditor.h"

ArbEditor::ArbEditor() = default;

int ArbEditor::transposeOneValue (int value, int step) noexcept
{
    const int moved = value + step;
    return moved >= 0 && moved <= 127 ? moved : value;
}
