#include "dialog/SolidBackground.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A window with a tab widget whose page holds a label and a button, as the
// Demonstration page holds its read-outs.
struct TabWindow {
    TabWindow()
    {
        window.resize(240, 160);
        auto *layout = new QVBoxLayout(&window);
        tabs = new QTabWidget;
        layout->addWidget(tabs);
        page = new QWidget;
        tabs->addTab(page, QStringLiteral("Demonstration"));
        label = new QLabel(QStringLiteral("Number of frames: 12"), page);
        label->move(8, 8);
        button = new QPushButton(QStringLiteral("Pause"), page);
        button->move(8, 40);
        // Two such windows look alike whichever is active.
        tabs->setFocusPolicy(Qt::NoFocus);
        tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
        button->setFocusPolicy(Qt::NoFocus);
    }
    QWidget window;
    QTabWidget *tabs;
    QWidget *page;
    QLabel *label;
    QPushButton *button;
};

// A window whose page has a SolidBackground beside one whose page has none,
// both shown; ready() once the background has found its colour.
struct SolidAndPlain {
    SolidAndPlain() : background(new SolidBackground(*solid.page))
    {
        plain.window.show();
        solid.window.show();
    }
    bool ready()
    {
        return QTest::qWaitForWindowExposed(&solid.window)
               && QTest::qWaitFor([this] { return background->colour().has_value(); });
    }
    TabWindow solid;
    TabWindow plain;
    SolidBackground *background;
};

// A parent that paints a gradient, once it is `plainBelow` pixels wide: no
// one colour beneath its children.
class GradientPanel : public QWidget {
public:
    explicit GradientPanel(int plainBelow = 0) : m_plainBelow(plainBelow) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, width() < m_plainBelow ? Qt::white : Qt::darkGray);
        painter.fillRect(rect(), gradient);
    }

private:
    int m_plainBelow;
};

// A parent of one colour while narrow, a gradient once wide.
class WideningPanel : public GradientPanel {
public:
    WideningPanel() : GradientPanel(300) {}
};

// The paint events that `counted` had received when `widget` received its
// first one.
class PaintsBefore : public QObject {
public:
    PaintsBefore(QWidget *widget, const PaintCount &counted) : m_counted(counted)
    {
        widget->installEventFilter(this);
    }
    int count = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && count < 0)
            count = m_counted.count;
        return false;
    }

private:
    const PaintCount &m_counted;
};

// A shown window whose panel of type `Panel` holds a page with a label and
// its solid background.
template<typename Panel>
struct PanelWindow {
    PanelWindow()
    {
        window.resize(200, 120);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        page->setGeometry(10, 10, 100, 60);
        label->move(4, 4);
        background = new SolidBackground(*page);
        window.show();
    }
    QWidget window;
    Panel *panel = new Panel;
    QWidget *page = new QWidget(panel);
    QLabel *label = new QLabel(QStringLiteral("12"), page);
    SolidBackground *background = nullptr;
};

} // namespace

class TestSolidBackground : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void looksAsWithout_data();
    void looksAsWithout();
    void changesRepaintThePageAlone();
    void followsTheAncestorsPalette();
    void noOneColourBeneath();
    void resizedKeepsItsFillForItsPaint();
    void resizedOverAnotherLookGivesItsFillUp();

private:
    QString m_style;
};

void TestSolidBackground::init()
{
    m_style = QApplication::style()->name();
}

void TestSolidBackground::cleanup()
{
    QApplication::setStyle(m_style);
}

void TestSolidBackground::looksAsWithout_data()
{
    QTest::addColumn<QString>("style");
    for (const QString &style : QStyleFactory::keys())
        QTest::newRow(qPrintable(style)) << style;
}

void TestSolidBackground::looksAsWithout()
{
    QFETCH(QString, style);
    QApplication::setStyle(style);
    SolidAndPlain windows;
    QVERIFY(windows.ready());
    TabWindow &solid = windows.solid;
    TabWindow &plain = windows.plain;
    QCOMPARE(solid.window.grab().toImage(), plain.window.grab().toImage());
    // The page's children paint in their own colours, not in the page's.
    QCOMPARE(solid.button->grab().toImage(), plain.button->grab().toImage());
    QCOMPARE(solid.label->grab().toImage(), plain.label->grab().toImage());
}

