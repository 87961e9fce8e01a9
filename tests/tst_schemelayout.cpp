/*
 * Checks the integer geometry of the scheme: positions and widths from SchemeLayout::compute,
 * input heights from InputYFor, and the cell rectangles that CounterCellRect cuts out of a counter
 * box. Three tests compare tabled pixel values, the cell table being worked out for a box ending
 * at x = 193. The fourth feeds a computed layout into CounterCellRect and checks how neighbouring
 * cells meet, which ties the two together.
 */
#include "TestSupport.h"

#include "scheme/SchemeLayout.h"

#include <QList>
#include <QObject>
#include <QTest>

// Lets CounterCell be a column of the QVariant-like test table; the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(CounterCell)

namespace {


} // namespace

class TestSchemeLayout : public QObject {
    Q_OBJECT

private slots:
    void layoutValues_data();
    void layoutValues();
    void inputY_data();
    void inputY();
    void counterCells_data();
    void counterCells();
    void cellsTileTheCounter_data();
    void cellsTileTheCounter();
};

void TestSchemeLayout::layoutValues_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("l");
    QTest::addColumn<int>("widthM");
    QTest::addColumn<int>("widthL");
    // A count of 1 gives width 35 and 20 gives 114; the 79 between is spread over 19 steps and
    // rounded up: 5 gives 35 + ceil(4 * 79 / 19) = 35 + 17 = 52.
    QTest::newRow("designed 5, 5") << 5 << 5 << 52 << 52;
    QTest::newRow("M=20") << 20 << 1 << 114 << 35;
    QTest::newRow("M=1") << 1 << 20 << 35 << 114;
    QTest::newRow("M=2 rounds up") << 2 << 3 << 40 << 44; // ceil(79/19)=5, ceil(158/19)=9
}

void TestSchemeLayout::layoutValues()
{
    QFETCH(int, m);
    QFETCH(int, l);
    QFETCH(int, widthM);
    QFETCH(int, widthL);
    const SchemeLayout layout = SchemeLayout::compute(298, m, l);
    // Expected alike for every row: m and l may change the two widths and nothing else.
    QCOMPARE(layout.RightX, 288);
    QCOMPARE(layout.TgX, 193);
    QCOMPARE(layout.MidY, 66);
    QCOMPARE(layout.LowY, 130);
    QCOMPARE(layout.HalfM, 15);
    QCOMPARE(layout.HalfL, 10);
    QCOMPARE(layout.WidthM, widthM);
    QCOMPARE(layout.WidthL, widthL);
}

void TestSchemeLayout::inputY_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("halfR");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("n=5") << 5 << 32 << QList<int>{40, 53, 66, 78, 91};
    QTest::newRow("n=11") << 11 << 56 << QList<int>{15, 25, 35, 45, 55, 66, 76, 86, 96, 106, 116};
    QTest::newRow("n=2") << 2 << 20 << QList<int>{56, 76};
}

void TestSchemeLayout::inputY()
{
    QFETCH(int, n);
    QFETCH(int, halfR);
    QFETCH(QList<int>, expected);
    QCOMPARE(HalfRFor(n), halfR);
    QCOMPARE(toList(InputYFor(n, 66)), expected);
}

void TestSchemeLayout::counterCells_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("half");
    QTest::addColumn<int>("index");
    QTest::addColumn<CounterCell>("expected");
    // Two pixels of the width are not shared out: (52 - 2) / 5 = 10 per cell, so cell 1 runs from
    // 193 - 10 = 183 to 192. Vertically it stays 2 inside the half height: 66 - 13 = 53, 66 + 13 =
    // 79.
    QTest::newRow("M cell 1") << 5 << 52 << 66 << 15 << 1 << CounterCell{183, 53, 192, 79};
    QTest::newRow("M cell 5") << 5 << 52 << 66 << 15 << 5 << CounterCell{143, 53, 152, 79};
    QTest::newRow("L cell 1") << 5 << 52 << 130 << 10 << 1 << CounterCell{183, 122, 192, 138};
    QTest::newRow("M=1 single cell") << 1 << 35 << 66 << 15 << 1 << CounterCell{160, 53, 192, 79};
    // 112 / 20 = 5.6 per cell: boundaries 193, 187, 181 (187.4, 181.8 truncated).
    QTest::newRow("M=20 cell 2") << 20 << 114 << 66 << 15 << 2 << CounterCell{181, 53, 186, 79};
    QTest::newRow("M=20 cell 20") << 20 << 114 << 66 << 15 << 20 << CounterCell{81, 53, 85, 79};
}

void TestSchemeLayout::counterCells()
{
    QFETCH(int, cells);
    QFETCH(int, width);
    QFETCH(int, y);
    QFETCH(int, half);
    QFETCH(int, index);
    QFETCH(CounterCell, expected);
    const CounterCell cell = CounterCellRect(193, cells, width, y, half, index);
    QCOMPARE(cell.left, expected.left);
    QCOMPARE(cell.top, expected.top);
    QCOMPARE(cell.right, expected.right);
    QCOMPARE(cell.bottom, expected.bottom);
}

void TestSchemeLayout::cellsTileTheCounter_data()
{
    QTest::addColumn<int>("cells");
    for (int cells : {1, 2, 3, 5, 7, 13, 19, 20})
        QTest::addRow("%d cells", cells) << cells;
}

void TestSchemeLayout::cellsTileTheCounter()
{
    // Cell 1 touches the right end, cell K the left end of the box; each
    // cell ends one pixel before its right neighbour starts.
    QFETCH(int, cells);
    const SchemeLayout layout = SchemeLayout::compute(298, cells, cells);
    const int width = layout.WidthM;
    // First read for cell 2, after cell 1 has filled it.
    CounterCell previous{};
    for (int i = 1; i <= cells; ++i) {
        const CounterCell cell = CounterCellRect(layout.TgX, cells, width, 66, 15, i);
        QVERIFY(cell.left < cell.right);
        if (i == 1)
            QCOMPARE(cell.right, layout.TgX - 1);
        else
            QCOMPARE(cell.right, previous.left - 1);
        previous = cell;
    }
    // Rounding must not add up across the cells: for 20 of them the last left edge is 193 - 114 +
    // 2 = 81.
    QCOMPARE(previous.left, layout.TgX - width + 2);
}

QTEST_APPLESS_MAIN(TestSchemeLayout)
#include "tst_schemelayout.moc"
