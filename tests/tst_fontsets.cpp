#include "DialogFixture.h"
#include "XDriver.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLatin1String>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTest>

#include <algorithm>

namespace {

// The rectangle that a label's glyphs cover, in the window's pixels: the
// label painted alone on a transparent image.
QRect glyphRect(QLabel *label)
{
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect covered;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                covered |= QRect(x, y, 1, 1);
    return covered.translated(label->mapTo(label->window(), QPoint(0, 0)));
}

QRect inWindow(QWidget *widget, QRect rect)
{
    return rect.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
}

bool isAncestorOfLabel(QWidget *widget, const QList<QLabel *> &labels)
{
    for (QLabel *label : labels)
        if (widget->isAncestorOf(label))
            return true;
    return false;
}

// The visible controls of the window, in its pixels: every widget that is
// not a label nor holds labels, counted as a whole (not its parts). The
// bevel counts as the divider that it draws.
QList<QPair<QString, QRect>> controlRects(QWidget *window)
{
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    QList<QPair<QString, QRect>> controls;
    QList<QWidget *> wholes;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || qobject_cast<QLabel *>(widget) || isAncestorOfLabel(widget, labels))
            continue;
        bool part = false;
        for (QWidget *whole : wholes)
            part = part || whole->isAncestorOf(widget);
        if (part)
            continue;
        wholes << widget;
        QRect rect = widget->rect();
        if (auto *frame = qobject_cast<QFrame *>(widget); frame && frame->objectName() == QLatin1String("Bevel1"))
            rect = frame->frameRect();
        controls.append({widget->objectName(), inWindow(widget, rect)});
    }
    return controls;
}

// The caption and value labels that share a line.
const QList<QPair<const char *, const char *>> CaptionsAndValues{
    {"Label13", "Label14"}, {"Label15", "Label16"}, {"Label11", "Label12"}};
// Clear pixels between a caption's glyphs and its value's: about a space.
constexpr int CaptionGap = 3;

} // namespace

// The layout under the font sets a user may have (see the suite's font
// configuration): no label's text covers a control or another text, and a
// caption stands clear of its value. Run on a real window under Xvfb.
class TestFontSets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fontSetInForce();
    void textsKeepClear_data();
    void textsKeepClear();

private:
    XDriver x;
};

void TestFontSets::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(x.isOpen());
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
}

void TestFontSets::fontSetInForce()
{
    // VELMORA_FONT_SET names what the suite's fontconfig file offers.
    const QString set = qEnvironmentVariable("VELMORA_FONT_SET", QStringLiteral("system"));
    const QStringList families = QFontDatabase::families();
    DialogFixture f;
    const QString used = QFontInfo(f.label("Label1")->font()).family();
    qInfo("font set %s: labels in %s, scheme in %s", qPrintable(set), qPrintable(used),
          qPrintable(QFontInfo(f.paintBox()->font()).family()));
    if (set == QLatin1String("system"))
        return;
    QVERIFY(!families.contains(QStringLiteral("Liberation Sans")));
    QVERIFY(families.contains(QStringLiteral("DejaVu Sans")));
    const bool urw = std::any_of(families.cbegin(), families.cend(),
                                 [](const QString &family) { return family.startsWith(QLatin1String("Nimbus Sans")); });
    QCOMPARE(urw, set == QLatin1String("dejavu-urw"));
    QVERIFY(!used.startsWith(QLatin1String("Liberation")));
}

void TestFontSets::textsKeepClear_data()
{
    QTest::addColumn<int>("page");      // the page in front
    QTest::addColumn<bool>("extremes"); // every slider at its widest value, and a run going
    QTest::newRow("Data-in at start-up") << 0 << false;
    QTest::newRow("Demonstration at start-up") << 1 << false;
    QTest::newRow("Data-in, widest values") << 0 << true;
    QTest::newRow("Demonstration, after frames") << 1 << true;
}

void TestFontSets::textsKeepClear()
{
    QFETCH(int, page);
    QFETCH(bool, extremes);
    DialogFixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    if (extremes) {
        f.scrollBar("ScrollBar3")->setValue(11);
        f.scrollBar("ScrollBar4")->setValue(20);
        f.scrollBar("ScrollBar5")->setValue(20);
        f.scrollBar("ScrollBar2")->setValue(1);  // 0,01
        f.scrollBar("ScrollBar1")->setValue(88); // 0,88
        f.trackBar("TrackBar1")->setValue(100);  // every input 1: eleven ones
        f.trackBar("TrackBar2")->setValue(55);
        f.pauseEdit()->setText(QStringLiteral("0"));
        f.clickRun();
        for (int i = 0; i < 12; ++i)
            f.stepButton()->click();
        QCOMPARE(f.label("Label16")->text(), QStringLiteral("11"));
        QCOMPARE(f.label("Label12")->text(), QStringLiteral("12"));
    }
    f.pages()->setCurrentIndex(page);
    QCoreApplication::processEvents();

    QList<QPair<QString, QRect>> texts;
    for (QLabel *label : f.dialog->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty())
            continue;
        const QRect glyphs = glyphRect(label);
        QVERIFY2(!glyphs.isEmpty(), qPrintable(label->objectName()));
        // Nothing of the text is cut off at the label's edge.
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->objectName()));
        texts.append({label->objectName(), glyphs});
    }
    QVERIFY(texts.size() >= 6);

    auto describe = [](const QPair<QString, QRect> &a, const QPair<QString, QRect> &b) {
        return QStringLiteral("%1 (%2, %3 %4x%5) and %6 (%7, %8 %9x%10)")
            .arg(a.first)
            .arg(a.second.x())
            .arg(a.second.y())
            .arg(a.second.width())
            .arg(a.second.height())
            .arg(b.first)
            .arg(b.second.x())
            .arg(b.second.y())
            .arg(b.second.width())
            .arg(b.second.height());
    };
    // No text covers a control; a text keeps one pixel off every other.
    const QList<QPair<QString, QRect>> controls = controlRects(f.dialog.get());
    for (const auto &text : texts) {
        for (const auto &control : controls)
            QVERIFY2(!text.second.intersects(control.second), qPrintable(describe(text, control)));
        for (const auto &other : texts)
            QVERIFY2(other.first == text.first || !text.second.adjusted(-1, -1, 1, 1).intersects(other.second),
                     qPrintable(describe(text, other)));
    }
    // A caption and its value: a clear gap between them.
    for (const auto &[captionName, valueName] : CaptionsAndValues) {
        QLabel *caption = f.label(captionName);
        if (!caption->isVisible())
            continue;
        const QRect captionGlyphs = glyphRect(caption);
        const QRect valueGlyphs = glyphRect(f.label(valueName));
        QVERIFY2(valueGlyphs.left() - captionGlyphs.right() - 1 >= CaptionGap,
                 qPrintable(describe({captionName, captionGlyphs}, {valueName, valueGlyphs})));
    }
}

QTEST_MAIN(TestFontSets)
#include "tst_fontsets.moc"