void TestSolidBackground::changesRepaintThePageAlone()
{
    TabWindow solid;
    auto *background = new SolidBackground(*solid.page);
    solid.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&solid.window));
    QTRY_VERIFY(background->colour().has_value());
    QTest::qWait(50);
    PaintCount tabPaints(solid.tabs);
    PaintCount labelPaints(solid.label);
    solid.label->setText(QStringLiteral("Number of frames: 13"));
    QTRY_VERIFY(labelPaints.count > 0);
    QCOMPARE(tabPaints.count, 0);

    // Without it, the pane beneath is painted again.
    TabWindow plain;
    plain.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain.window));
    QTest::qWait(50);
    PaintCount plainTabPaints(plain.tabs);
    PaintCount plainLabelPaints(plain.label);
    plain.label->setText(QStringLiteral("Number of frames: 13"));
    QTRY_VERIFY(plainLabelPaints.count > 0);
    QVERIFY(plainTabPaints.count > 0);
}

void TestSolidBackground::followsTheAncestorsPalette()
{
    // A page on a panel that paints nothing itself: the window's colour
    // lies beneath it, and follows the window's palette.
    QWidget window;
    window.resize(200, 120);
    auto *panel = new QFrame(&window);
    panel->setGeometry(0, 0, 200, 120);
    auto *page = new QWidget(panel);
    page->setGeometry(10, 10, 120, 60);
    auto *label = new QLabel(QStringLiteral("Number of frames: 12"), page);
    label->move(4, 4);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage before = window.grab().toImage();
    auto *background = new SolidBackground(*page);
    QTRY_VERIFY(background->colour().has_value());
    QCOMPARE(*background->colour(), window.palette().color(QPalette::Window));
    QCOMPARE(window.grab().toImage(), before);

    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(200, 160, 120));
    window.setPalette(palette);
    QTRY_COMPARE(background->colour().value_or(QColor()), QColor(200, 160, 120));
    // The label keeps its text colour; the page, the label and the window
    // look as the window did without the page's own fill.
    QCOMPARE(label->palette().color(QPalette::WindowText), palette.color(QPalette::WindowText));
    delete background;
    page->setAutoFillBackground(false);
    const QImage without = window.grab().toImage();
    page->setAutoFillBackground(true);
    QCOMPARE(window.grab().toImage(), without);
}

void TestSolidBackground::noOneColourBeneath()
{
    PanelWindow<GradientPanel> f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QTest::qWait(50);
    QVERIFY(!f.background->colour().has_value());
    QVERIFY(!f.page->autoFillBackground());
}

void TestSolidBackground::resizedKeepsItsFillForItsPaint()
{
    // A zoom resizes the page and its ancestors: the page is painted at once
    // with its fill, the pane painted once beneath it (not rendered band by
    // band first to find the colour under it), and looked at afterwards.
    SolidAndPlain windows;
    QVERIFY(windows.ready());
    TabWindow &solid = windows.solid;
    TabWindow &plain = windows.plain;
    SolidBackground *background = windows.background;
    const QColor colour = *background->colour();
    QTest::qWait(50);
    PaintCount tabPaints(solid.tabs);
    PaintsBefore tabPaintsBeforePage(solid.page, tabPaints);
    solid.window.resize(480, 320);
    plain.window.resize(480, 320);
    QVERIFY(background->colour().has_value());
    QTRY_VERIFY(tabPaintsBeforePage.count >= 0);
    QCOMPARE(tabPaintsBeforePage.count, 1);
    // Looked at after the paint: the same colour.
    QTRY_VERIFY(tabPaints.count > 1);
    QCOMPARE(background->colour().value_or(QColor()), colour);
    QCOMPARE(solid.window.grab().toImage(), plain.window.grab().toImage());
}

void TestSolidBackground::resizedOverAnotherLookGivesItsFillUp()
{
    PanelWindow<WideningPanel> f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QTRY_VERIFY(f.background->colour().has_value());
    // Wide, the panel paints a gradient beneath the page.
    f.window.resize(400, 240);
    QTRY_VERIFY(!f.background->colour().has_value());
    QVERIFY(!f.page->autoFillBackground());
}

QTEST_MAIN(TestSolidBackground)
#include "tst_solidbackground.moc"
