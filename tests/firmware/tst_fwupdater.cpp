/*
 * Drives cFwUpdater's second-generation upload with scripted device replies and records everything
 * it emits. Each test builds a Bench, whose lambdas collect the packets sent, the progress values,
 * the finish codes and the start count. It prepares a HEX image of whole pages with Prepare,
 * starts the update, and feeds replies through Bench::Reply, which routes each command to the
 * updater's matching Take function. The checks follow one update in order: nine awaited packets
 * per page, the slot's information read back, the checksum command, the program flag once the
 * checksum answers, and a final box.
 */
#include <QtTest>

#include <QSignalSpy>

#include "firmware/cFwUpdater.h"
#include "link/Commands.h"
#include "tests/support/FirmwareFixture.h"

Q_DECLARE_METATYPE(FwMessage::Icon)

// The second generation's upload engine on its own: what it sends for each
// reply, page by page, and how an update ends.
class tst_fwupdater : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesHeadersAndProgress_data();
    void pagesHeadersAndProgress();
    void faultyPageEndsWithTheCountAndItsBox();
    void repliesOfTheWrongSizeOrOutsideAnUpdateDoNothing();
    void onlyAwaitedRepliesMoveTheUpdate_data();
    void onlyAwaitedRepliesMoveTheUpdate();
    void bootloaderAddressReply_data();
    void bootloaderAddressReply();
    void checksumAndProgramReplies_data();
    void checksumAndProgramReplies();
    void noUnpreparedImageStarts();
    void lostLinkEndsTheUpdateOnce();

private:
    // One packet as SendFwPacket emitted it. The payload is copied at once because the signal
    // passes only a pointer and a size.
    struct Sent {
        int cmd;
        QByteArray payload;
        // The wait flag that came with the packet. In these tests the page packets and the read
        // back set it, and the checksum command does not.
        bool wait;
    };
    // An updater with a prepared image of pages whole pages and its sink.
    struct Bench {
        cFwUpdater updater;
        // Every packet in the order it was emitted; the tests index it as 9 * page + packet.
        QVector<Sent> sent;
        QVector<int> progress;
        // Codes from UpdateFinished: 0 after a success or a lost link, 1 after an error, as the
        // tests check.
        QVector<quint32> finished;
        int started = 0;
        // The connections exist before anything is prepared, so the first page's packets, which
        // StartUpdate sends itself, are recorded too.
        Bench()
        {
            QObject::connect(&updater, &cFwUpdater::SendFwPacket,
                             [this](uint8_t cmd, uint8_t* data, int size, bool wait) {
                                 sent.append({cmd, QByteArray(reinterpret_cast<const char*>(data), size), wait});
                             });
            QObject::connect(&updater, &cFwUpdater::setProgressBar, [this](int v) { progress.append(v); });
            QObject::connect(&updater, &cFwUpdater::UpdateFinished, [this](quint32 e) { finished.append(e); });
            QObject::connect(&updater, &cFwUpdater::UpdateStarted, [this] { ++started; });
        }
        // The reply to the updater's function for it, as the dispatcher does.
        FwReplyAction Reply(uint8_t cmd, const QByteArray& payload)
        {
            const auto* data = reinterpret_cast<const uint8_t*>(payload.constData());
            const uint size = uint(payload.size());
            // The four commands with their own handlers go to them, and every other command, the
            // data packets included, is taken as a packet status. The bootloader address handler
            // returns nothing, so a default action is returned for it.
            switch (cmd) {
            case cmdFwGetBLDaddr:
                updater.TakeBootloaderAddress(data, size);
                return {};
            case cmdINFO_IMG1:
            case cmdINFO_IMG2:
                return updater.TakeSlotInfo(cmd, data, size);
            case cmdFwCheckSum:
                return updater.TakeChecksum(data, size);
            case cmdFwProgramStmFlash:
                return updater.TakeProgram(data, size);
            default:
                return updater.TakePacketStatus(cmd, data, size);
            }
        }
        // Answers every packet of the page sent last with status; the action
        // of the last answer.
        FwReplyAction AnswerPage(char status = 0)
        {
            FwReplyAction last;
            // A page takes nine packets. Packet 0 is 512 bytes: a 16-byte header and 496 bytes of
            // page data. Packets 1 to 8 carry 450 bytes each, so 496 + 8 * 450 = 4096.
            for (int k = 0; k < 9; ++k)
                last = Reply(uint8_t(cmdFwDataPacket0 + k), QByteArray(1, status));
            return last;
        }
    };
    bool Prepare(cFwUpdater& updater, int pages);

    // This is made the working directory in initTestCase, so every HEX file and image file lands
    // in it.
    QTemporaryDir dir;
};

