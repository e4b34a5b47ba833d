/*
 * Counts the unanswered set commands of each record, and decides whether a dropped link took a
 * user's edit with it. That decision uses those counts and the records whose working copies still
 * differ from their last-sent copies.
 */
#include "link/UnconfirmedEdits.h"

#include "link/Commands.h"

// Maps a set command to its counter; any other command gets null, which Sent and Answered then
// ignore.
int* UnconfirmedEdits::CountOf(uint8_t cmd)
{
    switch (cmd) {
    case CmdSetParameters:
        return &parameters;
    case CmdSetInforMation:
        return &information;
    case CmdSetEthParameters:
        return &network;
    default:
        return nullptr;
    }
}

void UnconfirmedEdits::Sent(uint8_t cmd)
{
    if (int* count = CountOf(cmd))
        ++*count;
}

void UnconfirmedEdits::Answered(uint8_t cmd)
{
    // An answer to a set that another part of the window sent finds none out.
    if (int* count = CountOf(cmd))
        if (*count > 0)
            --*count;
}

void UnconfirmedEdits::Forget()
{
    parameters = 0;
    information = 0;
    network = 0;
}

bool UnconfirmedEdits::Any() const
{
    return parameters > 0 || information > 0 || network > 0;
}

bool EditLostWithLink(ConnectionKind lost, const EditedRecords& edited, const UnconfirmedEdits& out)
{
    // An unanswered set counts for every link kind, bootloader links included, before the kind is
    // looked at.
    if (out.Any())
        return true;
    switch (lost) {
    case ConnectionKind::TcpApplication:
    case ConnectionKind::UsbApplicationGen2:
        return edited.parameters || edited.information || edited.network;
    case ConnectionKind::UsbApplicationGen1:
        // The first generation's network record is never written back.
        return edited.parameters || edited.information;
    default:
        return false;
    }
}
