#pragma once

#include <cstdint>

#include <QString>

#include "link/Commands.h"
#include "tests/fuzz/FuzzCheck.h"

// What the window promises about a second-generation update, checked from
// outside while a device answers anything: from the replies its link handed
// over, what it has sent or queued after each of them, the boxes it showed
// and the progress it reported. The program command (189) only once every
// packet of every page has had a status and the verification it asked for
// (188) has answered 0; no verification once a page's packet, in its turn,
// answered a fault; a success box only once the programming it asked for
// has answered 0; the restart (5) only after that box; and an update that
// ends otherwise says that it failed.
class UpdatePromises {
public:
    explicit UpdatePromises(int pages) : pageCount(pages) { }

    void Replied(uint cmd, const uint8_t* data, uint size)
    {
        ++replies;
        const bool zero = size == 1 && data[0] == 0;
        if (cmd >= cmdFwDataPacket0 && cmd <= cmdFwDataPacket8 && size == 1) {
            ++statuses[cmd - cmdFwDataPacket0];
            // The packets' statuses count in the order they were sent, one
            // for each; any other is no answer to the page.
            if (pagesAnswered < pageCount && int(cmd - cmdFwDataPacket0) == turn) {
                pageFault = pageFault || !zero;
                if (++turn == 9) {
                    turn = 0;
                    ++pagesAnswered;
                }
            }
        }
        if (cmd == cmdFwCheckSum && zero && checksumAskedAt >= 0)
            checksumPassed = true;
        if (cmd == cmdFwProgramStmFlash && zero && programAskedAt >= 0)
            programPassed = true;
    }

    // What the window has sent or queued by the end of the latest reply.
    void Sent(bool checksum, bool program, bool reboot)
    {
        if (checksum && checksumAskedAt < 0) {
            checksumAskedAt = replies;
            KV_FUZZ_CHECK(AllPagesAnswered() && !pageFault);
        }
        if (program && programAskedAt < 0) {
            programAskedAt = replies;
            KV_FUZZ_CHECK(AllPagesAnswered() && checksumPassed);
        }
        if (reboot)
            KV_FUZZ_CHECK(succeeded);
    }

    void Box(const QString& text)
    {
        if (text.startsWith(QLatin1String("Update succesfull"))) {
            KV_FUZZ_CHECK(programPassed);
            succeeded = true;
        }
        if (text.startsWith(QLatin1String("Update failed")))
            failureShown = true;
    }

    // Whether the update still runs by the end of the latest reply, its
    // boxes shown.
    void Running(bool running)
    {
        if (!running)
            KV_FUZZ_CHECK(succeeded || failureShown);
    }

    static void Progress(int value) { KV_FUZZ_CHECK(value >= 0 && value <= 100); }

private:
    bool AllPagesAnswered() const
    {
        for (int answered : statuses)
            if (answered < pageCount)
                return false;
        return true;
    }

    int pageCount;
    int statuses[9] = {};
    int replies = 0;
    int checksumAskedAt = -1;
    int programAskedAt = -1;
    bool checksumPassed = false;
    bool programPassed = false;
    bool succeeded = false;
    int turn = 0; // the packet whose status the page waits for
    int pagesAnswered = 0;
    bool pageFault = false;
    bool failureShown = false;
};

// What the window promises about a logged day: an hour block is stored only
// while a download waits for it. A mkII's block answers a request for one,
// and at most MaxBlocks are asked for each day; a first-generation device's
// blocks come after the window asked for its day and the device did not
// answer that it has none.
class DayPromises {
public:
    static constexpr int MaxBlocks = 48;

    explicit DayPromises(bool pushed) : pushedDay(pushed) { }

    // Each reply the window was handed: a first-generation device that
    // answers the request for its day with an error code sends no day.
    void Replied(uint cmd, uint size)
    {
        if (pushedDay && (cmd == CmdGetSampleFile || cmd == CmdGetSampleToDay) && size == 1)
            refused = true;
    }
    // After each reply: the block and day requests sent or queued by now.
    void Asked(int blockRequests, int dayRequests)
    {
        if (dayRequests > daysAsked)
            refused = false;
        blocksAsked = blockRequests;
        daysAsked = dayRequests;
        KV_FUZZ_CHECK(blocksAsked <= MaxBlocks * daysAsked);
    }
    void Stored()
    {
        ++blocksStored;
        if (pushedDay)
            KV_FUZZ_CHECK(daysAsked > 0 && !refused);
        else
            KV_FUZZ_CHECK(blocksStored <= blocksAsked);
    }

private:
    bool pushedDay;
    int blocksAsked = 0;
    int daysAsked = 0;
    int blocksStored = 0;
    bool refused = false;
};