namespace {

uint32_t Word(const QByteArray& b, int at)
{
    return FirmwareFixture::Word(b, at);
}

QByteArray Byte(int v)
{
    return QByteArray(1, char(v));
}

// The ending shared by every failure box text in these tests.
const QString Retry = QStringLiteral(". Try again please..\nDo not switch off power during update");

} // namespace

void tst_fwupdater::initTestCase()
{
    QVERIFY(dir.isValid());
    // The updater writes its image file into the current directory, so the tests move into the
    // temporary one.
    QVERIFY(QDir::setCurrent(dir.path()));
}

// Writes a build that ends 100 bytes short of pages * 4096 and puts the bootloader at that offset,
// so the padded image is exactly pages pages long. For example, 2 pages give an 8092-byte build
// padded to 8192 bytes. It returns false if saving, opening or the page count fails.
bool tst_fwupdater::Prepare(cFwUpdater& updater, int pages)
{
    const QString hex = dir.filePath(QStringLiteral("app%1.hex").arg(pages));
    // The image fills the flash up to the bootloader once its block is moved there.
    if (!FirmwareFixture::SaveHex(
            hex, 0x08000000,
            FirmwareFixture::Image(pages * 4096 - 100, 0x20010000, 0x08000405, 0x0206, FirmwareFixture::May14th2024)))
        return false;
    // An offset below the flash is counted from the flash start, as gen2Properties shows for
    // 0x00060000.
    updater.setBootloaderAddress(uint(pages) * 4096);
    return updater.OpenFile(hex) && updater.TotalPages() == uint32_t(pages);
}

void tst_fwupdater::pagesHeadersAndProgress_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<uint>("imageNo");
    QTest::addColumn<uint32_t>("slot");
    QTest::addColumn<int>("readBack");
    // Image 1 goes to 0x190000 and is read back with cmdINFO_IMG2; image 0 goes to 0x120000 and is
    // read back with cmdINFO_IMG1.
    QTest::newRow("64 pages into image 1") << 64 << 1u << 0x190000u << int(cmdINFO_IMG2);
    QTest::newRow("3 pages into image 0") << 3 << 0u << 0x120000u << int(cmdINFO_IMG1);
    QTest::newRow("a single page") << 1 << 1u << 0x190000u << int(cmdINFO_IMG2);
}

