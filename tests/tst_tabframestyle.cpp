#include "dialog/TabFrameStyle.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QProxyStyle>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// A style whose pane is a gradient from top to bottom: no picture of it
// stretches to a larger pane.
class GradientPaneStyle final : public QProxyStyle {
public:
    GradientPaneStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_FrameTabWidget)
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        QLinearGradient gradient(option->rect.topLeft(), option->rect.bottomLeft());
        gradient.setColorAt(0, QColor(250, 250, 250));
        gradient.setColorAt(1, QColor(200, 200, 210));
        painter->fillRect(option->rect, gradient);
        painter->setPen(QColor(0, 0, 0, 40));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    }
};

// A ground of many colours, so that what a frame blends shows.
QImage Ground(QSize size, qreal ratio)
{
    QImage ground(size * ratio, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < ground.height(); ++y)
        for (int x = 0; x < ground.width(); ++x)
            ground.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 13) & 0xff, ((x ^ y) * 5) & 0xff));
    ground.setDevicePixelRatio(ratio);
    return ground;
}

// The frame of `tabs`' pane over `pane`, drawn by `style`.
QImage Frame(const QStyle &style, const QTabWidget &tabs, QRect pane, QSize image, qreal ratio = 1,
             QStyle::State extra = {})
{
    QImage picture = Ground(image, ratio);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(&tabs);
    option.state |= extra;
    option.rect = pane;
    option.shape = QTabBar::RoundedNorth;
    QPainter painter(&picture);
    style.drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, &tabs);
    return picture;
}

} // namespace

class TestTabFrameStyle : public QObject {
    Q_OBJECT

private slots:
    void framesAsTheStyleDrawsThem_data();
    void framesAsTheStyleDrawsThem();
    void paneThatDoesNotStretchIsDrawnByItsStyle();
    void scaledPainterIsLeftToTheStyle();
};

void TestTabFrameStyle::framesAsTheStyleDrawsThem_data()
{
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<QRect>("pane");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("stretched"); // of the three frames drawn
    // The Demonstration page's pane at 400 %, 200 % and 100 % (drawn by the
    // style: it costs little there), and panes too small to stretch (their
    // larger size is the look's first sight).
    for (const QString &name : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        const QByteArray style = name.toLatin1();
        QTest::newRow(style + " 400 %") << name << QRect(22, 81, 1688, 900) << true << 2;
        QTest::newRow(style + " 400 %, inactive") << name << QRect(22, 81, 1688, 900) << false << 2;
        QTest::newRow(style + " 200 %") << name << QRect(11, 41, 844, 432) << true << 2;
        QTest::newRow(style + " an odd size") << name << QRect(3, 5, 1001, 377) << true << 2;
        QTest::newRow(style + " 100 %") << name << QRect(6, 27, 422, 216) << true << 0;
        QTest::newRow(style + " narrow") << name << QRect(3, 5, 12, 3000) << true << 0;
        QTest::newRow(style + " flat") << name << QRect(3, 5, 3000, 9) << true << 0;
    }
}

void TestTabFrameStyle::framesAsTheStyleDrawsThem()
{
    QFETCH(QString, styleName);
    QFETCH(QRect, pane);
    QFETCH(bool, active);
    QFETCH(int, stretched);
    const std::unique_ptr<QStyle> base(QStyleFactory::create(styleName));
    QVERIFY(base);
    TabFrameStyle style(QStyleFactory::create(styleName));
    QTabWidget tabs;
    tabs.resize(pane.size() + QSize(40, 100));
    const QSize image = pane.size() + QSize(pane.x() + 9, pane.y() + 9);
    const QStyle::State state = active ? QStyle::State_Active : QStyle::State_None;
    // Twice: the look's first sight is drawn by the style, and compared
    // with the stretched frame once the events have been handled; the second
    // is drawn as the comparison decided.
    for (int time = 0; time < 2; ++time) {
        QCOMPARE(Frame(style, tabs, pane, image, 1, state), Frame(*base, tabs, pane, image, 1, state));
        QCoreApplication::processEvents();
    }
    // Another size of the same look.
    const QRect larger = pane.adjusted(0, 0, 37, 11);
    QCOMPARE(Frame(style, tabs, larger, image + QSize(37, 11), 1, state),
             Frame(*base, tabs, larger, image + QSize(37, 11), 1, state));
    // Stretched once compared, where the pane leaves room for the corners.
    QCOMPARE(style.framesStretched(), stretched);
}

void TestTabFrameStyle::paneThatDoesNotStretchIsDrawnByItsStyle()
{
    const GradientPaneStyle base;
    TabFrameStyle style(new GradientPaneStyle);
    QTabWidget tabs;
    for (const QRect pane : {QRect(6, 27, 422, 216), QRect(22, 81, 1688, 900)}) {
        const QSize image = pane.size() + QSize(40, 100);
        Frame(style, tabs, pane, image);
        QCoreApplication::processEvents();
        const QImage drawn = Frame(style, tabs, pane, image);
        QCOMPARE(drawn, Frame(base, tabs, pane, image));
        QCOMPARE(style.framesStretched(), 0);
        // The gradient is there: the pane's top and bottom differ.
        QVERIFY(drawn.pixel(pane.center().x(), pane.top() + 2) != drawn.pixel(pane.center().x(), pane.bottom() - 2));
    }
}

void TestTabFrameStyle::scaledPainterIsLeftToTheStyle()
{
    // On a screen of ratio 1.5 the lines of a large pane's frame fall on no
    // whole device pixels of the picture: it is drawn as the style draws it.
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    TabFrameStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QTabWidget tabs;
    const QRect pane(22, 81, 1688, 900);
    const QSize image(1720, 990);
    Frame(style, tabs, pane, image);
    QCoreApplication::processEvents();
    for (const qreal ratio : {1.5, 2.0}) {
        QCOMPARE(Frame(style, tabs, pane, image, ratio), Frame(*base, tabs, pane, image, ratio));
    }
    QCOMPARE(style.framesStretched(), 0);
    // At ratio 1 the same look is stretched.
    QCOMPARE(Frame(style, tabs, pane, image), Frame(*base, tabs, pane, image));
    QCOMPARE(style.framesStretched(), 1);
}

QTEST_MAIN(TestTabFrameStyle)
#include "tst_tabframestyle.moc"
