#pragma once

#include <cstdint>

namespace padloom
{

/*
    The events of a Manta. Every handler does nothing unless overridden, so a subclass overrides
    only those it needs. All are raised on the thread that runs the service pass.

    Pads are numbered 0-47 with row = id / 8 (bottom row 0) and column = id % 8; buttons 0-3,
    sliders 0-1. Pad and button values are scaled so that a full press reads about 210, and 0
    means untouched.
*/
class MantaListener
{
public:
    virtual ~MantaListener() = default;

    virtual void padEvent (int /*row*/, int /*column*/, int /*id*/, int /*value*/) {}
    // 0-65535, low byte first on the wire; 0xFFFF while the slider is not touched.
    virtual void sliderEvent (int /*id*/, int /*value*/) {}
    virtual void buttonEvent (int /*id*/, int /*value*/) {}
    // 1-127 one report after a touch began; 0 when it ends.
    virtual void padVelocityEvent (int /*row*/, int /*column*/, int /*id*/, int /*velocity*/) {}
    virtual void buttonVelocityEvent (int /*id*/, int /*velocity*/) {}
    // The whole decoded report, before any other event of it; valid only during the call.
    virtual void frameEvent (uint8_t* /*frame*/) {}
    virtual void debugPrint (const char* /*format*/, ...) {}
};

} // namespace padloom