void tst_fwupdater::pagesHeadersAndProgress()
{
    QFETCH(int, pages);
    QFETCH(uint, imageNo);
    QFETCH(uint32_t, slot);
    QFETCH(int, readBack);
    Bench b;
    QVERIFY(Prepare(b.updater, pages));
    b.updater.setImageNo(imageNo);
    // Only 0 and 1 are image numbers, so 5 leaves the number just set.
    b.updater.setImageNo(5); // ignored
    QCOMPARE(b.updater.ImageNo(), imageNo);
    // Captured before the start, because the packets must carry exactly these prepared bytes, page
    // by page.
    const QByteArray image = b.updater.Image().ReadSegment().data;

    QVERIFY(b.updater.StartUpdate());
    QCOMPARE(b.started, 1);
    QVERIFY(b.updater.IsUpdateRunning());
    QVERIFY(!b.updater.FileOpened());
    QVector<int> expectedProgress;
    for (int p = 0; p < pages; ++p) {
        // A page's nine packets go out only after the previous page has been answered, so after
        // page p exactly 9 * (p + 1) packets have been sent.
        QCOMPARE(b.sent.size(), 9 * (p + 1));
        const Sent& first = b.sent[9 * p];
        QCOMPARE(first.cmd, int(cmdFwDataPacket0));
        QCOMPARE(first.payload.size(), 512);
        // The header words are the page's address in the slot, the total pages, the page index and
        // the image number. For example, page 2 of image 1 has address 2 * 4096 + 0x190000 =
        // 0x192000.
        QCOMPARE(Word(first.payload, 0), uint32_t(p) * 4096 + slot);
        QCOMPARE(Word(first.payload, 4), uint32_t(pages));
        QCOMPARE(Word(first.payload, 8), uint32_t(p));
        QCOMPARE(Word(first.payload, 12), uint32_t(imageNo));
        QByteArray page = first.payload.mid(16);
        for (int k = 1; k <= 8; ++k) {
            const Sent& s = b.sent[9 * p + k];
            QCOMPARE(s.cmd, int(cmdFwDataPacket0 + k));
            QCOMPARE(s.payload.size(), 450);
            page += s.payload;
        }
        for (int k = 0; k < 9; ++k)
            QVERIFY(b.sent[9 * p + k].wait);
        QCOMPARE(page, image.mid(p * 4096, 4096));
        b.AnswerPage();
        // Progress moves once per answered page, in whole percent rounded down, and never above
        // 100.
        expectedProgress.append(std::min(100, (p + 1) * 100 / pages));
    }
    QCOMPARE(b.progress, expectedProgress);
    // For 64 pages, 100 / 64, 200 / 64 and 300 / 64 give 1, 3 and 4.
    if (pages == 64)
        QCOMPARE(b.progress.mid(0, 3), (QVector<int>{1, 3, 4}));
    // After the last page come two more packets: the slot's information read back, which is
    // awaited, and the checksum command, which is not. The update keeps running until the checksum
    // answers.
    QCOMPARE(b.sent.size(), 9 * pages + 2);
    QCOMPARE(b.sent[9 * pages].cmd, readBack);
    QVERIFY(b.sent[9 * pages].wait);
    QCOMPARE(b.sent[9 * pages + 1].cmd, int(cmdFwCheckSum));
    QVERIFY(!b.sent[9 * pages + 1].wait);
    QVERIFY(b.updater.IsUpdateRunning());
    QVERIFY(b.finished.isEmpty());
}

void tst_fwupdater::faultyPageEndsWithTheCountAndItsBox()
{
    Bench b;
    QVERIFY(Prepare(b.updater, 2));
    QVERIFY(b.updater.StartUpdate());
    // Status 3 on the fourth packet of page 0 counts one error but shows no box yet.
    for (int k = 0; k < 9; ++k)
        QVERIFY(!b.Reply(uint8_t(cmdFwDataPacket0 + k), Byte(k == 3 ? 3 : 0)).boxShown);
    QCOMPARE(b.updater.ErrorCount(), 1u);
    QCOMPARE(b.sent.size(), 18); // the upload goes on
    const FwReplyAction last = b.AnswerPage();
    // Read back, but neither verified nor programmed.
    QCOMPARE(b.sent.size(), 19);
    QCOMPARE(b.sent.last().cmd, int(cmdINFO_IMG2));
    // Code 1 marks the failed update. It ends at once instead of waiting for the box to close,
    // unlike a programming answer.
    QCOMPARE(b.finished, QVector<quint32>{1});
    QVERIFY(!b.updater.IsUpdateRunning());
    QVERIFY(!last.program);
    QVERIFY(last.boxShown);
    QVERIFY(!last.finishAfterBox && !last.restartAfterBox);
    QCOMPARE(last.box.icon, FwMessage::Icon::Critical);
    QCOMPARE(last.box.title, QStringLiteral("Update finised"));
    QCOMPARE(last.box.text, "Update failed, flash erase/write error(s) detected" + Retry);
}

