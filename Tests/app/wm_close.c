/* Plays the window manager's part in closing a window.

   padloom_wm_close --prepare   interns the window-manager atoms. A toolkit only announces that it
                                accepts WM_DELETE_WINDOW when the atom already exists, which on a
                                bare X server (no window manager) it does not; run this before the
                                application starts, on a server started with -noreset.
   padloom_wm_close WINDOW_ID   sends WM_DELETE_WINDOW, as a window manager's close button does.

   Exits 0 on success, 1 when the display cannot be opened or the message cannot be sent. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf (stderr, "usage: %s --prepare | WINDOW_ID\n", argv[0]);
        return 2;
    }

    Display* display = XOpenDisplay (NULL);
    if (display == NULL)
    {
        fprintf (stderr, "cannot open the display\n");
        return 1;
    }

    Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XInternAtom (display, "WM_TAKE_FOCUS", False);

    Status sent = 1;
    if (strcmp (argv[1], "--prepare") != 0)
    {
        XEvent event;
        memset (&event, 0, sizeof (event));
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) strtoul (argv[1], NULL, 0);
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    }

    XSync (display, False);
    XCloseDisplay (display);
    return sent ? 0 : 1;
}
