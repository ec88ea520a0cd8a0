/*
 * Resets, inverts or mirrors the drag-mapper table in place, then asks for a repaint.
 */
#include "MapperGraph.h"

#include <iostream>

MapperGraph::MapperGraph()
{
    reset();
    std::cout << "MapperGraph constructed" << std::endl;
}

// The X = Y line in whole drag-mapper units.
void MapperGraph::reset()
{
    // Integer division drops the fraction: entry 105 gives 64, entry 100 gives 60.
    for (int i = 0; i <= lastEntry; ++i)
        graphMap.set (i, (float) (128 * i / 210));

    repaint();
}

void MapperGraph::invert()
{
    for (int i = 0; i <= lastEntry; ++i)
        graphMap.set (i, fullScale - graphMap[i]);

    repaint();
}

void MapperGraph::flip()
{
    // Stopping at the middle keeps pairs from being swapped back.
    for (int low = 0, high = lastEntry; low < high; ++low, --high)
    {
        const float lowValue = graphMap[low];
        graphMap.set (low, graphMap[high]);
        graphMap.set (high, lowValue);
    }

    repaint();
}
