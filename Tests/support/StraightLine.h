#pragma once

#include <initializer_list>
#include <utility>

#include "model/CurveTable.h"

namespace padloom
{

// The curve the engine's tests speak in: the straight line from level 0 at pad value 0 to level 1
// at 210, every level exact, with the exceptions a test names.
class StraightLine : public CurveTable
{
public:
    explicit StraightLine (std::initializer_list<std::pair<int, float>> exceptions = {}) : CurveTable (1.0f, lastPadValue)
    {
        for (int value = 0; value <= lastPadValue; ++value)
            set (value, (float) value / 210.0f);

        for (const auto& [value, level] : exceptions)
            set (value, level);
    }
};

} // namespace padloom
