#include "graph/LoggedDayDownload.h"

void LoggedDayDownload::AskedDay(int on)
{
    step = Step::Day;
    link = on;
    blocks = 0;
}

void LoggedDayDownload::AskedPushedDay(int on)
{
    step = Step::Pushed;
    link = on;
    blocks = 0;
}

void LoggedDayDownload::Stop()
{
    step = Step::Idle;
    link = -1;
}

bool LoggedDayDownload::TakeDay(int from, bool found)
{
    if (!Waiting(from, Step::Day))
        return false;
    if (!found) {
        Stop();
        return false;
    }
    step = Step::Legend;
    return true;
}

bool LoggedDayDownload::TakeLegend(int from, bool blocksFollow, bool& askBlocks)
{
    askBlocks = false;
    // A first-generation device may send its legend at any point of its day.
    if (Waiting(from, Step::Pushed))
        return true;
    if (!Waiting(from, Step::Legend))
        return false;
    if (blocksFollow) {
        step = Step::Blocks;
        askBlocks = true;
    } else {
        Stop();
    }
    return true;
}

LoggedDayDownload::BlockAction LoggedDayDownload::TakeBlock(int from, bool validMarker)
{
    if (Waiting(from, Step::Pushed)) {
        ++blocks;
        return BlockAction::Store;
    }
    if (!Waiting(from, Step::Blocks))
        return BlockAction::Ignore;
    if (!validMarker) {
        Stop();
        return BlockAction::EndOfDay;
    }
    ++blocks;
    if (blocks >= MaxHourBlocks) {
        Stop();
        return BlockAction::Store;
    }
    return BlockAction::StoreAndAskNext;
}

bool LoggedDayDownload::TakeWrongSize(int from, Step answered)
{
    // A first-generation device goes on sending its day whatever one block
    // was; but without its legend the day has no date, and its blocks would
    // be shown and exported under the date of the day shown before.
    const bool ends = Waiting(from, answered) || (answered == Step::Legend && Waiting(from, Step::Pushed));
    if (ends)
        Stop();
    return ends;
}

void LoggedDayDownload::TakeEnd()
{
    Stop();
}

void LoggedDayDownload::TakeNoDay(int from)
{
    if (Waiting(from, Step::Pushed))
        Stop();
}