void tst_fwupdater::repliesOfTheWrongSizeOrOutsideAnUpdateDoNothing()
{
    Bench b;
    QVERIFY(Prepare(b.updater, 2));
    // No update runs: nothing is counted, sent or ended.
    for (int cmd : {int(cmdFwDataPacket8), int(cmdFwCheckSum), int(cmdFwProgramStmFlash)}) {
        // A status of 1 would count an error if it were taken, so an error count still at 0 shows
        // these replies were ignored.
        const FwReplyAction a = b.Reply(uint8_t(cmd), Byte(cmd == cmdFwDataPacket8 ? 0 : 1));
        QVERIFY(!a.boxShown && !a.program);
    }
    QVERIFY(b.sent.isEmpty());
    QCOMPARE(b.updater.ErrorCount(), 0u);

    // A packet's status of another size is no status: the update waits for it.
    QVERIFY(b.updater.StartUpdate());
    for (int k = 0; k < 8; ++k)
        b.Reply(uint8_t(cmdFwDataPacket0 + k), Byte(0));
    // Two bytes and zero bytes are no status, so page 1 is sent only when the one-byte status
    // arrives.
    b.Reply(cmdFwDataPacket8, QByteArray(2, '\0'));
    b.Reply(cmdFwDataPacket8, QByteArray());
    QCOMPARE(b.sent.size(), 9);
    b.Reply(cmdFwDataPacket8, Byte(0));
    QCOMPARE(b.sent.size(), 18);
    QCOMPARE(b.updater.ErrorCount(), 0u);
    // Verification and programming answers that nothing asked for, of any size.
    for (const QByteArray& odd : {QByteArray(), QByteArray(2, '\0'), Byte(0), Byte(1)}) {
        // Page 1 is still unanswered, so no checksum was asked for yet, and even a good status
        // neither programs nor shows a box.
        for (uint8_t cmd : {cmdFwCheckSum, cmdFwProgramStmFlash}) {
            const FwReplyAction a = b.Reply(cmd, odd);
            QVERIFY(!a.boxShown && !a.program);
        }
    }
    QVERIFY(b.updater.IsUpdateRunning());
    QCOMPARE(b.updater.ErrorCount(), 0u);
    QCOMPARE(b.sent.size(), 18);
}

