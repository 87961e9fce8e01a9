#include "placement/FramePlacement.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>

// Where a window's frame goes in the area that windows may take.
class TestFramePlacement : public QObject {
    Q_OBJECT

private slots:
    void frameTopLeft_data();
    void frameTopLeft();
};

void TestFramePlacement::frameTopLeft_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("topLeft");

    const QRect screen(0, 0, 1024, 768);
    // A panel along the top and one along the left take their room.
    const QRect belowPanels(60, 30, 964, 738);

    QTest::newRow("fits: centred") << QSize(433, 249) << screen << QPoint(295, 259);
    QTest::newRow("fits beside panels: centred in their room") << QSize(434, 250) << belowPanels << QPoint(325, 274);
    QTest::newRow("as large as the area: at its corner") << QSize(1024, 768) << screen << QPoint(0, 0);
    QTest::newRow("too wide: left edge, centred up and down") << QSize(1100, 200) << screen << QPoint(0, 284);
    QTest::newRow("too tall: top edge, centred across") << QSize(400, 800) << screen << QPoint(312, 0);
    QTest::newRow("larger both ways: the area's corner") << QSize(3031, 1743) << screen << QPoint(0, 0);
    QTest::newRow("larger, beside panels: below and right of them")
        << QSize(3031, 1743) << belowPanels << QPoint(60, 30);
    QTest::newRow("a second screen to the right") << QSize(500, 900) << QRect(1024, 0, 1280, 800)
                                                  << QPoint(1414, 0);
    QTest::newRow("a screen above, at negative coordinates") << QSize(500, 900) << QRect(0, -800, 1280, 800)
                                                             << QPoint(390, -800);
    QTest::newRow("one pixel too wide") << QSize(321, 100) << QRect(0, 0, 320, 240) << QPoint(0, 70);
}

void TestFramePlacement::frameTopLeft()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, topLeft);
    QCOMPARE(FrameTopLeft(frame, available), topLeft);
}

QTEST_GUILESS_MAIN(TestFramePlacement)
#include "tst_frameplacement.moc"
