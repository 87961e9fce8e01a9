#include "historypage/HistoryView.h"

#include <QObject>
#include <QTest>

#include <cstdint>

// Which frames the History chart shows as its size changes: a window's zoom
// changes the chart's columns, and its layout may pass through other sizes
// on the way.
class TestHistoryView : public QObject {
    Q_OBJECT

private slots:
    void sizesOnTheWay_data();
    void sizesOnTheWay();
    void narrowerKeepsTheChosenFrame_data();
    void narrowerKeepsTheChosenFrame();
    void scrolledAwayStaysAway();
};

namespace {

// 120 frames on `columns` columns at the default zoom, `chosen` selected.
HistoryView ViewWith(int columns, int64_t chosen)
{
    HistoryView view;
    view.SetColumns(columns);
    view.SetFrames(1, 120);
    view.Select(chosen);
    return view;
}

} // namespace

void TestHistoryView::sizesOnTheWay_data()
{
    QTest::addColumn<int64_t>("chosen");
    QTest::addColumn<int>("passing");
    QTest::newRow("newest but one, wider on the way") << int64_t{119} << 318;
    QTest::newRow("in the middle, wider on the way") << int64_t{90} << 400;
    QTest::newRow("newest but one, narrower on the way") << int64_t{119} << 120;
    QTest::newRow("early, much wider on the way") << int64_t{3} << 2000;
}

void TestHistoryView::sizesOnTheWay()
{
    // A size the chart passes through leaves the view where it was.
    QFETCH(int64_t, chosen);
    QFETCH(int, passing);
    HistoryView view = ViewWith(227, chosen);
    const int64_t first = view.FirstVisible();
    view.SetColumns(passing);
    view.SetColumns(227);
    QCOMPARE(view.FirstVisible(), first);
    QCOMPARE(view.Explained(), chosen);
}

void TestHistoryView::narrowerKeepsTheChosenFrame_data()
{
    QTest::addColumn<int64_t>("chosen");
    QTest::addColumn<int>("columns");
    QTest::newRow("newest but one, a third narrower") << int64_t{119} << 150;
    QTest::newRow("newest but one, one frame's room") << int64_t{119} << 4;
    QTest::newRow("newest but one, a column") << int64_t{119} << 1;
    QTest::newRow("in the middle") << int64_t{100} << 60;
}

void TestHistoryView::narrowerKeepsTheChosenFrame()
{
    QFETCH(int64_t, chosen);
    QFETCH(int, columns);
    HistoryView view = ViewWith(227, chosen);
    view.SetColumns(columns);
    const HistoryView::ColumnRange range = view.ColumnsOf(chosen);
    QVERIFY2(range.left >= 0 && range.left < view.Columns(),
             qPrintable(QStringLiteral("frame %1 at columns %2 of %3").arg(chosen).arg(range.left).arg(view.Columns())));
}

void TestHistoryView::scrolledAwayStaysAway()
{
    // Where the user scrolled the chosen frame out of sight, a new size
    // does not bring it back.
    HistoryView view = ViewWith(227, 119);
    view.ScrollTo(1);
    view.SetColumns(200);
    QCOMPARE(view.FirstVisible(), int64_t{1});
    view.SetColumns(227);
    QCOMPARE(view.FirstVisible(), int64_t{1});
    QCOMPARE(view.Explained(), int64_t{119});
}

QTEST_APPLESS_MAIN(TestHistoryView)
#include "tst_historyview.moc"
