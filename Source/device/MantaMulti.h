#pragma once

#include "Manta.h"

#include <list>

namespace padloom
{

/*
    A Manta that forwards each of its events to every attached client, in attach order. A client
    attached twice receives each event twice. The clients are not owned, and attaching or
    detaching must not overlap a service pass.
*/
class MantaMulti : public Manta
{
public:
    explicit MantaMulti (MantaListener* client = nullptr);
    ~MantaMulti() override = default;

    // nullptr is ignored.
    void attachClient (MantaListener* client);
    // Removes the first attachment of client; one that is not attached is ignored.
    void detachClient (MantaListener* client);
    int getReferenceCount();

    void padEvent (int row, int column, int id, int value) override;
    void sliderEvent (int id, int value) override;
    void buttonEvent (int id, int value) override;
    void padVelocityEvent (int row, int column, int id, int velocity) override;
    void buttonVelocityEvent (int id, int velocity) override;
    void frameEvent (uint8_t* frame) override;

private:
    std::list<MantaListener*> clients;
    int referenceCount;
};

} // namespace padloom
