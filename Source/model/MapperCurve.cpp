#include "model/MapperCurve.h"

#include <cmath>
#include <cstdlib>

namespace padloom
{

MapperCurve::MapperCurve() : ExpressionCurve (fullScale, lastEntry)
{
    reset();
}

void MapperCurve::reset()
{
    // In whole steps, as the curve has always started.
    for (int i = 0; i <= lastEntry; ++i)
    {
        const int step = 128 * i / 210;
        graphMap.set (i, (float) step);
    }

    sendChangeMessage();
}

void MapperCurve::flip()
{
    for (int low = 0, high = lastEntry; low < high; ++low, --high)
    {
        const float lowValue = graphMap[low];
        graphMap.set (low, graphMap[high]);
        graphMap.set (high, lowValue);
    }

    sendChangeMessage();
}

void MapperCurve::invert()
{
    for (int i = 0; i <= lastEntry; ++i)
        graphMap.set (i, fullScale - graphMap[i]);

    sendChangeMessage();
}

void MapperCurve::set (int index, float value)
{
    graphMap.set (liveIndex (index), value);
    sendChangeMessage();
}

// The running value keeps its fraction and only what is stored is truncated; the last entry takes
// the value itself, which the running sum could miss by a rounding step.
void MapperCurve::drawLine (int from, int to, float value)
{
    from = liveIndex (from);
    to = liveIndex (to);
    const int direction = to > from ? 1 : -1;
    const int distance = std::abs (to - from);
    float v = graphMap[from];
    const float step = distance > 0 ? (value - v) / (float) distance : 0.0f;

    for (int j = 1; j < distance; ++j)
    {
        v += step;
        graphMap.set (from + j * direction, std::trunc (v));
    }

    graphMap.set (to, value);
    sendChangeMessage();
}

} // namespace padloom
