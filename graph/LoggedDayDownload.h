#pragma once

// Which reply of a logged-day download the window waits for, and on which
// link. A second-generation day is asked for step by step (the day, its
// legend, one hour block per request); a first-generation device sends the
// legend and the blocks by itself once the day is asked for. Replies that no
// download of that link waits for (late ones of an earlier day, another
// link's) are not acted on, and a mkII that keeps sending valid blocks is
// asked at most MaxHourBlocks times for one day.
class LoggedDayDownload {
public:
    static constexpr int MaxHourBlocks = 48;

    enum class Step {
        Idle,
        Day,    // the day's address asked for
        Legend, // the legend record asked for
        Blocks, // one hour block asked for
        Pushed, // a first-generation day asked for: legend and blocks come unasked
    };

    // Ignore: no download of that link waits for a block; EndOfDay: the
    // block's marker ends the day it was asked for.
    enum class BlockAction { Ignore, EndOfDay, Store, StoreAndAskNext };

    // link tells the links apart; replies count only from the same value.
    void AskedDay(int link);
    void AskedPushedDay(int link);
    void Stop();

    // The answer to the day request: true when the legend is to be asked for
    // now (the day was found).
    bool TakeDay(int link, bool found);
    // A legend record of the right size: whether to store it; askBlocks is
    // set when the first hour block is to be asked for.
    bool TakeLegend(int link, bool blocksFollow, bool& askBlocks);
    BlockAction TakeBlock(int link, bool validMarker);
    // A reply of the wrong size answers the request of that step, if one
    // was waited for, and ends the download there; a legend of the wrong size
    // ends a first-generation day too. True when it ended a download.
    bool TakeWrongSize(int link, Step answered);
    // The device's end of the day.
    void TakeEnd();
    // A first-generation device answered the request for its day with an
    // error code: no day follows.
    void TakeNoDay(int link);

    Step Current() const { return step; }
    // The hour blocks taken since the day was asked for.
    int BlocksStored() const { return blocks; }

private:
    bool Waiting(int from, Step expected) const { return step == expected && from == link; }

    Step step = Step::Idle;
    int link = -1;
    int blocks = 0;
};
