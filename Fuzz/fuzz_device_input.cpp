// Arbitrary input reports, short and long ones included, through the device double, the report
// decoding and the engine's handlers, in a mode chosen by the first bytes: nothing may crash or
// misbehave, and every MIDI data byte the engine sends must be 0..127.
//
// Input: 6 mode bytes, then reports, each a length byte (1..80 bytes follow) and its bytes.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "run/Engine.h"
#include "support/HidDouble.h"

using namespace padloom;

namespace
{
using FuzzSupport::require;

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool empty() const noexcept { return at >= size; }
    uint8_t next() noexcept { return at < size ? data[at++] : 0; }
};

// Every setting the engine reads for an event, from six bytes, each inside its range: the
// ranges themselves are the preset screening's business, fuzzed elsewhere.
void chooseModes (Reader& in, Settings& model, MidiIO& midi)
{
    const uint8_t a = in.next(), b = in.next(), c = in.next(), d = in.next(), e = in.next(), f = in.next();

    model.polyMono = Settings::polyMonoModes[(size_t) a % Settings::polyMonoModes.size()];
    model.fastVelocity = (a & 0x10) != 0;
    model.highResolutionController = (a & 0x20) != 0;
    midi.useExpOut = (a & 0x40) != 0;

    model.expressionMode = Settings::expressionModes[(size_t) b % Settings::expressionModes.size()];
    model.ccToUse = Settings::padControllers[(size_t) (b >> 2) % Settings::padControllers.size()];
    model.thin = Settings::thinSteps[(size_t) (b >> 5) % Settings::thinSteps.size()];

    model.numMultiChannels = 2 + c % 15;
    model.channel = 1 + (c >> 4);

    NoteLayout& layout = (d & 0x01) != 0 ? static_cast<NoteLayout&> (model.freeLayout) : static_cast<NoteLayout&> (model.isoLayout);
    layout.ledDisplayMode = static_cast<LedDisplayMode> ((d >> 1) % 3);
    layout.settingMode = static_cast<LedSettingMode> (1 + (d >> 3) % 3);
    model.activeCurve = (d & 0x80) != 0 ? &model.mapperCurve.table() : &model.lineCurve.table();

    model.slider0CC = Settings::sliderControllers[(size_t) e % 8];
    model.slider1CC = Settings::sliderControllers[(size_t) (e >> 3) % 8];
    // Making the layout active refreshes it, which posts a full LED refresh; a single pad or
    // none replaces it.
    model.activateLayout (layout);
    const int request = f % 50;
    model.ledRefreshRequest = request < 48 ? request : (request == 48 ? Settings::refreshAllPads : Settings::noRefresh);
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::dropStandardOutput();

    HidDouble::reset();
    const auto controller = HidDouble::attach (L"1");
    FuzzSupport::MidiChecker midi;

    {
        Settings settings;
        MidiIO midiIO;
        auto engine = std::make_unique<Engine> (settings, midiIO);
        midiIO.addListener (&midi);
        engine->device().connect (0);

        Reader in { data, size };
        chooseModes (in, settings, midiIO);

        while (! in.empty())
        {
            const int length = 1 + in.next() % 80;
            HidDouble::Report report;

            for (int i = 0; i < length && ! in.empty(); ++i)
                report.push_back (in.next());

            HidDouble::queueInput (controller, report);

            // As the engine loop does: a pass, then a waiting LED refresh.
            engine->servicePass();
            engine->serviceLedRequest();
        }

        // The exit steps: LEDs cleared and written, the device closed.
        engine->onExit();
        midiIO.removeListener (&midi);
    }

    FuzzSupport::endInput();
    require (HidDouble::openHandleCount() == 0, "handle left open", HidDouble::openHandleCount());
    require (HidDouble::closedHandleUseCount() == 0, "closed handle used", HidDouble::closedHandleUseCount());
    return 0;
}
