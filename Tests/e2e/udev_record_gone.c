/*
    Preloaded (LD_PRELOAD) into a program, it makes libudev answer for every device as it answers
    for one that has just gone: udev_device_get_sysattr_value gives nothing for "uevent". A program
    that reaches the controller through hidapi's enumeration or serial number read then passes that
    nothing to strlen; one that finds the controller through its own reading of sysfs is not moved.
    Every other attribute is read as usual.
*/
#define _GNU_SOURCE
#include <dlfcn.h>
#include <libudev.h>
#include <stddef.h>
#include <string.h>

const char* udev_device_get_sysattr_value (struct udev_device* device, const char* sysattr)
{
    static const char* (*real) (struct udev_device*, const char*);

    if (sysattr != NULL && strcmp (sysattr, "uevent") == 0)
        return NULL;

    // ISO C has no conversion from dlsym's object pointer to a function pointer; POSIX guarantees
    // that the bits are the function's, so they are copied.
    if (real == NULL)
    {
        void* symbol = dlsym (RTLD_NEXT, "udev_device_get_sysattr_value");
        memcpy (&real, &symbol, sizeof real);
    }

    return real != NULL ? real (device, sysattr) : NULL;
}