// A script of device answers to an update of two pages: "P" answers every
// packet of the page sent last with 0, "Sk" answers packet k alone with 0,
// "C=v" and "G=v" are the verification's and the programming's one-byte
// answers, "C#" and "G#" answers of two bytes.
void tst_fwupdater::onlyAwaitedRepliesMoveTheUpdate_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("sent"); // besides the pages: what followed them
    QTest::addColumn<int>("programs");
    QTest::addColumn<QString>("box"); // empty: none
    QTest::addColumn<bool>("finishedAtOnce");
    // Every row ends with exactly these two packets after the pages. The programming is asked for
    // through the action's program flag, because the sent count stays at 20 after it.
    const QString closing = QStringLiteral("182 188");
    const QString success = QStringLiteral("Update succesfull, new application is started....");
    const QString unknown = "Update failed, unknown fault detected" + Retry;
    QTest::newRow("an update as the device answers it") << "P P C=0 G=0" << closing << 1 << success << false;
    QTest::newRow("unasked 188/0 before the last page") << "P C=0 P C=0 G=0" << closing << 1 << success << false;
    QTest::newRow("unasked 188/0 after the first packet")
        << "S0 C=0 S1 S2 S3 S4 S5 S6 S7 S8 P C=0 G=0" << closing << 1 << success << false;
    // A programming answer that arrives before the checksum was asked for is ignored: nothing
    // programs, no box shows, and the update keeps waiting.
    QTest::newRow("unasked 189/0 during the pages") << "P G=0 P" << closing << 0 << QString() << false;
    QTest::newRow("unasked 189/0 before the verification answered") << "P P G=0" << closing << 0 << QString() << false;
    QTest::newRow("198 twice") << "P S8 P C=0 G=0" << closing << 1 << success << false;
    QTest::newRow("198 twice after the last page") << "P P S8 C=0 G=0" << closing << 1 << success << false;
    QTest::newRow("a packet answered out of its turn") << "S1 P P C=0 G=0" << closing << 1 << success << false;
    QTest::newRow("188/0 twice") << "P P C=0 C=0 G=0" << closing << 1 << success << false;
    QTest::newRow("189/0 twice") << "P P C=0 G=0 G=0" << closing << 1 << success << false;
    // A two-byte verification answer ends the update at once with the unknown fault box, so the
    // good answer after it finds no update to move.
    QTest::newRow("verification of the wrong size") << "P P C# C=0 G=0" << closing << 0 << unknown << true;
    // A two-byte programming answer also shows the unknown fault box, but the update ends only
    // once that box is closed. It is still running, and the later answer adds no second box.
    QTest::newRow("programming of the wrong size") << "P P C=0 G# G=0" << closing << 1 << unknown << false;
}

void tst_fwupdater::onlyAwaitedRepliesMoveTheUpdate()
{
    QFETCH(QString, script);
    QFETCH(QString, sent);
    QFETCH(int, programs);
    QFETCH(QString, box);
    QFETCH(bool, finishedAtOnce);
    Bench b;
    QVERIFY(Prepare(b.updater, 2));
    QVERIFY(b.updater.StartUpdate());
    int programmed = 0;
    QStringList boxes;
    // Each step yields the action of its last reply; only the program and box flags of the steps
    // are collected.
    for (const QString& step : script.split(QLatin1Char(' '))) {
        FwReplyAction a;
        if (step == QLatin1String("P")) {
            a = b.AnswerPage();
        } else if (step.startsWith(QLatin1Char('S'))) {
            a = b.Reply(uint8_t(cmdFwDataPacket0 + step.mid(1).toInt()), Byte(0));
        } else {
            const uint8_t cmd = step.startsWith(QLatin1Char('C')) ? cmdFwCheckSum : cmdFwProgramStmFlash;
            a = b.Reply(cmd, step.endsWith(QLatin1Char('#')) ? QByteArray(2, '\0') : Byte(step.mid(2).toInt()));
        }
        // The program command only once every page and the verification
        // have answered.
        if (a.program) {
            ++programmed;
            QCOMPARE(b.sent.size(), 2 * 9 + 2);
        }
        if (a.boxShown)
            boxes << a.box.text;
        if (a.restartAfterBox)
            QCOMPARE(a.box.text, QStringLiteral("Update succesfull, new application is started...."));
    }
    QStringList after;
    // Packets from index 18 onward are the ones sent after both pages.
    for (int i = 2 * 9; i < b.sent.size(); ++i)
        after << QString::number(b.sent[i].cmd);
    QCOMPARE(after.join(QLatin1Char(' ')), sent);
    QCOMPARE(b.sent.size(), 2 * 9 + 2);
    for (int i = 0; i < 2 * 9; ++i)
        QCOMPARE(b.sent[i].cmd, int(cmdFwDataPacket0) + i % 9);
    QCOMPARE(programmed, programs);
    QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(b.finished.size(), finishedAtOnce ? 1 : 0);
    QCOMPARE(b.updater.IsUpdateRunning(), !finishedAtOnce);
}

