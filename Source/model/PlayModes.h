#pragma once

#include <array>

namespace padloom
{

// How the pads play: the modes that the settings hold and the run's parts read. The numbers are
// those presets store expressionMode by, and the diagnostics print; only PresetFile turns a
// number into a mode.
enum class ExpressionMode
{
    polyAftertouch = 1,
    oneController,
    controllerPerNote,
    expressionOff,
    mpe
};

enum class PolyMono
{
    polyphonic = 1,
    monoLegato,
    monoRetrigger
};

// Every mode, in the order the main panel offers them.
constexpr std::array<ExpressionMode, 5> expressionModes { ExpressionMode::polyAftertouch, ExpressionMode::oneController, ExpressionMode::controllerPerNote,
                                                          ExpressionMode::expressionOff, ExpressionMode::mpe };
constexpr std::array<PolyMono, 3> polyMonoModes { PolyMono::polyphonic, PolyMono::monoLegato, PolyMono::monoRetrigger };

// The pad controller that is channel pressure rather than a controller number.
constexpr int channelPressureController = -1;

} // namespace padloom
