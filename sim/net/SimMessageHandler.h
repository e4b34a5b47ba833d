#pragma once

#include <cstdint>

#include <QByteArray>
#include <QVector>

// One whole device message, as any transport carries it.
struct SimMessage {
    uint8_t cmd = 0;
    QByteArray payload;
};

inline bool operator==(const SimMessage& a, const SimMessage& b)
{
    return a.cmd == b.cmd && a.payload == b.payload;
}

// What sits behind a simulator front end: a device model that takes one
// whole message and answers with zero or more whole messages, knowing
// nothing of how they travel.
class SimMessageHandler {
public:
    virtual ~SimMessageHandler() = default;
    virtual QVector<SimMessage> HandleMessage(uint8_t cmd, const QByteArray& payload) = 0;
};
