#!/usr/bin/env python3
"""The real path, checked from what crosses the kernel: the virtual controller (uhid, hidraw) on
one side, Padloom linked with the real hidapi in the middle, and aseqdump on Padloom's ALSA
sequencer ports on the other; first with the window on an Xvfb of its own, then headless with
no X server at all. Padloom hears of the controller coming and going from the kernel: no step
clicks "Connect". Runs as root on a machine with /dev/uhid and /dev/snd/seq and no X display of
its own; exits 0 when every check passes.

    guest_test.py [--without-window] PADLOOM VIRTUAL_CONTROLLER HIDAPI_WRAPPER UDEV_RECORD_GONE

HIDAPI_WRAPPER is the library, preloaded into headless Padloom in front of the real hidapi, that
records two threads inside hidapi at once for one handle; UDEV_RECORD_GONE the one that makes
libudev answer for the controller as for a device that has just gone. --without-window leaves out the steps
with the window, for a board whose guest has no X server: headless Padloom then goes through
the same plug, play, unplug and replug steps on its own.
"""
import collections
import contextlib
import math
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

# What a step may take on a busy machine, five times that in an emulated guest (as the application
# tests allow under an emulator): a hang still fails, only later.
SLOWDOWN = 5 if os.environ.get("RUN_IN_VM_ACCEL", "tcg") == "tcg" else 1
STEP_TIMEOUT = float(os.environ.get("PADLOOM_E2E_STEP_TIMEOUT", "30")) * SLOWDOWN
SERIAL = "4711"


def note_off(note):
    """aseqdump's line for the end of a note on channel 1: a note off, or a note on at velocity 0."""
    return rf"Note off\s+0, note {note}\b|Note on\s+0, note {note}, velocity 0\b"


NOTE_OFF_30 = note_off(30)
PIPE_SLACK = 0.5   # seconds

# Points of the 600 x 600 window: the "Isomorphic Layout" button and pad 0.
ISOMORPHIC_LAYOUT_BUTTON = (325, 312)
PAD_0 = (30, 527)

PAD_LED_CONTROL = 0x01


class Failure(Exception):
    pass


def iso_note(base, up_left, up_right, pad):
    """The note of a pad in an isomorphic layout: odd rows sit half a pad to the right, so row r
    is ceil(r/2) steps up-right and floor(r/2) steps up-left from row 0."""
    row, column = divmod(pad, 8)
    return base + (row + 1) // 2 * up_right + row // 2 * up_left + column * (up_right - up_left)


def layout_frame(note_of_pad, colour_of_pitch_class, colour_of_note=None):
    """The LED frame of a layout whose pads are lit by pitch class (0 is A), or by a colour for
    each note. Bytes 0-5 are the yellow rows, 10-15 the red rows (bit n is column n), byte 9 the
    control bits."""
    colour_of_note = colour_of_note or (lambda note: colour_of_pitch_class.get((note - 9) % 12))
    frame = [0] * 16
    for pad in range(48):
        row, column = divmod(pad, 8)
        colour = colour_of_note(note_of_pad(pad))
        if colour == "yellow":
            frame[row] |= 1 << column
        elif colour == "red":
            frame[10 + row] |= 1 << column
    frame[9] = PAD_LED_CONTROL
    return frame


def default_layout_frame():
    """The default isomorphic layout (base note 30, up-left 5, up-right 7) with the default
    pitch-class colours: A and C red, E flat and E yellow."""
    return layout_frame(lambda pad: iso_note(30, 5, 7, pad), {0: "red", 3: "red", 6: "yellow", 7: "yellow"})


# The preset the headless run plays: another isomorphic layout and other colours, shown as the
# preset's edit mode says (3, the isomorphic layout).
LIVE_LAYOUT = {"base": 40, "up_left": 3, "up_right": 4}
LIVE_COLOURS = {3: "red", 10: "yellow"}   # C red, G yellow
LIVE_PAD = 10


def live_note(pad):
    return iso_note(LIVE_LAYOUT["base"], LIVE_LAYOUT["up_left"], LIVE_LAYOUT["up_right"], pad)


def live_preset_xml(**changed):
    """A whole preset in the file format, every value in range: the root's settings (as changed
    here), then each table as a child whose attributes i0, i1, ... are its entries."""
    def table(name, values):
        entries = " ".join(f'i{index}="{value}"' for index, value in enumerate(values))
        return f"  <{name} {entries}/>"

    codes = {"red": 2, "yellow": 1}
    pitch_class_leds = [codes.get(LIVE_COLOURS.get(index), 0) for index in range(14)]
    nodes = " ".join(f'x{slot}="{x}" y{slot}="{y}"'
                     for slot, (x, y) in enumerate([(0.0, 0.0), (210.0, 1.0)] + [(0.0, 0.0)] * 8))
    settings = {"fastVel": 1, "channel": 1, "pollInterval": 1, "editMode": 3, "thin": 1.0,
                "slider0CC": 2, "slider1CC": 5, "numMultiChannels": 8, "expressionMode": 1,
                "ccToUse": -1, "hirescc": 0, "exprOut": 0, "ledMantaModeIso": 0,
                "upLeft": LIVE_LAYOUT["up_left"], "upRight": LIVE_LAYOUT["up_right"], "settingModeIso": 1,
                "ledMantaModeArb": 0, "settingModeArb": 1}
    settings.update(changed)
    root = " ".join(f'{key}="{value}"' for key, value in settings.items())
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        f"<dataTree {root}>",
        table("isoNote", [live_note(pad) for pad in range(48)] + [0, 0]),
        table("padLedArrayIso", [0] * 50),
        table("pitchClassLedArrayIso", pitch_class_leds),
        table("midiNoteLedArrayIso", [0] * 128),
        table("arbNote", [60 + pad for pad in range(48)] + [0, 0]),
        table("padLedArrayArb", [0] * 50),
        table("pitchClassLedArrayArb", pitch_class_leds),
        table("midiNoteLedArrayArb", [0] * 128),
        table("mapGraph", [index * 128 // 209 for index in range(210)]),
        f'  <lineGraphNodes numNodes="2" {nodes}/>',
        "</dataTree>", ""])


