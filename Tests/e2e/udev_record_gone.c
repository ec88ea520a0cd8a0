/*
    Preloaded (LD_PRELOAD) into a program, it makes libudev answer for every device as it answers
    for one that has just gone: udev_device_get_sysattr_value gives nothing for "uevent". A program
    that reaches the controller through hidapi's enumeration or serial number read then passes that
    nothing to strlen; one that finds the controller through its own reading of sysfs is not moved.
    Every other attribute is read as usual.
*/
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

struct udev_device;

const char* udev_device_get_sysattr_value (struct udev_device* device, const char* sysattr)
{
    static const char* (*real) (struct udev_device*, const char*);

    if (sysattr != NULL && strcmp (sysattr, "uevent") == 0)
        return NULL;

    if (real == NULL)
        real = (const char* (*) (struct udev_device*, const char*) ) dlsym (RTLD_NEXT, "udev_device_get_sysattr_value");

    return real != NULL ? real (device, sysattr) : NULL;
}
