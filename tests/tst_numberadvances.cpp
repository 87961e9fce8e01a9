#include "dialog/NumberAdvances.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTest>

namespace {

// The fonts the read-outs are written in: the layout's families at sizes
// around the designed one, and narrowed as label rows narrow them.
void addFonts()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("stretch");
    for (const char *family : {"DejaVu Sans", "Liberation Sans", "Nimbus Sans", "DejaVu Serif", "URW Gothic"}) {
        for (int pixels : {8, 11, 13, 17, 24}) {
            for (int stretch : {100, 85}) {
                QTest::addRow("%s %d px %d%%", family, pixels, stretch)
                    << QString::fromLatin1(family) << pixels << stretch;
            }
        }
    }
}

QFont fontOf(const QString &family, int pixels, int stretch)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setStretch(stretch);
    return font;
}

// Counts as the read-outs show them: every digit at each end, every pair.
QStringList numbers()
{
    QStringList texts;
    for (int d = 0; d <= 9; ++d)
        texts << QString::number(d);
    for (int pair = 10; pair <= 99; ++pair)
        texts << QString::number(pair);
    texts << QStringLiteral("100") << QStringLiteral("1111") << QStringLiteral("7070") << QStringLiteral("40001")
          << QStringLiteral("123456789") << QStringLiteral("2147483647") << QStringLiteral("0000000000");
    return texts;
}

} // namespace

class TestNumberAdvances : public QObject {
    Q_OBJECT

private slots:
    void advanceIsTheWholeNumbers_data() { addFonts(); }
    void advanceIsTheWholeNumbers()
    {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(int, stretch);
        const QFont font = fontOf(family, pixels, stretch);
        NumberAdvances advances(font);
        const QFontMetricsF metrics(font);
        for (const QString &text : numbers()) {
            const std::optional<qreal> worked = advances.of(text);
            QVERIFY2(worked, qPrintable(text));
            QCOMPARE(*worked, metrics.horizontalAdvance(text));
        }
    }

    // Not before a number measured whole has been checked.
    void inkColumnsWaitForACheck()
    {
        NumberAdvances advances(fontOf(QStringLiteral("DejaVu Sans"), 11, 100));
        QVERIFY(!advances.inkColumns(u"12"));
        advances.checkInk(u"12", QFontMetrics(advances.font()).tightBoundingRect(QStringLiteral("12")));
        QVERIFY(advances.inkColumns(u"12"));
        QVERIFY(!advances.inkColumns(u""));
    }

    // A rectangle outside the columns turns them off for good.
    void inkColumnsOffAfterAMiss()
    {
        NumberAdvances advances(fontOf(QStringLiteral("DejaVu Sans"), 11, 100));
        const QRect ink = QFontMetrics(advances.font()).tightBoundingRect(QStringLiteral("345"));
        advances.checkInk(u"345", ink.adjusted(0, 0, 20, 0));
        QVERIFY(!advances.inkColumns(u"345"));
        advances.checkInk(u"345", ink);
        QVERIFY(!advances.inkColumns(u"345"));

        NumberAdvances leftOut(advances.font());
        leftOut.checkInk(u"345", ink.translated(-20, 0));
        QVERIFY(!leftOut.inkColumns(u"345"));
        NumberAdvances none(advances.font());
        none.checkInk(u"345", QRect());
        QVERIFY(!none.inkColumns(u"345"));
    }

    // The columns hold the glyphs' tight rectangle and are at most the
    // margin (and a pixel of rounding) wider on each side.
    void inkColumnsHoldTheGlyphs_data() { addFonts(); }
    void inkColumnsHoldTheGlyphs()
    {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(int, stretch);
        const QFont font = fontOf(family, pixels, stretch);
        NumberAdvances advances(font);
        const QFontMetrics metrics(font);
        advances.checkInk(u"0", metrics.tightBoundingRect(QStringLiteral("0")));
        for (const QString &text : numbers()) {
            const QRect ink = metrics.tightBoundingRect(text);
            const std::optional<NumberAdvances::Columns> columns = advances.inkColumns(text);
            QVERIFY2(columns, qPrintable(text));
            QVERIFY2(columns->left <= ink.left(), qPrintable(QStringLiteral("%1: %2 > %3")
                                                                  .arg(text)
                                                                  .arg(columns->left)
                                                                  .arg(ink.left())));
            QVERIFY2(columns->right >= ink.right(), qPrintable(QStringLiteral("%1: %2 < %3")
                                                                    .arg(text)
                                                                    .arg(columns->right)
                                                                    .arg(ink.right())));
            QVERIFY2(ink.left() - columns->left <= NumberAdvances::InkMargin + 1, qPrintable(text));
            QVERIFY2(columns->right - ink.right() <= NumberAdvances::InkMargin + 3, qPrintable(text));
        }
    }
};

QTEST_MAIN(TestNumberAdvances)
#include "tst_numberadvances.moc"