void tst_fwupdater::bootloaderAddressReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<uint>("address");
    // The four bytes are little-endian. 00 00 06 00 is the offset 0x00060000, counted from the
    // flash start, which gives 0x08060000. An absolute flash address is kept as it is, and 0 or an
    // address past the flash gives 0.
    QTest::newRow("offset") << QByteArray::fromHex("00000600") << 0x08060000u;
    QTest::newRow("absolute") << QByteArray::fromHex("00000608") << 0x08060000u;
    QTest::newRow("zero") << QByteArray::fromHex("00000000") << 0u;
    QTest::newRow("past the flash") << QByteArray::fromHex("000000f0") << 0u;
    // Three bytes are no address, so the 0x1000 set before stays, read back as 0x08001000.
    QTest::newRow("three bytes") << QByteArray::fromHex("000006") << 0x08001000u;
}

void tst_fwupdater::bootloaderAddressReply()
{
    QFETCH(QByteArray, payload);
    QFETCH(uint, address);
    Bench b;
    b.updater.setBootloaderAddress(0x1000);
    b.Reply(cmdFwGetBLDaddr, payload);
    QCOMPARE(b.updater.BootloaderAddress(), address);
}

void tst_fwupdater::checksumAndProgramReplies_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("program");
    QTest::addColumn<bool>("box");
    QTest::addColumn<FwMessage::Icon>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finishedAtOnce");
    QTest::addColumn<bool>("restart");
    const auto Crit = FwMessage::Icon::Critical;
    // A good checksum answer returns the program flag and no box, so the caller then asks for the
    // programming.
    QTest::newRow("188 correct") << int(cmdFwCheckSum) << 0 << true << false << Crit << QString() << false << false;
    QTest::newRow("188 fault") << int(cmdFwCheckSum) << 4 << false << true << Crit
                               << "Update failed, checksum fault detected" + Retry << true << false;
    // Programming status 0 is the only success: a warning box after which the new application is
    // restarted. Statuses 1, 2 and 3 name their faults, and any other value is an unknown fault.
    QTest::newRow("189 programmed") << int(cmdFwProgramStmFlash) << 0 << false << true << FwMessage::Icon::Warning
                                    << QStringLiteral("Update succesfull, new application is started....") << false
                                    << true;
    QTest::newRow("189 checksum") << int(cmdFwProgramStmFlash) << 1 << false << true << Crit
                                  << "Update failed, checksum fault detected" + Retry << false << false;
    QTest::newRow("189 erase") << int(cmdFwProgramStmFlash) << 2 << false << true << Crit
                               << "Update failed, erase fault detected" + Retry << false << false;
    QTest::newRow("189 programming") << int(cmdFwProgramStmFlash) << 3 << false << true << Crit
                                     << "Update failed, programming fault detected" + Retry << false << false;
    QTest::newRow("189 other") << int(cmdFwProgramStmFlash) << 200 << false << true << Crit
                               << "Update failed, unknown fault detected" + Retry << false << false;
}

void tst_fwupdater::checksumAndProgramReplies()
{
    QFETCH(int, cmd);
    QFETCH(int, status);
    QFETCH(bool, program);
    QFETCH(bool, box);
    QFETCH(FwMessage::Icon, icon);
    QFETCH(QString, text);
    QFETCH(bool, finishedAtOnce);
    QFETCH(bool, restart);
    Bench b;
    // One page is enough, because its answer leads straight to the read back and the checksum
    // command.
    QVERIFY(Prepare(b.updater, 1));
    QVERIFY(b.updater.StartUpdate());
    b.AnswerPage();
    // The programming is answered once it was asked for.
    if (cmd == cmdFwProgramStmFlash)
        QVERIFY(b.Reply(cmdFwCheckSum, Byte(0)).program);
    const FwReplyAction a = b.Reply(uint8_t(cmd), Byte(status));
    QCOMPARE(a.program, program);
    QCOMPARE(a.boxShown, box);
    QCOMPARE(b.finished.size(), finishedAtOnce ? 1 : 0);
    // Every non-zero status counts exactly one error.
    QCOMPARE(b.updater.ErrorCount(), status == 0 ? 0u : 1u);
    if (!box)
        return;
    QCOMPARE(a.box.icon, icon);
    QCOMPARE(a.box.title, QStringLiteral("Update finised"));
    QCOMPARE(a.box.text, text);
    // Only programming answers leave the end of the update to the window after the box; a checksum
    // fault ends the update at once.
    QCOMPARE(a.finishAfterBox, cmd == cmdFwProgramStmFlash);
    QCOMPARE(a.restartAfterBox, restart);
    // The window ends the update once the box is closed; only once.
    b.updater.FinishUpdate();
    b.updater.FinishUpdate();
    QCOMPARE(b.finished, QVector<quint32>{quint32(status == 0 ? 0 : 1)});
    QVERIFY(!b.updater.IsUpdateRunning());
}

