/*
    Preloaded (LD_PRELOAD) into a program in front of the real hidapi, it records every time two
    threads are inside hidapi for the same handle. hidapi's hidraw backend frees and replaces a
    handle's error string in its reads and writes without a lock, so a thread reading while
    another one's write fails can free the same string twice. That crash needs both errors at one
    instant and rarely shows; the overlap that allows it shows whenever it happens.

    Each kind of overlap (the call entered, the call another thread is inside) is written once,
    as one line appended to the file named by PADLOOM_HIDAPI_REPORT, or else to standard error.
    hidapi calls its own functions through these wrappers too (hid_read calls hid_read_timeout),
    so calls are told apart by thread, not counted: one thread inside two calls is one thread.
*/
#define _GNU_SOURCE
#include <hidapi/hidapi.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Every hidapi function that takes a handle, so that a call the program starts to make later is
// watched too. Laid out by hand: clang-format reads the list as one expression.
// clang-format off
#define CALLS(X)                                                                                   \
    X (hid_write) X (hid_read_timeout) X (hid_read) X (hid_set_nonblocking)                         \
    X (hid_send_feature_report) X (hid_get_feature_report) X (hid_get_input_report)               \
    X (hid_close) X (hid_get_manufacturer_string) X (hid_get_product_string)                       \
    X (hid_get_serial_number_string) X (hid_get_device_info) X (hid_get_indexed_string)           \
    X (hid_error)
// clang-format on

#define AS_ENUM(name) call_##name,
#define AS_NAME(name) #name,
enum call
{
    CALLS (AS_ENUM) call_count
};
static const char* const callNames[call_count] = { CALLS (AS_NAME) };

// A program has a handle or two open; a full table is reported, not silently left unwatched.
enum
{
    maxHandles = 16,
    maxCallsInside = 16
};

struct inside
{
    pthread_t thread;
    enum call call;
};

struct watched
{
    hid_device* handle;
    int count;
    struct inside calls[maxCallsInside];
};

// Held only for the bookkeeping, never across a call into hidapi, so it orders nothing there.
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static struct watched table[maxHandles];
static unsigned char reported[call_count][call_count];
static int fullReported;

