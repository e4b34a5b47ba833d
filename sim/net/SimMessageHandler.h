#pragma once

#include <cstdint>

#include <QByteArray>
#include <QVector>

#include "SimMessage.h"

// What sits behind a simulator front end: a device model that takes one
// whole message and answers with zero or more whole messages, knowing
// nothing of how they travel.
class SimMessageHandler {
public:
    virtual ~SimMessageHandler() = default;
    virtual QVector<SimMessage> HandleMessage(uint8_t cmd, const QByteArray& payload) = 0;
};
