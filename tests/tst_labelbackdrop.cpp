#include "dialog/LabelBackdrop.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Stripes in the highlight colour while enabled, in the mid colour while not.
class StripedPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor colour = palette().color(isEnabled() ? QPalette::Highlight : QPalette::Mid);
        for (int x = -height(); x < width(); x += 4)
            painter.fillRect(QRect(x, 0, 2, height()), colour);
    }
};

// Labels where the read-outs sit, on a tab widget's page (whose pane the
// style paints), and over things that show where exactly a label is: a
// striped window background and a striped panel.
struct LabelWindow {
    LabelWindow()
    {
        window.setFixedSize(260, 170);
        QPixmap stripes(3, 1);
        stripes.fill(Qt::white);
        QPainter(&stripes).fillRect(0, 0, 1, 1, QColor(40, 90, 160));
        QPalette palette = window.palette();
        palette.setBrush(QPalette::Window, QBrush(stripes));
        window.setPalette(palette);

        tabs = new QTabWidget(&window);
        tabs->setGeometry(5, 5, 120, 80);
        page = new QWidget;
        tabs->addTab(page, QStringLiteral("Demonstration"));
        // Only one of the two windows can have the focus: neither shows it.
        tabs->setFocusPolicy(Qt::NoFocus);
        tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
        onPage = label(page, {20, 15});

        holder = new QWidget(&window); // paints nothing: the window shows through
        holder->setGeometry(130, 10, 120, 40);
        onWindow = label(holder, {5, 5});

        panel = new StripedPanel(&window);
        panel->setGeometry(130, 80, 120, 60);
        onPanel = label(panel, {10, 10});
    }

    static QLabel *label(QWidget *parent, QPoint at)
    {
        auto *label = new QLabel(QStringLiteral("0"), parent);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->move(at);
        label->adjustSize();
        return label;
    }

    QList<QLabel *> labels() const { return {onPage, onWindow, onPanel}; }

    QImage pixels() const
    {
        QWindow *handle = window.windowHandle();
        return handle->screen()->grabWindow(handle->winId(), 0, 0, window.width(), window.height()).toImage();
    }

    QWidget window;
    QTabWidget *tabs;
    QWidget *page;
    QWidget *holder;
    StripedPanel *panel;
    QLabel *onPage, *onWindow, *onPanel;
};

using Change = std::function<void(LabelWindow &)>;

Change text(const QString &t)
{
    return [t](LabelWindow &w) {
        for (QLabel *label : w.labels()) {
            label->setText(t);
            label->adjustSize();
        }
    };
}

} // namespace

Q_DECLARE_METATYPE(Change)

// An opaque label shows what a transparent one shows: two windows, alike but
// for the backdrops on the labels of one, go through the same changes and
// must look the same after each.
class TestLabelBackdrop : public QObject {
    Q_OBJECT

private slots:
    void looksLikeATransparentLabel_data();
    void looksLikeATransparentLabel();
};

void TestLabelBackdrop::looksLikeATransparentLabel_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QList<Change>>("changes");

    const QList<Change> texts{text("1"), text("2"), text("1"), text("2"), text("12345"),
                              text("1"), text("3"), text("1"), text("0,7423")};
    const QList<Change> beneath{
        text("17"),
        [](LabelWindow &w) {
            QPalette palette = w.window.palette();
            palette.setColor(QPalette::Button, QColor(250, 230, 200));
            palette.setColor(QPalette::Highlight, QColor(200, 40, 40));
            w.window.setPalette(palette);
        },
        text("18"),
        [](LabelWindow &w) { w.holder->move(w.holder->pos() + QPoint(1, 0)); },
        text("17"),
        [](LabelWindow &w) { w.panel->setEnabled(false); },
        text("18"),
        [](LabelWindow &w) {
            for (QLabel *label : w.labels())
                label->move(label->pos() + QPoint(2, 1));
        },
        text("17"),
    };
    for (const QString &style : QStyleFactory::keys()) {
        QTest::addRow("texts, %s", qPrintable(style)) << style << texts;
        QTest::addRow("what lies beneath changes, %s", qPrintable(style)) << style << beneath;
    }
}

void TestLabelBackdrop::looksLikeATransparentLabel()
{
    QFETCH(QString, style);
    QFETCH(QList<Change>, changes);
    std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
    LabelWindow plain, opaque;
    for (LabelWindow *w : {&plain, &opaque}) {
        w->window.setStyle(theStyle.get());
        for (QWidget *child : w->window.findChildren<QWidget *>())
            child->setStyle(theStyle.get());
    }
    for (QLabel *label : opaque.labels())
        LabelBackdrop::install(label);
    plain.window.move(0, 0);
    opaque.window.move(0, 190); // both on a 1024 x 768 screen at a ratio of 2
    for (LabelWindow *w : {&plain, &opaque}) {
        w->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w->window));
    }
    QCoreApplication::processEvents();
    QCOMPARE(opaque.pixels(), plain.pixels());
    for (qsizetype i = 0; i < changes.size(); ++i) {
        changes[i](plain);
        changes[i](opaque);
        QCoreApplication::processEvents();
        QVERIFY2(opaque.pixels() == plain.pixels(), qPrintable(QStringLiteral("after change %1").arg(i + 1)));
        // Rendered into an image too (QWidget::grab), not into the window.
        QVERIFY2(opaque.window.grab().toImage() == plain.window.grab().toImage(),
                 qPrintable(QStringLiteral("grabbed after change %1").arg(i + 1)));
    }
}

QTEST_MAIN(TestLabelBackdrop)
#include "tst_labelbackdrop.moc"