static void report (const char* line)
{
    const char* path = getenv ("PADLOOM_HIDAPI_REPORT");
    const int file = path != NULL && *path != '\0' ? open (path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;

    if (write (file >= 0 ? file : STDERR_FILENO, line, strlen (line)) < 0)
        perror ("hidapi_one_thread");

    if (file >= 0)
        close (file);
}

static struct watched* find (hid_device* handle)
{
    for (int i = 0; i < maxHandles; ++i)
        if (table[i].handle == handle)
            return &table[i];

    return NULL;
}

// Returns the handle's entry for leave(), or NULL when it is not watched.
static struct watched* enter (hid_device* handle, enum call call)
{
    // hid_error (NULL) reads the library's own error, not a handle's.
    if (handle == NULL)
        return NULL;

    pthread_mutex_lock (&lock);
    struct watched* slot = find (handle);

    if (slot == NULL && (slot = find (NULL)) != NULL)
    {
        slot->handle = handle;
        slot->count = 0;
    }

    if (slot == NULL || slot->count == maxCallsInside)
    {
        if (! fullReported)
            report ("hidapi: more handles or calls at once than the wrapper watches; some went unwatched\n");

        fullReported = 1;
        pthread_mutex_unlock (&lock);
        return NULL;
    }

    for (int i = 0; i < slot->count; ++i)
    {
        const enum call other = slot->calls[i].call;

        if (! pthread_equal (slot->calls[i].thread, pthread_self()) && ! reported[call][other])
        {
            char line[160];
            snprintf (line, sizeof line, "hidapi: %s entered while another thread is inside %s for the same handle\n", callNames[call], callNames[other]);
            report (line);
            reported[call][other] = 1;
        }
    }

    slot->calls[slot->count++] = (struct inside) { pthread_self(), call };
    pthread_mutex_unlock (&lock);
    return slot;
}

static void leave (struct watched* slot, hid_device* handle)
{
    if (slot == NULL)
        return;

    pthread_mutex_lock (&lock);

    // After hid_close the address may be watched again, for a handle opened since.
    if (slot->handle == handle)
    {
        for (int i = slot->count - 1; i >= 0; --i)
        {
            if (pthread_equal (slot->calls[i].thread, pthread_self()))
            {
                slot->calls[i] = slot->calls[--slot->count];
                break;
            }
        }
    }

    pthread_mutex_unlock (&lock);
}

static void forget (hid_device* handle)
{
    if (handle == NULL)
        return;

    pthread_mutex_lock (&lock);
    struct watched* slot = find (handle);

    if (slot != NULL)
        *slot = (struct watched) { 0 };

    pthread_mutex_unlock (&lock);
}

// ISO C has no conversion from dlsym's object pointer to a function pointer; POSIX guarantees
// that the bits are the function's, so they are copied.
typedef void (*function) (void);

static function real (enum call call)
{
    static function found[call_count];
    function next = __atomic_load_n (&found[call], __ATOMIC_ACQUIRE);

    if (next == NULL)
    {
        void* symbol = dlsym (RTLD_NEXT, callNames[call]);

        if (symbol == NULL)
        {
            fprintf (stderr, "hidapi_one_thread: no %s after this library: is hidapi loaded?\n", callNames[call]);
            abort();
        }

        memcpy (&next, &symbol, sizeof next);
        __atomic_store_n (&found[call], next, __ATOMIC_RELEASE);
    }

    return next;
}

#define WRAP(type, name, parameters, arguments)                             \
    type name parameters                                                    \
    {                                                                       \
        struct watched* slot = enter (dev, call_##name);                    \
        type result = ((type (*) parameters) real (call_##name)) arguments; \
        leave (slot, dev);                                                  \
        return result;                                                      \
    }

WRAP (int, hid_write, (hid_device * dev, const unsigned char* data, size_t length), (dev, data, length))
WRAP (int, hid_read_timeout, (hid_device * dev, unsigned char* data, size_t length, int milliseconds), (dev, data, length, milliseconds))
WRAP (int, hid_read, (hid_device * dev, unsigned char* data, size_t length), (dev, data, length))
WRAP (int, hid_set_nonblocking, (hid_device * dev, int nonblock), (dev, nonblock))
WRAP (int, hid_send_feature_report, (hid_device * dev, const unsigned char* data, size_t length), (dev, data, length))
WRAP (int, hid_get_feature_report, (hid_device * dev, unsigned char* data, size_t length), (dev, data, length))
WRAP (int, hid_get_input_report, (hid_device * dev, unsigned char* data, size_t length), (dev, data, length))
WRAP (int, hid_get_manufacturer_string, (hid_device * dev, wchar_t* string, size_t maxlen), (dev, string, maxlen))
WRAP (int, hid_get_product_string, (hid_device * dev, wchar_t* string, size_t maxlen), (dev, string, maxlen))
WRAP (int, hid_get_serial_number_string, (hid_device * dev, wchar_t* string, size_t maxlen), (dev, string, maxlen))
WRAP (struct hid_device_info*, hid_get_device_info, (hid_device * dev), (dev))
WRAP (int, hid_get_indexed_string, (hid_device * dev, int string_index, wchar_t* string, size_t maxlen), (dev, string_index, string, maxlen))
WRAP (const wchar_t*, hid_error, (hid_device * dev), (dev))

// The handle is forgotten after the call, since hid_open may hand out its address again.
void hid_close (hid_device* dev)
{
    enter (dev, call_hid_close);
    ((void (*) (hid_device*)) real (call_hid_close)) (dev);
    forget (dev);
}