void tst_fwupdater::noUnpreparedImageStarts()
{
    Bench b;
    // With nothing opened, and again after a failed open, StartUpdate refuses and emits nothing.
    QVERIFY(!b.updater.StartUpdate()); // nothing opened
    b.updater.setBootloaderAddress(0x2000);
    QVERIFY(!b.updater.OpenFile(dir.filePath("missing.hex")));
    QVERIFY(!b.updater.StartUpdate());
    QVERIFY(Prepare(b.updater, 2));
    QVERIFY(b.updater.StartUpdate());
    // The first start clears FileOpened, so a second start has nothing to send.
    QVERIFY(!b.updater.StartUpdate()); // sent once
    QCOMPARE(b.sent.size(), 9);
    QCOMPARE(b.started, 1);
}

void tst_fwupdater::lostLinkEndsTheUpdateOnce()
{
    Bench b;
    // With no update running, a lost link shows nothing and finishes nothing.
    QVERIFY(!b.updater.LinkLost().boxShown); // nothing runs
    QVERIFY(b.finished.isEmpty());
    QVERIFY(Prepare(b.updater, 2));
    QVERIFY(b.updater.StartUpdate());
    b.AnswerPage();
    const FwReplyAction lost = b.updater.LinkLost();
    QVERIFY(!b.updater.IsUpdateRunning());
    // A link lost in the middle of the upload ends the update at once with code 0 and shows the
    // unknown fault box.
    QCOMPARE(b.finished, QVector<quint32>{0});
    QVERIFY(lost.boxShown);
    QVERIFY(!lost.finishAfterBox && !lost.restartAfterBox && !lost.program);
    QCOMPARE(lost.box.icon, FwMessage::Icon::Critical);
    QCOMPARE(lost.box.title, QStringLiteral("Update finised"));
    QCOMPARE(lost.box.text, "Update failed, unknown fault detected" + Retry);
    // A second loss, and page answers that arrive after it, do nothing, because the update has
    // already ended.
    QVERIFY(!b.updater.LinkLost().boxShown);
    b.AnswerPage(); // a late reply starts nothing
    QCOMPARE(b.sent.size(), 18);
    QCOMPARE(b.finished.size(), 1);

    // Once the programming has answered, its own box tells how it went.
    QVERIFY(Prepare(b.updater, 1));
    QVERIFY(b.updater.StartUpdate());
    b.AnswerPage();
    QVERIFY(b.Reply(cmdFwCheckSum, Byte(0)).program);
    QVERIFY(b.Reply(cmdFwProgramStmFlash, Byte(0)).restartAfterBox);
    // Once the programming has answered, a lost link ends the update without a box of its own, and
    // that adds the second finish.
    QVERIFY(!b.updater.LinkLost().boxShown);
    QVERIFY(!b.updater.IsUpdateRunning());
    QCOMPARE(b.finished.size(), 2);
}

QTEST_GUILESS_MAIN(tst_fwupdater)
#include "tst_fwupdater.moc"
