# Sourced by the application tests: how long they wait for the application. An idle machine needs
# a small part of each limit (the window closes in about 40 ms), but one busy with other builds
# can take many times that, and the emulator that runs a cross build's programs
# (PADLOOM_EMULATOR) is several times slower again. A hang still fails, only later.
#
#   seconds N   prints N, or five times N under the emulator
slowdown=1
if [ -n "${PADLOOM_EMULATOR:-}" ]; then
    slowdown=5
fi

seconds() { echo $(($1 * slowdown)); }
