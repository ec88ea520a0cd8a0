#!/usr/bin/python3
"""What a synthesiser hears: Debian's FluidSynth, joined to MantaMainOut as an ALSA sequencer
client, plays headless Padloom's notes through the kernel's loopback sound card, and arecord takes
the sound from its other end. Every note is held alone and its fundamental measured; a tuning
plays in tune when each note is within a few cents of the frequency its Scala file gives, once the
soundfont's own offset (measured by a 12-tone run first) is taken out.

    fluidsynth_test.py PADLOOM VIRTUAL_CONTROLLER

The cases: 12-tone equal (the control); 19 equal steps by MIDI Tuning Standard, FluidSynth joined
before the run starts; 19 equal steps in MPE, FluidSynth joined after the run started. Runs as
root on a machine with /dev/uhid, /dev/snd/seq and the snd-aloop module; needs numpy.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guest_test as g   # noqa: E402  (the helpers of the kernel test, beside this file)

SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
FLUTE = 73          # a clear pitch, from the first period on
RATE = 48000
PADS = [8, 9, 10, 11, 12]
# Struck hard, then held lightly: FluidSynth turns channel pressure (an MPE note's) into vibrato,
# which would blur the pitch measured.
TOUCH = "150 3"
HOLD, GAP = 1.5, 0.5
SUBWINDOW = 0.25    # seconds: a 4 Hz resolution, the peak placed between FFT bins to a fraction of it
TOLERANCE_CENTS = 5.0


def nineteen_steps(note):
    """The frequency of a note of 19 equal steps to the octave from middle C."""
    return 440.0 * 2 ** ((60 + (note - 60) * 12 / 19 - 69) / 12)


def twelve_tone(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def fundamental(samples, expected):
    """The strongest frequency within three semitones of the expected one, between FFT bins by a
    parabola through the log magnitudes."""
    size = 4 * len(samples)
    spectrum = numpy.abs(numpy.fft.rfft(samples * numpy.hanning(len(samples)), size))
    frequencies = numpy.fft.rfftfreq(size, 1 / RATE)
    band = (frequencies > expected * 2 ** (-3 / 12)) & (frequencies < expected * 2 ** (3 / 12))
    peak = int(numpy.argmax(numpy.where(band, spectrum, 0)))
    left, middle, right = numpy.log(spectrum[peak - 1:peak + 2] + 1e-12)
    return (peak + 0.5 * (left - right) / (left - 2 * middle + right)) * RATE / size


def synthesiser_port():
    found = {}

    def look():
        found.update({name: port for name, port in g.sequencer_ports("aplaymidi").items() if name.startswith("Synth input")})
        return bool(found)

    g.wait_until("FluidSynth's sequencer port", look)
    return next(iter(found.values()))


class Recording:
    """Everything FluidSynth plays, from the loopback card's other end, as raw 16-bit stereo: one
    recording for the whole test, since a capture closed and opened again between the cases can
    leave the card's playback side in an error that ends FluidSynth's sound."""

    bytes_per_second = RATE * 4

    def __init__(self, path, processes):
        self.path = path
        # A second of buffer: an overrun would make arecord prepare the capture again, which
        # leaves the card's playback side in an error that ends FluidSynth's sound.
        processes.append(g.Watched("arecord", ["arecord", "-q", "-D", "hw:Loopback,1,0", "-t", "raw", "-f", "S16_LE",
                                               "-r", str(RATE), "-c", "2", "--buffer-time=1000000",
                                               "--period-time=50000", path]))
        # arecord may need seconds to start on a busy emulated machine, so when its first sample
        # was taken is read back from what it has written.
        g.wait_until("arecord's first half second", lambda: os.path.exists(path)
                     and os.path.getsize(path) > self.bytes_per_second // 2)
        self.started = time.monotonic() - os.path.getsize(path) / self.bytes_per_second

    def now(self):
        """Seconds into the recording."""
        return time.monotonic() - self.started

    def left(self):
        """The left channel recorded so far."""
        samples = numpy.fromfile(self.path, dtype=numpy.int16)
        return samples[:len(samples) // 2 * 2].reshape(-1, 2)[:, 0].astype(float)


def play_and_measure(name, controller, frequency_of, recording):
    """Holds each pad alone; returns (pad, note, expected Hz, heard Hz) from the recording."""
    presses = []
    for pad in PADS:
        presses.append(recording.now())
        controller.write(f"pad {pad} {TOUCH}\n")
        time.sleep(HOLD)
        controller.write(f"pad {pad} 0\n")
        time.sleep(GAP)

    left = recording.left()[int(presses[0] * RATE):]
    if left.size == 0 or numpy.abs(left).max() < 100:
        raise g.Failure(f"{name}: FluidSynth's sound did not reach the recording")

    heard = []
    for pad, pressed in zip(PADS, presses):
        note = g.live_note(pad)
        expected = frequency_of(note)
        start = pressed - presses[0]
        heard.append((pad, note, expected, held_pitch(left[int(start * RATE):int((start + HOLD + GAP) * RATE)], expected)))
    return heard


def held_pitch(samples, expected):
    """The median of the pitches of the loud stretches of a note's span. On a loaded machine the
    sound can come later than its press, and an underrun can leave a gap or a click: short
    stretches, of which only those at least half as loud as the loudest count (the held note, not
    its attack, release or the silence after it), and the median leaves out a disturbed one."""
    stretch = int(SUBWINDOW * RATE)
    pieces = [samples[at:at + stretch] for at in range(0, len(samples) - stretch + 1, stretch // 2)]
    loudness = [float(numpy.sqrt(numpy.mean(numpy.square(piece, dtype=float)))) for piece in pieces]
    loud = [piece for piece, level in zip(pieces, loudness) if level >= max(loudness) / 2]
    return float(numpy.median([fundamental(piece, expected) for piece in loud]))


def cents(heard, expected):
    return 1200 * numpy.log2(heard / expected)


def report(name, measured, offset):
    print(f"{name}:", flush=True)
    for pad, note, expected, heard in measured:
        print(f"    pad {pad:2} note {note}: expected {expected:8.2f} Hz, heard {heard:8.2f} Hz, "
              f"{cents(heard, expected) - offset:+6.1f} cents", flush=True)


def check_in_tune(name, measured, offset):
    report(name, measured, offset)
    wrong = [(note, cents(heard, expected) - offset) for _, note, expected, heard in measured
             if abs(cents(heard, expected) - offset) > TOLERANCE_CENTS]
    if wrong:
        raise g.Failure(f"{name}: notes out of tune by more than {TOLERANCE_CENTS} cents: "
                        + ", ".join(f"note {note} {off:+.1f}" for note, off in wrong))


def headless(padloom_path, preset, tuning, processes):
    arguments = [padloom_path, "--verbose", "--headless", "--preset", preset] + (["--tuning", tuning] if tuning else [])
    padloom = g.Watched(f"Padloom --headless ({os.path.basename(preset)})", arguments)
    processes.append(padloom)
    g.wait_until("headless Padloom's sequencer ports", lambda: "MantaMainOut" in g.sequencer_ports())
    return padloom


def end(padloom):
    padloom.process.send_signal(signal.SIGTERM)
    g.expect_clean_end(padloom, "SIGTERM")


def check(padloom_path, controller_path, passed):
    folder = tempfile.mkdtemp()
    scale = os.path.join(folder, "19-edo.scl")
    with open(scale, "w", encoding="utf-8") as file:
        file.write("! 19-edo.scl\n19 equal steps to the octave\n19\n" + "".join(f"{1200 * step / 19:.5f}\n" for step in range(1, 20)))
    presets = {}
    for name, changes in (("poly.manta", {}),
                          ("mpe.manta", {"expressionMode": 5, "mpeMemberChannels": 4, "mpeBendRange": 48, "settingModeIso": 4})):
        presets[name] = os.path.join(folder, name)
        with open(presets[name], "w", encoding="utf-8") as file:
            file.write(g.live_preset_xml(**changes))

    subprocess.run(["modprobe", "snd-aloop"], check=True, timeout=g.STEP_TIMEOUT)
    with g.watched_processes() as processes:
        controller = g.plug_in_controller(controller_path)
        processes.append(controller)
        # Its shell stays open on a pipe: FluidSynth runs while it can read commands. Eight periods
        # of 1024 frames (0.17 s) ride out a busy emulated machine; the delay they add to the
        # sound is within what the measurement allows for.
        synthesiser = g.Watched("fluidsynth", ["fluidsynth", "-q", "-a", "alsa", "-o", "audio.alsa.device=hw:Loopback,0,0",
                                               "-z", "1024", "-c", "8",
                                               "-m", "alsa_seq", "-R", "0", "-C", "0", "-r", str(RATE), "-g", "0.4", SOUNDFONT],
                                stdin=subprocess.PIPE)
        processes.append(synthesiser)
        synthesiser.write("".join(f"prog {channel} {FLUTE}\n" for channel in range(16)))
        port = synthesiser_port()
        recording = Recording(os.path.join(folder, "fluidsynth.raw"), processes)

        padloom = headless(padloom_path, presets["poly.manta"], None, processes)
        padloom.wait_for("connecting the controller", lambda line: line == f"Connected successfully to serial {g.SERIAL}")
        g.run(["aconnect", g.sequencer_ports()["MantaMainOut"], port])
        control = play_and_measure("12-tone equal", controller, twelve_tone, recording)
        end(padloom)
        offsets = [cents(heard, expected) for _, _, expected, heard in control]
        offset = float(numpy.mean(offsets))
        check_in_tune("12-tone equal, the control", control, offset)
        passed(f"FluidSynth played 12-tone equal with the soundfont's own offset of {offset:+.1f} cents on every note")

        # Joined before the run: the controller comes after the connection, and the run's start
        # selects the tuning program and retunes.
        controller.write("unplug\n")
        controller.wait_for("unplugging", lambda line: line == "unplugged")
        padloom = headless(padloom_path, presets["poly.manta"], scale, processes)
        g.run(["aconnect", g.sequencer_ports()["MantaMainOut"], port])
        since = padloom.mark()
        controller.write("plug\n")
        padloom.wait_for("connecting the controller", lambda line: line == f"Connected automatically to serial {g.SERIAL}", since)
        measured = play_and_measure("19 steps by MIDI Tuning Standard", controller, nineteen_steps, recording)
        end(padloom)
        check_in_tune("19 equal steps by MIDI Tuning Standard, FluidSynth joined before the run", measured, offset)
        passed("FluidSynth, joined before the run started, played 19 equal steps by MIDI Tuning Standard in tune")

        # Joined after the run started: the subscription alone tells it the zone's bend ranges.
        padloom = headless(padloom_path, presets["mpe.manta"], scale, processes)
        padloom.wait_for("connecting the controller", lambda line: line == f"Connected successfully to serial {g.SERIAL}")
        g.run(["aconnect", g.sequencer_ports()["MantaMainOut"], port])
        padloom.wait_for("the subscription", lambda line: line.startswith("a program subscribed to"))
        measured = play_and_measure("19 steps in MPE", controller, nineteen_steps, recording)
        end(padloom)
        check_in_tune("19 equal steps in MPE, FluidSynth joined after the run started", measured, offset)
        passed("FluidSynth, joined after the run started, played 19 equal steps in MPE in tune")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    started = time.monotonic()

    def passed(what):
        print(f"ok {time.monotonic() - started:5.1f} s  {what}", flush=True)

    try:
        check(sys.argv[1], sys.argv[2], passed)
    except (g.Failure, subprocess.SubprocessError, OSError) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        sys.exit(1)
    print(f"PASS in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