def transposed_live_note(semitones):
    return lambda pad: live_note(pad) + semitones


def pad_lit(frame, pad):
    row, column = divmod(pad, 8)
    return bool((frame[row] | frame[10 + row]) & (1 << column))


def pads_and_buttons_dark(frame):
    return not any(frame[0:7]) and not any(frame[10:16])


def open_log(name):
    """A line-buffered file in the folder that run-in-vm.sh prints the tails of when the guest fails,
    so that what each process said is seen even when the guest is killed; None outside a guest."""
    folder = os.environ.get("RUN_IN_VM_LOGS")
    if not folder:
        return None
    return open(os.path.join(folder, re.sub(r"[^A-Za-z0-9]+", "-", name).strip("-") + ".log"), "a",
                encoding="utf-8", buffering=1)


class Watched:
    """A process whose output lines are collected as they come, so that a check can wait for one."""

    def __init__(self, name, command, stdin=None, env=None):
        self.name = name
        self.log = open_log(name)
        self.lines = []
        self.arrivals = []
        self.ended = False
        self.changed = threading.Condition()
        self.process = subprocess.Popen(command, stdin=stdin, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, bufsize=1, env=env)
        threading.Thread(target=self._collect, daemon=True).start()

    def _collect(self):
        for line in self.process.stdout:
            if self.log:
                self.log.write(line)
            with self.changed:
                self.lines.append(line.rstrip("\n"))
                self.arrivals.append(time.monotonic())
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def mark(self):
        with self.changed:
            return len(self.lines)

    def wait_for(self, what, matches, since=0, timeout=STEP_TIMEOUT):
        """Returns the first line from index `since` on for which matches(line) is true."""
        return self.lines[self.wait_for_index(what, matches, since, timeout)]

    def arrival_of(self, what, matches, since=0, timeout=STEP_TIMEOUT):
        """When the first line from index `since` on for which matches(line) is true was read."""
        return self.arrivals[self.wait_for_index(what, matches, since, timeout)]

    def wait_for_index(self, what, matches, since, timeout):
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                for index in range(since, len(self.lines)):
                    if matches(self.lines[index]):
                        return index
                left = deadline - time.monotonic()
                if self.ended:
                    raise Failure(f"{self.name}: ended ({self.process.wait()}) before {what}")
                if left <= 0:
                    raise Failure(f"{self.name}: {what} did not happen within {timeout:.0f} s")
                self.changed.wait(min(left, 0.5))

    def write(self, text):
        self.process.stdin.write(text)
        self.process.stdin.flush()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def dump(self):
        with self.changed:
            return "\n".join(f"  {self.name}| {line}" for line in self.lines)


def output_frame(line):
    """The 16 bytes of an "output:" line of the virtual controller, or None."""
    if not line.startswith("output:"):
        return None
    values = [int(word, 16) for word in line[len("output:"):].split()]
    return values if len(values) == 16 else None


def frame_where(condition):
    return lambda line: (frame := output_frame(line)) is not None and condition(frame)


def run(command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=STEP_TIMEOUT, **options)


def wait_until(what, condition, timeout=STEP_TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(f"{what} did not happen within {timeout:.0f} s")
        time.sleep(0.1)


def sequencer_ports(lister="aseqdump"):
    """Maps the port names of every ALSA sequencer client to their "client:port" address: the
    ports one can read from (aseqdump's list), or write to (aplaymidi's)."""
    listing = run([lister, "-l"]).stdout
    return {m.group(2).strip(): m.group(1)
            for m in re.finditer(r"^\s*(\d+:\d+)\s+.*?\s{2,}(\S.*)$", listing, re.MULTILINE)}


def padloom_window(pid):
    """The id of Padloom's visible main window once it has settled: while it starts, the toolkit
    may replace the first window it maps and move the one it keeps, so a window counts once it is
    found twice in a row at the same place."""
    def search():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Padloom$"],
                               capture_output=True, text=True)
        if found.returncode != 0 or not found.stdout.split():
            return None
        window = found.stdout.split()[0]
        geometry = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True)
        return (window, geometry.stdout) if geometry.returncode == 0 else None

    deadline = time.monotonic() + STEP_TIMEOUT
    previous = None
    while time.monotonic() < deadline:
        found = search()
        if found is not None and found == previous:
            return found[0]
        previous = found
        time.sleep(0.5)
    raise Failure(f"Padloom's window did not settle within {STEP_TIMEOUT:.0f} s")


def click(window, point):
    run(["xdotool", "mousemove", "--window", window, str(point[0]), str(point[1]), "click", "1"])


