# Sourced by the application tests: how long they wait for the application, and a standard output
# that nobody reads. An idle machine needs a small part of each limit (the window closes in about
# 40 ms), but one busy with other builds can take many times that, and the emulator that runs a
# cross build's programs (PADLOOM_EMULATOR) is several times slower again. A hang still fails,
# only later.
#
#   seconds N   prints N, or five times N under the emulator
#   fill_fd N   writes into the pipe or FIFO open on file descriptor N until it takes no more, as
#               standard output is when its reader stopped reading (a paused terminal, a journal
#               that stalls); any write to it then waits
slowdown=1
if [ -n "${PADLOOM_EMULATOR:-}" ]; then
    slowdown=5
fi

seconds() { echo $(($1 * slowdown)); }
fill_fd() { dd if=/dev/zero of="/dev/fd/$1" bs=4096 count=1024 oflag=nonblock 2>/dev/null; true; }
