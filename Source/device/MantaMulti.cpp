/*
 * Passes each controller event straight on to a list of client pointers, in the calling thread,
 * while attaching and detaching change the list and its count together, so the count equals the
 * list's length, duplicates included.
 */
#include "MantaMulti.h"

#include <algorithm>

namespace padloom
{

MantaMulti::MantaMulti (MantaListener* client) : referenceCount (0)
{
    attachClient (client);
}

void MantaMulti::attachClient (MantaListener* client)
{
    if (client == nullptr)
        return;

    clients.push_back (client);
    ++referenceCount;
}

void MantaMulti::detachClient (MantaListener* client)
{
    const auto found = std::find (clients.begin(), clients.end(), client);
    if (found == clients.end())
        return;

    clients.erase (found);
    --referenceCount;
}

int MantaMulti::getReferenceCount()
{
    return referenceCount;
}

void MantaMulti::padEvent (int row, int column, int id, int value)
{
    // The loop walks the live list, so a client that detached itself from inside this call would
    // invalidate the iterator in use.
    for (MantaListener* client : clients)
        client->padEvent (row, column, id, value);
}

void MantaMulti::sliderEvent (int id, int value)
{
    for (MantaListener* client : clients)
        client->sliderEvent (id, value);
}

void MantaMulti::buttonEvent (int id, int value)
{
    for (MantaListener* client : clients)
        client->buttonEvent (id, value);
}

void MantaMulti::padVelocityEvent (int row, int column, int id, int velocity)
{
    for (MantaListener* client : clients)
        client->padVelocityEvent (row, column, id, velocity);
}

void MantaMulti::buttonVelocityEvent (int id, int velocity)
{
    for (MantaListener* client : clients)
        client->buttonVelocityEvent (id, velocity);
}

void MantaMulti::frameEvent (uint8_t* frame)
{
    // Every client gets the same pointer, so a change one makes to the bytes is seen by those
    // after it.
    for (MantaListener* client : clients)
        client->frameEvent (frame);
}

} // namespace padloom