def free_display():
    """A display number without a lock file or socket here: the files in /tmp may be a host's,
    whose X servers are not running in this machine but would still keep Xvfb off their number."""
    for number in range(50, 100):
        if not os.path.exists(f"/tmp/.X{number}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return f":{number}"
    raise Failure("no free X display number from :50 to :99")


def expect_preloaded(watched, library):
    with open(f"/proc/{watched.process.pid}/maps", encoding="utf-8") as maps:
        if os.path.realpath(library) not in maps.read():
            raise Failure(f"{library} is not loaded in {watched.name}")


def expect_clean_end(watched, cause):
    try:
        status = watched.process.wait(timeout=STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"{watched.name} did not end after {cause}")
    if status != 0:
        raise Failure(f"{watched.name} ended with status {status} after {cause}")


def plug_in_controller(controller_path):
    controller = Watched("controller", [controller_path, "--serial", SERIAL, "-"], stdin=subprocess.PIPE)
    controller.wait_for("plugging in", lambda line: line.startswith("plugged in"))
    return controller


def connected_by_itself(padloom, controller, what, since_padloom=0, since_controller=0):
    """Waits until Padloom has connected the controller that was plugged in without a click, and
    tells how long after it appeared (the two pipes may be read a little apart)."""
    plugged = controller.arrival_of("plugging in", lambda line: line.startswith("plugged in"), since_controller)
    padloom.wait_for(what, lambda line: line == f"Connected automatically to serial {SERIAL}", since_padloom)
    return padloom.arrival_of(what, lambda line: line == f"serial is {SERIAL}", since_padloom) - plugged


def unbalanced_notes(lines):
    """The (channel, note) pairs of aseqdump lines whose note ons outnumber their note offs."""
    held = collections.Counter()
    for line in lines:
        found = re.search(r"Note (on|off)\s+(\d+), note (\d+), velocity (\d+)", line)
        if found:
            kind, channel, note, velocity = found.groups()
            held[(int(channel), int(note))] += 1 if kind == "on" and velocity != "0" else -1
    return sorted(key for key, count in held.items() if count > 0)


def hidapi_overlaps(report):
    """The lines the hidapi wrapper wrote, one per kind of call that entered hidapi while another
    thread was inside it for the same handle."""
    try:
        with open(report, encoding="utf-8") as file:
            return file.read().splitlines()
    except FileNotFoundError:
        return []


def expect_one_thread_in_hidapi(report, when):
    overlaps = hidapi_overlaps(report)
    if overlaps:
        raise Failure(f"two threads were inside hidapi at once for one handle {when}:\n    "
                      + "\n    ".join(overlaps))


# Run with the wrapper preloaded: it calls hid_write while another thread waits in
# hid_read_timeout on the same handle, which the wrapper must record. The controller plays the
# touches it still holds for the next program that opens it, so those are read first: a report
# arriving amid the write would end the other thread's read too soon.
WRAPPER_CONTROL = r"""
import ctypes, sys, threading, time
hidapi = ctypes.CDLL(None)
hidapi.hid_open.restype = ctypes.c_void_p
hidapi.hid_open.argtypes = [ctypes.c_ushort, ctypes.c_ushort, ctypes.c_wchar_p]
hidapi.hid_read_timeout.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int]
hidapi.hid_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
hidapi.hid_close.argtypes = [ctypes.c_void_p]
device = hidapi.hid_open(0x2424, 0x2424, None)
if not device:
    sys.exit("the controller could not be opened")
report = ctypes.create_string_buffer(64)
while hidapi.hid_read_timeout(device, report, 64, 500) > 0:
    pass
reading, written = threading.Event(), threading.Event()
def read():
    reading.set()
    while not written.is_set():
        hidapi.hid_read_timeout(device, report, 64, 500)
reader = threading.Thread(target=read)
reader.start()
reading.wait()
time.sleep(0.2)
hidapi.hid_write(device, bytes(17), 17)
written.set()
reader.join()
hidapi.hid_close(device)
"""


def check_wrapper_records_overlap(wrapper_path, passed):
    """The control for the wrapper's silence about Padloom: preloaded the same way into a program
    that does read and write from two threads at once, the wrapper reports it."""
    report = os.path.join(tempfile.mkdtemp(), "hidapi-report")
    # Python does not link hidapi: it is preloaded after the wrapper, which must come first.
    environment = dict(os.environ, LD_PRELOAD=f"{wrapper_path}:libhidapi-hidraw.so.0", PADLOOM_HIDAPI_REPORT=report)
    control = subprocess.run([sys.executable, "-c", WRAPPER_CONTROL], env=environment,
                             capture_output=True, text=True, timeout=STEP_TIMEOUT)
    if control.returncode != 0:
        raise Failure(f"the control for the hidapi wrapper ended with status {control.returncode}: {control.stderr}")
    if "hidapi: hid_write entered while another thread is inside hid_read_timeout for the same handle" not in hidapi_overlaps(report):
        raise Failure(f"the hidapi wrapper did not record a write made during another thread's read: {hidapi_overlaps(report)}")
    passed("the hidapi wrapper recorded a write made while another thread was reading the same handle")


def unplug_while_leds_stream(headless, controller, dump, note, report, passed):
    """Transpositions by the device's buttons while a pad is held: each relights every pad, and
    Padloom writes the frames one per poll while it also reads the controller. The unplug comes
    amid that stream, so that a read and a write to the vanished device both fail."""
    transpositions = 24   # up and down in turn, so the layout ends where it started
    since, since_controller, since_padloom = dump.mark(), controller.mark(), headless.mark()
    controller.write("interval 10\n"
                     + "wait 20\n".join(f"button {3 if index % 2 == 0 else 2} 200 0\n" for index in range(transpositions))
                     + "unplug\n")
    unplugged = controller.wait_for_index("unplugging amid the LED stream", lambda line: line == "unplugged",
                                          since_controller, STEP_TIMEOUT)
    up = layout_frame(transposed_live_note(1), LIVE_COLOURS)
    streamed = [frame for frame in map(output_frame, controller.lines[since_controller:unplugged]) if frame]
    if up not in streamed or len(streamed) < transpositions // 2:
        raise Failure(f"{len(streamed)} LED frames came before the unplug, the layout a semitone up "
                      f"{'among them' if up in streamed else 'not among them'}, from {transpositions} transpositions")
    passed(f"{transpositions} transpositions by the device's buttons, pad {LIVE_PAD} held, streamed "
           f"{len(streamed)} LED frames until the controller was unplugged")

    headless.wait_for("the loss of the controller",
                      lambda line: line == "The Manta was unexpectedly disconnected; waiting for it to come back", since_padloom)
    dump.wait_for(f"the note off of the held note {note} on losing the controller",
                  lambda line: re.search(note_off(note), line) is not None, since)
    time.sleep(1)
    if headless.process.poll() is not None:
        raise Failure(f"headless Padloom ended ({headless.process.returncode}) when the controller was unplugged")
    if held := unbalanced_notes(dump.lines[since:]):
        raise Failure(f"notes (channel, note) left sounding after the unplug: {held}")
    expect_one_thread_in_hidapi(report, "up to the unplug amid the LED stream")
    passed(f"unplugged amid the LED stream, headless Padloom stopped note {note}, reported the loss, kept "
           "running, and never had two threads inside hidapi for one handle")


def check_headless(controller_path, padloom_path, wrapper_path, udev_record_gone_path, processes, passed):
    """Padloom --headless with no X server at all, started before the controller: it connects the
    controller that appears a few seconds later, plays the preset's layout, and SIGTERM ends it as
    the window's close does. The hidapi wrapper is preloaded here, where the controller alone
    drives Padloom, as it does on a board that runs for hours with no one at a screen."""
    environment = {key: value for key, value in os.environ.items() if key != "DISPLAY"}

    preset = os.path.join(tempfile.mkdtemp(), "live.manta")
    with open(preset, "w", encoding="utf-8") as file:
        file.write(live_preset_xml())

    report = os.path.join(os.path.dirname(preset), "hidapi-report")
    environment.update(LD_PRELOAD=wrapper_path, PADLOOM_HIDAPI_REPORT=report)

    headless = Watched("Padloom --headless", [padloom_path, "--verbose", "--headless", "--preset", preset], env=environment)
    processes.append(headless)
    headless.wait_for("the report of the missing controller", lambda line: line == "Could not find an attached Manta.")
    expect_preloaded(headless, wrapper_path)
    time.sleep(2.5)
    if headless.process.poll() is not None:
        raise Failure(f"headless Padloom ended ({headless.process.returncode}) while no controller was attached")

    controller = plug_in_controller(controller_path)
    processes.append(controller)
    delay = connected_by_itself(headless, controller, "connecting the controller that appeared after the start")
    expected = layout_frame(live_note, LIVE_COLOURS)
    controller.wait_for("the LED refresh of the preset's layout " + " ".join(f"{b:02x}" for b in expected),
                        frame_where(lambda f: f == expected))
    if any("out of range" in line for line in headless.lines):
        raise Failure("the preset written by the test had values out of range")
    passed("headless Padloom, with no X server, loaded the preset, connected a controller that appeared "
           f"2.5 s after its start without a hand ({delay:.2f} s after it appeared) and lit the preset's layout")

    wait_until("headless Padloom's sequencer ports", lambda: {"MantaMainOut", "MantaExpOut"} <= sequencer_ports().keys())
    ports = sequencer_ports()
    dump = Watched("aseqdump (headless)", ["stdbuf", "-oL", "aseqdump", "-p", f"{ports['MantaMainOut']},{ports['MantaExpOut']}"])
    processes.append(dump)
    dump.wait_for("subscribing", lambda line: "Waiting for data" in line)

    note = live_note(LIVE_PAD)
    since = dump.mark()
    controller.write(f"pad {LIVE_PAD} 60 120 180\n")
    dump.wait_for(f"the note on of pad {LIVE_PAD} in the preset's layout (note {note})",
                  lambda line: re.search(rf"Note on\s+0, note {note}, velocity [1-9]", line) is not None, since)
    dump.wait_for(f"polyphonic aftertouch of note {note} from the pad's pressure",
                  lambda line: re.search(rf"Polyphonic aftertouch\s+0, note {note}, value [1-9]", line) is not None, since)
    passed(f"a touch on pad {LIVE_PAD}, held, played the preset's note {note} and its pressure as aftertouch")

    unplug_while_leds_stream(headless, controller, dump, note, report, passed)

    since_padloom, since_controller = headless.mark(), controller.mark()
    controller.write("plug\n")
    delay = connected_by_itself(headless, controller, "connecting again by itself", since_padloom, since_controller)
    # The unplug may come before Padloom has read the last button press, which then goes with the
    # controller (on a loaded or emulated machine it often does): the layout comes back as it was
    # before that press or after it, a semitone up. Frames queued before the unplug are written
    # first (a device's transfers wait for its reconnection), so the last layout frame is the one
    # the pads keep, and the next touch must play that layout's note.
    shifts = {tuple(expected): 0, tuple(layout_frame(transposed_live_note(1), LIVE_COLOURS)): 1}
    controller.wait_for("the LED refresh of the preset's layout, or of it a semitone up, after the unplug",
                        frame_where(lambda f: tuple(f) in shifts), since_controller)
    passed(f"plugged in again, the controller was connected without a hand ({delay:.2f} s after it appeared) "
           "and lit the preset's layout")

    # The controller still holds the pad from before the unplug: letting it go first makes the
    # next touch a new one whatever Padloom kept of it.
    since = dump.mark()
    controller.write(f"pad {LIVE_PAD} 0\npad {LIVE_PAD} 60 120 180\n")
    played = dump.wait_for(f"the note on of pad {LIVE_PAD} after the controller came back (note {note}, or {note + 1} "
                           "if the last press went with the unplug)",
                           lambda line: re.search(rf"Note on\s+0, note ({note}|{note + 1}), velocity [1-9]", line) is not None,
                           since)
    note = int(re.search(r"note (\d+)", played).group(1))
    # A transfer queued before the unplug may reach the pads after the refresh of the layout that
    # plays; the refresh follows it, so the pads end on the layout of the note played.
    playing = [frame for frame, shift in shifts.items() if shift == note - live_note(LIVE_PAD)][0]
    controller.wait_for(f"the LED frame of the layout that plays note {note}", frame_where(lambda f: tuple(f) == playing),
                        since_controller)
    time.sleep(1)
    shown = [tuple(frame) for frame in map(output_frame, controller.lines[since_controller:]) if frame][-1]
    if shown != playing:
        raise Failure(f"after the controller came back pad {LIVE_PAD} played note {note}, but the pads show "
                      + " ".join(f"{b:02x}" for b in shown))
    passed(f"a touch on pad {LIVE_PAD} then played note {note}, the note of the layout the pads show")

    since, since_controller = dump.mark(), controller.mark()
    headless.process.send_signal(signal.SIGTERM)
    controller.wait_for("the LED clear frame on SIGTERM", frame_where(pads_and_buttons_dark), since_controller)
    dump.wait_for(f"the note off of the held note {note} on SIGTERM",
                  lambda line: re.search(note_off(note), line) is not None, since)
    expect_clean_end(headless, "SIGTERM")
    passed("SIGTERM stopped the held note, cleared the LEDs and ended headless Padloom with status 0")
    expect_one_thread_in_hidapi(report, "in headless Padloom's run")
    check_wrapper_records_overlap(wrapper_path, passed)
    check_headless_mpe(padloom_path, controller, environment, processes, passed)
    check_headless_program_change(padloom_path, controller, environment, processes, passed)
    check_headless_udev_record_gone(padloom_path, udev_record_gone_path, environment, processes, passed)


def check_headless_udev_record_gone(padloom_path, udev_record_gone_path, environment, processes, passed):
    """Amid an unplug, libudev has no record of the controller to give; hidapi's enumeration and
    serial number read pass that to strlen. With libudev answering so for every device, headless
    Padloom still connects the controller (it finds it through sysfs), stays up and ends on SIGTERM."""
    environment = {key: value for key, value in environment.items() if key != "PADLOOM_HIDAPI_REPORT"}
    environment["LD_PRELOAD"] = udev_record_gone_path
    headless = Watched("Padloom --headless (udev record gone)", [padloom_path, "--verbose", "--headless"], env=environment)
    processes.append(headless)
    headless.wait_for("connecting the controller", lambda line: line == f"Connected successfully to serial {SERIAL}")
    expect_preloaded(headless, udev_record_gone_path)
    time.sleep(1)
    if headless.process.poll() is not None:
        raise Failure(f"headless Padloom ended ({headless.process.returncode}) with libudev answering as for a device gone")
    headless.process.send_signal(signal.SIGTERM)
    expect_clean_end(headless, "SIGTERM")
    passed("with libudev answering for the controller as for a device just gone, headless Padloom connected it "
           "with its serial number, stayed up and ended on SIGTERM")


def standard_midi_file(events):
    """A format 0 Standard MIDI File of one track: each event is (delta ticks, bytes)."""
    def variable(number):
        out = [number & 0x7F]
        while number > 0x7F:
            number >>= 7
            out.insert(0, (number & 0x7F) | 0x80)
        return bytes(out)

    track = b"".join(variable(delta) + bytes(data) for delta, data in events) + b"\x00\xff\x2f\x00"
    return (b"MThd" + (6).to_bytes(4, "big") + (0).to_bytes(2, "big") + (1).to_bytes(2, "big") + (96).to_bytes(2, "big")
            + b"MTrk" + len(track).to_bytes(4, "big") + track)


def check_headless_program_change(padloom_path, controller, environment, processes, passed):
    """Headless Padloom with a folder of presets: it starts on slot 1; a program change that
    aplaymidi plays into MantaIn on the control channel switches to slot 2, whose layout is lit
    from MIDI in by the note the same file sends, and whose channel a touch then plays on."""
    environment = {key: value for key, value in environment.items() if key not in ("LD_PRELOAD", "PADLOOM_HIDAPI_REPORT")}
    folder = tempfile.mkdtemp()
    with open(os.path.join(folder, "1 first.manta"), "w", encoding="utf-8") as file:
        file.write(live_preset_xml())
    with open(os.path.join(folder, "2 second.manta"), "w", encoding="utf-8") as file:
        file.write(live_preset_xml(channel=5, settingModeIso=5))

    lit = live_note(LIVE_PAD)
    song = os.path.join(folder, "switch.mid")
    with open(song, "wb") as file:
        # Program 2 on channel 16 (program byte 1), then the note to light at velocity 100 (red).
        file.write(standard_midi_file([(0, [0xCF, 0x01]), (24, [0x9F, lit, 100]), (96, [0x8F, 60, 0])]))

    since_controller = controller.mark()
    headless = Watched("Padloom --headless (presets)", [padloom_path, "--headless", "--presets", folder], env=environment)
    processes.append(headless)
    headless.wait_for("slot 1 at the start", lambda line: line == "Preset slot 1: 1 first.manta")
    controller.wait_for("the LED frame of slot 1", frame_where(lambda f: f == layout_frame(live_note, LIVE_COLOURS)), since_controller)

    wait_until("headless Padloom's sequencer input", lambda: "MantaIn" in sequencer_ports("aplaymidi"))
    dump = Watched("aseqdump (presets)", ["stdbuf", "-oL", "aseqdump", "-p", sequencer_ports()["MantaMainOut"]])
    processes.append(dump)
    time.sleep(0.5)

    since_controller = controller.mark()
    run(["aplaymidi", "-p", sequencer_ports("aplaymidi")["MantaIn"], song])
    switched = headless.wait_for("the switch to slot 2", lambda line: line == "Preset slot 2: 2 second.manta")
    print(f"    headless: {switched}", flush=True)
    from_midi = layout_frame(live_note, None, lambda note: "red" if note == lit else None)
    frame = controller.wait_for(f"the LED frame of slot 2 lit from MIDI in by note {lit}", frame_where(lambda f: f == from_midi),
                                since_controller)
    print(f"    controller: {frame.strip()}", flush=True)
    passed(f"a program change played by aplaymidi into MantaIn switched headless Padloom to slot 2, whose layout "
           f"lit the pads of note {lit} red from the note that followed it")

    since = dump.mark()
    controller.write(f"pad {LIVE_PAD} 0\npad {LIVE_PAD} 60 120\n")
    played = dump.wait_for(f"the note on of pad {LIVE_PAD} on slot 2's channel 5",
                           lambda line: re.search(rf"Note on\s+4, note {lit}, velocity [1-9]", line) is not None, since)
    print(f"    aseqdump: {played.strip()}", flush=True)
    passed(f"a touch on pad {LIVE_PAD} then played note {lit} on slot 2's channel 5")

    headless.process.send_signal(signal.SIGTERM)
    expect_clean_end(headless, "SIGTERM")


def mpe_zone_told(dump, members, bend_range, since=0):
    """Waits for the MPE Configuration Message with this many member channels on the manager
    channel (aseqdump's channel 0), then the first member's pitch-bend range."""
    configuration = dump.mark()
    dump.wait_for(f"the MPE Configuration Message with {members} member channels",
                  lambda line: re.search(rf"Control change\s+0, controller 6, value {members}$", line) is not None, since)
    dump.wait_for(f"the member channels' pitch-bend range of {bend_range} semitones",
                  lambda line: re.search(rf"Control change\s+1, controller 6, value {bend_range}$", line) is not None,
                  max(since, configuration))


def nineteen_steps_bent(note, bend_range):
    """The 12-tone note and the pitch bend (as aseqdump shows it, from -8192) that play a note of
    19 equal steps to the octave from middle C, as an MPE member note."""
    number = 60 + (note - 60) * 12 / 19
    nearest = int(math.floor(number + 0.5))
    offset = (number - nearest) / bend_range * 8192
    return nearest, int(math.copysign(math.floor(abs(offset) + 0.5), offset))


def check_headless_mpe(padloom_path, controller, environment, processes, passed):
    """Headless Padloom with a preset that plays MPE, in 19 equal steps to the octave from the
    command line: a synthesiser that connects to MantaMainOut after Padloom started is told the
    zone at once, without a click; a touch plays the nearest 12-tone note on a member channel, bent
    to its pitch before the note on, with its pressure as channel pressure; one that connects later
    still is told the zone again."""
    environment = {key: value for key, value in environment.items() if key not in ("LD_PRELOAD", "PADLOOM_HIDAPI_REPORT")}
    folder = tempfile.mkdtemp()
    preset = os.path.join(folder, "mpe.manta")
    with open(preset, "w", encoding="utf-8") as file:
        file.write(live_preset_xml(expressionMode=5, mpeMemberChannels=4, mpeBendRange=24, settingModeIso=4))
    scale = os.path.join(folder, "19-edo.scl")
    with open(scale, "w", encoding="utf-8") as file:
        file.write("! 19-edo.scl\n19 equal steps to the octave\n19\n" + "".join(f"{1200 * step / 19:.5f}\n" for step in range(1, 20)))

    since_controller = controller.mark()
    headless = Watched("Padloom --headless (MPE)", [padloom_path, "--verbose", "--headless", "--preset", preset, "--tuning", scale],
                       env=environment)
    headless.wait_for("the tuning", lambda line: line == "tuning 19-edo.scl: 19 steps to the period")
    processes.append(headless)
    headless.wait_for("connecting the controller", lambda line: line == f"Connected successfully to serial {SERIAL}")
    # Lit by the scale, whose degrees are the tuning's: degree 0 (middle C's) red, every other yellow.
    by_scale = layout_frame(live_note, None, lambda note: "red" if (note - 60) % 19 == 0 else "yellow")
    controller.wait_for("the LED frame of the MPE preset's layout lit by the 19-step scale", frame_where(lambda f: f == by_scale),
                        since_controller)
    passed("headless Padloom lit the preset's layout by the scale of its 19-step tuning: degree 0 red, the other degrees yellow")

    wait_until("headless Padloom's sequencer ports", lambda: "MantaMainOut" in sequencer_ports())
    synthesiser = Watched("aseqdump (MPE synthesiser)", ["stdbuf", "-oL", "aseqdump", "-p", sequencer_ports()["MantaMainOut"]])
    processes.append(synthesiser)
    mpe_zone_told(synthesiser, 4, 24)
    passed("a synthesiser that connected to headless Padloom's MantaMainOut after its start was told the MPE zone "
           "(4 member channels, 24 semitones) without a click")

    note, bend = nineteen_steps_bent(live_note(LIVE_PAD), 24)
    since = synthesiser.mark()
    controller.write(f"pad {LIVE_PAD} 0\npad {LIVE_PAD} 60 120 180\n")
    bent = synthesiser.wait_for_index(f"the pitch bend of pad {LIVE_PAD}'s note on the first member channel ({bend})",
                                      lambda line: re.search(rf"Pitch bend\s+1, value {bend}$", line) is not None, since, STEP_TIMEOUT)
    synthesiser.wait_for(f"the note on of pad {LIVE_PAD} on the first member channel (note {note})",
                         lambda line: re.search(rf"Note on\s+1, note {note}, velocity [1-9]", line) is not None, bent)
    synthesiser.wait_for("its pressure as channel pressure on the member channel",
                         lambda line: re.search(r"Channel aftertouch\s+1, value [1-9]", line) is not None, since)
    for line in list(synthesiser.lines)[bent:]:
        if re.search(r"Pitch bend|Note on|Channel aftertouch\s+1, value [1-9]", line):
            print(f"    aseqdump: {line.strip()}", flush=True)
            if "Note on" in line:
                break
    passed(f"a touch on pad {LIVE_PAD}, degree {live_note(LIVE_PAD) - 60} of 19 steps above middle C, played 12-tone note {note} "
           f"on member channel 2 bent by {bend} before its note on, its pressure as channel pressure there")

    later = Watched("aseqdump (a later synthesiser)", ["stdbuf", "-oL", "aseqdump", "-p", sequencer_ports()["MantaMainOut"]])
    processes.append(later)
    mpe_zone_told(later, 4, 24)
    passed("a second synthesiser connected later was told the MPE zone again")

    since = synthesiser.mark()
    headless.process.send_signal(signal.SIGTERM)
    synthesiser.wait_for(f"the note off of note {note} on member channel 2 on SIGTERM",
                         lambda line: re.search(rf"Note off\s+1, note {note}", line) is not None
                         or re.search(rf"Note on\s+1, note {note}, velocity 0", line) is not None, since)
    expect_clean_end(headless, "SIGTERM")
    passed("SIGTERM stopped the MPE note on its member channel and ended headless Padloom with status 0")


def check_window(controller_path, padloom_path, processes, passed):
    """Padloom with its window on an Xvfb of its own: the controller plugged in before the start,
    played, its layout edited with a click, unplugged with a pad held and plugged in again."""
    display = free_display()
    xvfb = Watched("Xvfb", ["Xvfb", display, "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24"])
    processes.append(xvfb)
    os.environ["DISPLAY"] = display
    wait_until("the X server", lambda: os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"))

    controller = plug_in_controller(controller_path)
    processes.append(controller)

    padloom = Watched("Padloom", [padloom_path, "--verbose"])
    processes.append(padloom)

    padloom.wait_for("connecting at start", lambda line: line == f"serial is {SERIAL}")
    controller.wait_for("the open of the hidraw node", lambda line: line == "opened")
    expected = default_layout_frame()
    controller.wait_for("the full LED refresh of the default layout "
                        + " ".join(f"{b:02x}" for b in expected), frame_where(lambda f: f == expected))
    passed("Padloom connected at start and the controller received the default layout's LEDs")

    wait_until("Padloom's sequencer ports", lambda: {"MantaMainOut", "MantaExpOut"} <= sequencer_ports().keys())
    ports = sequencer_ports()
    addresses = {ports["MantaMainOut"]: "main", ports["MantaExpOut"]: "exp"}
    dump = Watched("aseqdump", ["stdbuf", "-oL", "aseqdump", "-p", ",".join(addresses)])
    processes.append(dump)
    dump.wait_for("subscribing", lambda line: "Waiting for data" in line)

    def midi(what, pattern, since):
        return dump.wait_for(what, lambda line: re.search(pattern, line) is not None, since)

    since = dump.mark()
    controller.write("interval 40\npad 0 60 120 180 230 160 0\n")
    midi("the note on of pad 0 (note 30)", r"Note on\s+0, note 30, velocity ([1-9]|[1-9]\d|1[0-2]\d)\b", since)
    midi("polyphonic aftertouch of note 30", r"Polyphonic aftertouch\s+0, note 30, value \d+", since)
    midi("the note off of note 30", NOTE_OFF_30, since)
    passed("a touch on pad 0 gave note on, polyphonic aftertouch and note off of note 30")

    # Slider 1 defaults to the portamento controller (5), which halves both sliders' resolution.
    since = dump.mark()
    controller.write("slider 0 2048 off\n")
    midi("controller 2 at 32 from slider 0", r"Control change\s+0, controller 2, value 32\b", since)
    passed("slider 0 at its middle gave controller 2 at 32")

    window = padloom_window(padloom.process.pid)
    since = controller.mark()
    chosen_since = padloom.mark()
    # Choosing an editor twice does no more than once, so the first click may be repeated
    # while a slow machine is still readying the window.
    for attempt in range(1, 6):
        click(window, ISOMORPHIC_LAYOUT_BUTTON)
        try:
            padloom.wait_for("showing the isomorphic layout", lambda line: "editMode = 3" in line,
                             timeout=STEP_TIMEOUT if attempt == 5 else 3 * SLOWDOWN)
            break
        except Failure:
            if attempt == 5:
                raise
            print("the window did not take the click yet; clicking again", flush=True)
    # Every click is handled in its turn, a late one too: each says so before a pad is clicked, or
    # a late one's line would be taken below for the line of the click made after the pad's.
    shown = chosen_since - 1
    for _ in range(attempt):
        shown = padloom.wait_for_index("each click on the isomorphic layout's button handled",
                                       lambda line: "editMode = 3" in line, shown + 1, STEP_TIMEOUT)
    # A click on a pad changes its colour, so it is made again only when the first one surely
    # missed: the editor's button, clicked after it, is handled after it, and once the button's
    # line is there a pad click that was taken has said so before it.
    for attempt in range(1, 6):
        since_padloom = padloom.mark()
        click(window, PAD_0)
        click(window, ISOMORPHIC_LAYOUT_BUTTON)
        padloom.wait_for("the isomorphic layout button clicked after pad 0", lambda line: "editMode = 3" in line, since_padloom)
        if any(line.endswith("advanced the LED of pad 0") for line in padloom.lines[since_padloom:]):
            break
        if attempt == 5:
            raise Failure("five clicks on pad 0 in the isomorphic layout were not taken")
        print("the click on pad 0 was not taken yet; clicking again", flush=True)
    layout_shown = output_frame(controller.wait_for("an LED frame with pad 0 lit after a click on it",
                                                    frame_where(lambda f: pad_lit(f, 0)), since))
    passed("a click on pad 0 in the isomorphic layout reached the controller as a new LED frame")

    since = dump.mark()
    controller.write("pad 0 60 120\n")
    midi("the note on of pad 0, held", r"Note on\s+0, note 30, velocity ([1-9]|[1-9]\d|1[0-2]\d)\b", since)
    since_padloom = padloom.mark()
    controller.write("unplug\n")
    controller.wait_for("unplugging", lambda line: line == "unplugged")
    lost = padloom.arrival_of("the diagnostic of the lost controller",
                              lambda line: "MantaCommunicationException" in line, since_padloom)
    # The two programs' lines reach this test through two pipes, so a line written first may
    # be read a little later than one written after it.
    stopped = dump.arrival_of("the note off of the held note 30 on losing the controller",
                              lambda line: re.search(NOTE_OFF_30, line) is not None, since)
    if stopped > lost + PIPE_SLACK:
        raise Failure(f"the note off of note 30 came {stopped - lost:.2f} s after the lost controller was reported")
    passed("losing the controller with pad 0 held sent the note off of note 30")
    time.sleep(1)
    if padloom.process.poll() is not None:
        raise Failure(f"Padloom ended ({padloom.process.returncode}) when the controller was unplugged")
    passed("unplugging the controller left Padloom running")

    padloom.wait_for("the loss on the status line",
                     lambda line: line == "The Manta was unexpectedly disconnected; waiting for it to come back", since_padloom)
    since_padloom, since_controller = padloom.mark(), controller.mark()
    controller.write("plug\n")
    delay = connected_by_itself(padloom, controller, "connecting again by itself", since_padloom, since_controller)
    controller.wait_for("the LED frame of the layout shown before the unplug " + " ".join(f"{b:02x}" for b in layout_shown),
                        frame_where(lambda f: f == layout_shown), since_controller)
    passed(f"plugged in again, the controller was connected without a click ({delay:.2f} s after it appeared) "
           "and the layout's LEDs came back")

    since = controller.mark()
    padloom.process.send_signal(signal.SIGINT)
    controller.wait_for("the LED clear frame on closing", frame_where(pads_and_buttons_dark), since)
    expect_clean_end(padloom, "SIGINT")
    passed("SIGINT cleared the LEDs and ended Padloom")

    controller.write("quit\n")
    expect_clean_end(controller, "quit")
    processes.remove(controller)
    xvfb.stop()
    processes.remove(xvfb)


@contextlib.contextmanager
def watched_processes():
    """The list a check adds the processes it starts to: what each one said is printed when the
    check fails, and every one is stopped however the check ends."""
    processes = []
    try:
        yield processes
    except Failure:
        for process in processes:
            if process.name != "Xvfb":
                print(process.dump(), file=sys.stderr)
        raise
    finally:
        for process in reversed(processes):
            process.stop()


def check(controller_path, padloom_path, wrapper_path, udev_record_gone_path, started, with_window):
    def passed(what):
        print(f"ok {time.monotonic() - started:5.1f} s  {what}", flush=True)

    with watched_processes() as processes:
        if with_window:
            check_window(controller_path, padloom_path, processes, passed)
        check_headless(controller_path, padloom_path, wrapper_path, udev_record_gone_path, processes, passed)


def main():
    arguments = sys.argv[1:]
    with_window = "--without-window" not in arguments
    arguments = [argument for argument in arguments if argument != "--without-window"]
    if len(arguments) != 4:
        sys.exit(__doc__)
    started = time.monotonic()
    machine = os.uname()
    print(f"guest: Linux {machine.release} on {machine.machine}", flush=True)
    try:
        check(arguments[1], arguments[0], arguments[2], arguments[3], started, with_window)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        sys.exit(1)
    print(f"PASS in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
