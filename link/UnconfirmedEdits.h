#pragma once

#include <cstdint>

#include "link/ConnectionKind.h"

// The set commands the write-back handed to the routed link and the device
// has not answered yet. A link that is dropped empties its queue, so these
// sets, together with every edit not sent yet, are what a drop takes with it.
class UnconfirmedEdits {
public:
    // The link took this set command (CmdSetParameters, CmdSetInforMation or
    // CmdSetEthParameters); any other command is not counted.
    void Sent(uint8_t cmd);
    // A reply from the routed link's device: the answer to a set confirms the
    // oldest of that set still out, whatever its status says (a refusal is
    // shown by the re-read, not lost).
    void Answered(uint8_t cmd);
    // The route moved: the sets still out never come back to the window.
    void Forget();
    bool Any() const;

private:
    int* CountOf(uint8_t cmd);

    int parameters = 0;
    int information = 0;
    int network = 0;
};

// The working copies that differ from their last-sent copies: edits the
// write-back has not sent yet.
struct EditedRecords {
    bool parameters = false;
    bool information = false;
    bool network = false;
};

// Whether a link of this kind, dropped now, took an edit of the user's with
// it: a set still unanswered, or a record that the write-back over that link
// would still have sent. A bootloader's link writes no record back, so only
// an unanswered set counts there.
bool EditLostWithLink(ConnectionKind lost, const EditedRecords& edited, const UnconfirmedEdits& out);
