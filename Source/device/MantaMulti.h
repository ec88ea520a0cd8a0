#pragma once

#include "Manta.h"

#include <list>

/*
    A Manta that forwards each of its events to every attached client, in attach order. A client
    attached twice receives each event twice. The clients are not owned, and attaching or
    detaching must not overlap a service pass.
*/
class MantaMulti : public Manta
{
public:
    explicit MantaMulti (MantaClient* client = nullptr);
    ~MantaMulti() override = default;

    // nullptr is ignored.
    void AttachClient (MantaClient* client);
    // Removes the first attachment of client; one that is not attached is ignored.
    void DetachClient (MantaClient* client);
    int GetReferenceCount();

    void PadEvent (int row, int column, int id, int value) override;
    void SliderEvent (int id, int value) override;
    void ButtonEvent (int id, int value) override;
    void PadVelocityEvent (int row, int column, int id, int velocity) override;
    void ButtonVelocityEvent (int id, int velocity) override;
    void FrameEvent (uint8_t* frame) override;

private:
    std::list<MantaClient*> clients;
    int referenceCount;
};
