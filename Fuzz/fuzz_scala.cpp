// Arbitrary bytes as a Scala scale and keyboard mapping (split at the first NUL byte), read into a
// tuning as a preset or the command line would: a file may be refused, but nothing may crash, and
// a tuning that is made must hold only finite frequencies, degrees within its period, and notes
// and bends that go out as MIDI can carry them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "parts/TuningOut.h"
#include "model/RegularFile.h"

using namespace padloom;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using FuzzSupport::require;

    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto split = bytes.find ('\0');
    const auto scale = bytes.substr (0, split);
    const auto map = split == std::string::npos ? std::string() : bytes.substr (split + 1);

    // The text as Tuning::readFile makes it from a file's bytes (UTF-8, else Windows-1252).
    const auto textOf = [] (const std::string& part) { return RegularFile::textOf (part.data(), part.size()); };

    juce::String error;
    const auto tuning = Tuning::fromFiles ({ "f.scl", textOf (scale), "f.kbm", textOf (map) }, error);

    if (! tuning)
    {
        require (error.isNotEmpty(), "a refusal without a reason");
        return 0;
    }

    const int steps = tuning->stepsPerPeriod();
    require (steps >= 1, "steps", steps);
    require (tuning->fifthSteps() >= 0 && tuning->fifthSteps() <= steps, "fifth", tuning->fifthSteps());

    for (int note = 0; note < Tuning::notes; ++note)
    {
        const double f = tuning->frequency (note);
        require (std::isfinite (f) && f >= 0.0, "frequency", note);
        require (tuning->degreeOf (note) >= -1 && tuning->degreeOf (note) < steps, "degree", note);

        for (const int range : { 0, 2, 48, 96 })
        {
            if (const auto bent = TuningOut::bendFor (*tuning, note, range))
            {
                require (bent->note >= 0 && bent->note <= 127, "bent note", bent->note);
                require (bent->bend >= 0 && bent->bend <= 16383, "bend", bent->bend);
            }
        }
    }

    return 0;
}
