#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include "forms/ScaledPage.h"

namespace {

// A page in small, built as the form builds the live display: a frame with a
// minimum size of its own and a large label whose font a sheet further up
// gives, and a second frame below it.
struct Display {
    Display()
    {
        window.setStyleSheet(QStringLiteral("#labelBig { font: 40pt 'Arial'; font-weight: bold; }"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        auto* content = new QWidget(page);
        auto* rows = new QVBoxLayout(content);
        rows->setSpacing(10);
        rows->setContentsMargins(0, 0, 0, 0);
        top->setObjectName(QStringLiteral("frameTop"));
        top->setMinimumSize(400, 200);
        auto* inside = new QHBoxLayout(top);
        big->setObjectName(QStringLiteral("labelBig"));
        big->setText(QStringLiteral("Leq1"));
        big->setMargin(10);
        inside->addWidget(big);
        bottom->setObjectName(QStringLiteral("frameBottom"));
        bottom->setMinimumSize(400, 100);
        rows->addWidget(top);
        rows->addWidget(bottom);
    }

    void Resize(int width, int height)
    {
        window.resize(width, height);
        QCoreApplication::processEvents();
    }

    QWidget window;
    ScaledPage* page = new ScaledPage(&window);
    QFrame* top = new QFrame;
    QLabel* big = new QLabel(top);
    QFrame* bottom = new QFrame;
};

} // namespace

// The live display keeps the sizes it was built with wherever it has the
// room, and shrinks every one of them in one proportion where it has not.
class tst_scaledpage : public QObject {
    Q_OBJECT

private slots:
    void roomEnoughKeepsTheBuiltSizes();
    void lessRoomShrinksInProportion_data();
    void lessRoomShrinksInProportion();
    void roomAgainRestoresTheBuiltSizes();
    void neverBelowTheSmallestScale();
};

void tst_scaledpage::roomEnoughKeepsTheBuiltSizes()
{
    Display d;
    d.window.show();
    d.Resize(600, 500);
    QCOMPARE(d.page->Scale(), 1.0);
    QCOMPARE(d.top->minimumSize(), QSize(400, 200));
    QCOMPARE(d.big->font().pointSizeF(), 40.0);
    QCOMPARE(d.big->margin(), 10);
    QVERIFY(d.page->styleSheet().isEmpty());
}

void tst_scaledpage::lessRoomShrinksInProportion_data()
{
    QTest::addColumn<QSize>("room");
    QTest::newRow("lower") << QSize(600, 200);
    QTest::newRow("narrower") << QSize(250, 500);
    QTest::newRow("both") << QSize(300, 250);
}

void tst_scaledpage::lessRoomShrinksInProportion()
{
    QFETCH(QSize, room);
    Display d;
    d.window.show();
    d.Resize(room.width(), room.height());

    const double scale = d.page->Scale();
    QVERIFY2(scale < 1.0 && scale >= ScaledPage::MinimumScale, qPrintable(QString::number(scale)));
    QCOMPARE(d.top->minimumSize(), QSize(int(std::lround(400 * scale)), int(std::lround(200 * scale))));
    QCOMPARE(d.bottom->minimumHeight(), int(std::lround(100 * scale)));
    QCOMPARE(d.big->margin(), int(std::lround(10 * scale)));
    QVERIFY(std::abs(d.big->font().pointSizeF() - 40 * scale) <= 0.5);
    // The sheet's other font settings stay.
    QVERIFY(d.big->font().bold());
    // Everything in view, nothing over another.
    QVERIFY(d.page->rect().contains(d.bottom->geometry()));
    QVERIFY(!d.top->geometry().intersects(d.bottom->geometry()));
    QVERIFY(d.top->rect().contains(d.big->geometry()));
    // And no smaller than it has to be: the frames, 400 x 310 as built with
    // the gap between them, take up the room but for a step or two.
    const double fits = std::min(room.width() / 400.0, room.height() / 310.0);
    QVERIFY2(scale >= fits - 0.03, qPrintable(QStringLiteral("%1 for %2").arg(scale).arg(fits)));
}

void tst_scaledpage::roomAgainRestoresTheBuiltSizes()
{
    Display d;
    d.window.show();
    d.Resize(300, 200);
    QVERIFY(d.page->Scale() < 1.0);
    d.Resize(700, 600);
    QCOMPARE(d.page->Scale(), 1.0);
    QCOMPARE(d.top->minimumSize(), QSize(400, 200));
    QCOMPARE(d.bottom->minimumSize(), QSize(400, 100));
    QCOMPARE(d.big->font().pointSizeF(), 40.0);
    QCOMPARE(d.big->margin(), 10);
    QVERIFY(d.page->styleSheet().isEmpty());
}

void tst_scaledpage::neverBelowTheSmallestScale()
{
    Display d;
    d.window.show();
    d.Resize(40, 30);
    QCOMPARE(d.page->Scale(), ScaledPage::MinimumScale);
    QVERIFY(d.big->font().pointSizeF() >= ScaledPage::MinimumPoints);
    // What the layouts around are told it needs.
    QCOMPARE(d.page->minimumSizeHint().height(), int(std::ceil(310 * ScaledPage::MinimumScale)));
}

QTEST_MAIN(tst_scaledpage)
#include "tst_scaledpage.moc"
