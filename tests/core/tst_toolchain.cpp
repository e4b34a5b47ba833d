#include <cstdint>

#include <QtTest>

// Guards against a wrong-code bug of the system compiler: a switch on a byte
// narrowed from an int lost its branch for 253 once the constant reached it
// (the dispatcher's shape: command codes are bytes). The build sets a flag
// that avoids it; this fails if that ever stops working.
namespace {

__attribute__((noipa)) int Low(uint8_t c)
{
    return c != 0 ? 1 : 0;
}
__attribute__((noipa)) int High(uint8_t c)
{
    return c != 0 ? 2 : 0;
}
__attribute__((noipa)) int Other(uint8_t c)
{
    return c != 0 ? 3 : 0;
}

int Branch(int code)
{
    const uint8_t c = uint8_t(code);
    switch (c) {
    case 4:
        return Low(c);
    case 253:
        return High(c);
    default:
        return Other(c);
    }
}

__attribute__((noinline)) int BranchFor253()
{
    return Branch(253);
}

} // namespace

class tst_toolchain : public QObject {
    Q_OBJECT

private slots:
    void switchOnNarrowedByte()
    {
        QCOMPARE(Branch(4), 1);
        QCOMPARE(BranchFor253(), 2);
        QCOMPARE(Branch(7), 3);
    }
};

QTEST_GUILESS_MAIN(tst_toolchain)
#include "tst_toolchain.moc"
