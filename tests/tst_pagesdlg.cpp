#include "DialogFixture.h"

#include <QAbstractSlider>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLatin1String>
#include <QList>
#include <QLocale>
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPaintEvent>
#include <QPair>
#include <QRegion>
#include <QPalette>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

class TestPagesDlg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startUp();
    void geometry_data();
    void geometry();
    void labelsGrowToFit();
    void textsClearOfEachOther();
    void readoutsFitTheirNumbers();
    void frameRepaintsReadoutTextsAlone();
    void demonstrationRowsFitWhenSeen_data();
    void demonstrationRowsFitWhenSeen();
    void windowShowsEveryFrame();
    void tabOrder();
    void fonts_data();
    void fonts();
    void otherWindowsKeepApplicationFont();
    void sliderTexts_data();
    void sliderTexts();
    void rangeCoupling_data();
    void rangeCoupling();
    void couplingKeepsOrder();
    void escapeDoesNothing();
    void designedTextsFollowLocale();
    void accessibleNamesAndTips();
    void mTipCountsFiringsAsTheModelDoes();
    void keyboardAlone();
    void schemeDescriptionFollowsFrames();
    void pointLocaleRunReadsDesignedValues();
};

void TestPagesDlg::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
}

void TestPagesDlg::init()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestPagesDlg::startUp()
{
    DialogFixture f;
    TPagesDlg &d = *f.dialog;
    QCOMPARE(d.objectName(), QStringLiteral("PagesDlg"));
    QCOMPARE(d.windowTitle(), QString()); // the title bar shows the application's
    // The designed size is the smallest; a larger window shows the form zoomed.
    QCOMPARE(d.size(), QSize(433, 249));
    QCOMPARE(d.minimumSize(), QSize(433, 249));
    QVERIFY(!(d.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(d.windowFlags() & Qt::WindowCloseButtonHint);

    // As designed: the Demonstration page is the stored active page.
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
    QVERIFY(f.showAndActivate());
    QCOMPARE(d.size(), QSize(433, 249));
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
    QCOMPARE(f.pages()->tabText(0), QStringLiteral("Data-in"));
    QCOMPARE(f.pages()->tabText(1), QStringLiteral("Demonstration"));

    QVERIFY(!f.stepButton()->isEnabled());
    QCOMPARE(f.stepButton()->text(), QStringLiteral("Step"));
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));
    QVERIFY(f.runButton()->isDefault());
    QVERIFY(!f.timer()->isActive());
    QCOMPARE(d.frameTimer().interval(), 0);
    QCOMPARE(f.pauseEdit()->text(), QStringLiteral("200"));

    const QList<QPair<const char *, const char *>> texts{
        {"Label17", "5"},    {"Label18", "5"},   {"Label19", "5"},   {"Label6", "0,75"}, {"Label7", "0,70"},
        {"Label9", "0,5"},   {"Label21", "0,2"}, {"Label14", " 0,75"}, {"Label16", "0"}, {"Label12", "0"},
        {"Label13", "R(current) ="}, {"Label15", "Cuantity of 1:"}, {"Label11", "Number of frames:"},
    };
    for (const auto &[name, text] : texts)
        QCOMPARE(f.label(name)->text(), QString::fromUtf8(text));

    // Switching away and back does not count as the first activation again.
    f.pages()->setCurrentIndex(1);
    d.activateWindow();
    QEvent activation(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&d, &activation);
    QCOMPARE(f.pages()->currentIndex(), 1);
}

namespace {

// The rectangles the Designer form gives its widgets, by name, in their
// parents' coordinates.
QHash<QString, QRect> FormGeometries()
{
    QHash<QString, QRect> rects;
    QFile form(QStringLiteral(VELMORA_FORM));
    if (!form.open(QIODevice::ReadOnly))
        return rects;
    QXmlStreamReader xml(&form);
    QStringList widgets;
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("widget")) {
            widgets << xml.attributes().value(QLatin1String("name")).toString();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
            widgets.removeLast();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("property")) {
            property = xml.attributes().value(QLatin1String("name")).toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("rect") && property == QLatin1String("geometry")
                   && !widgets.isEmpty()) {
            QRect rect;
            while (xml.readNextStartElement()) {
                const int value = xml.readElementText().toInt();
                if (xml.name() == QLatin1String("x"))
                    rect.moveLeft(value);
                else if (xml.name() == QLatin1String("y"))
                    rect.moveTop(value);
                else if (xml.name() == QLatin1String("width"))
                    rect.setWidth(value);
                else if (xml.name() == QLatin1String("height"))
                    rect.setHeight(value);
            }
            rects.insert(widgets.last(), rect);
        }
    }
    return rects;
}

// Where a label's glyphs lie in its parent, in its own font.
QRect TextInk(const QLabel *label)
{
    if (label->text().trimmed().isEmpty())
        return {};
    const QRect ink = label->fontMetrics().tightBoundingRect(label->text());
    return QRect(label->x() + label->contentsRect().left() + ink.left(), label->y(), ink.width(), label->height());
}

} // namespace

void TestPagesDlg::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    const QHash<QString, QRect> form = FormGeometries();
    QVERIFY(form.size() > 20);
    DialogFixture f;
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        // Labels are fitted to their texts (labelsGrowToFit); every other
        // control keeps the form's place and size.
        if (qobject_cast<QLabel *>(f.dialog->findChild<QWidget *>(it.key())) || it.key() == QLatin1String("PagesDlg"))
            continue;
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
    }
}

void TestPagesDlg::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    DialogFixture f;
    QWidget *widget = f.dialog->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), rect);
}

void TestPagesDlg::labelsGrowToFit()
{
    DialogFixture f;
    // Labels keep the form's corner and are never narrower or lower than
    // the form makes them, nor than their text. A value label that its
    // caption reaches (R's, whose caption ends where it begins) moves right
    // along its line.
    const QHash<QString, QRect> form = FormGeometries();
    // The "Demonstration" page's labels are fitted when the page is seen.
    QVERIFY(f.showAndActivate());
    f.pages()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    int labels = 0;
    for (QLabel *label : f.dialog->findChildren<QLabel *>()) {
        const QString name = label->objectName();
        if (!form.contains(name))
            continue;
        ++labels;
        const QRect designed = form.value(name);
        QCOMPARE(label->y(), designed.y());
        if (name == QLatin1String("Label14"))
            QVERIFY(label->x() >= designed.x());
        else
            QVERIFY2(label->x() == designed.x(), qPrintable(name));
        QVERIFY2(label->width() >= designed.width(), qPrintable(name));
        QVERIFY2(label->height() >= designed.height(), qPrintable(name));
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
        QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(name));
    }
    QVERIFY(labels >= 20);

    f.scrollBar("ScrollBar3")->setValue(11);
    f.scrollBar("ScrollBar2")->setValue(57);
    QLabel *count = f.label("Label17");
    QCOMPARE(count->text(), QStringLiteral("11"));
    QVERIFY(count->width() >= count->sizeHint().width());
    QLabel *rMin = f.label("Label7");
    QCOMPARE(rMin->text(), QStringLiteral("0,57"));
    QVERIFY(rMin->width() >= rMin->sizeHint().width());
}

void TestPagesDlg::textsClearOfEachOther()
{
    // On every page, no label's text touches another's or a control on its
    // line, with wide values in the labels and the read-outs after a run.
    DialogFixture f;
    f.scrollBar("ScrollBar3")->setValue(11);
    f.scrollBar("ScrollBar4")->setValue(20);
    f.scrollBar("ScrollBar5")->setValue(20);
    f.scrollBar("ScrollBar2")->setValue(57);
    f.trackBar("TrackBar1")->setValue(1);
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.dialog->show();
    f.clickRun();
    for (int frame = 0; frame < 30; ++frame)
        f.stepButton()->click();
    int pairs = 0;
    for (QWidget *parent : f.dialog->findChildren<QWidget *>()) {
        const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            auto *label = qobject_cast<QLabel *>(child);
            const QRect ink = label ? TextInk(label) : QRect();
            if (ink.isEmpty())
                continue;
            for (QWidget *other : children) {
                if (other == child)
                    continue;
                auto *otherLabel = qobject_cast<QLabel *>(other);
                // A control counts where it lies on the label's line: a label
                // above a slider may reach into the slider's box, not its line.
                const int line = child->y() + child->height() / 2;
                const bool onLine = other->y() <= line && line <= other->geometry().bottom();
                const QRect occupied = otherLabel ? TextInk(otherLabel) : onLine ? other->geometry() : QRect();
                ++pairs;
                QVERIFY2(!ink.intersects(occupied), qPrintable(QStringLiteral("%1 \"%2\" touches %3").arg(
                                                         label->objectName(), label->text(), other->objectName())));
            }
        }
    }
    QVERIFY(pairs > 100);
}

namespace {

// The read-outs, each with its designed size and the control that follows it
// on its line.
struct Readout {
    const char *name;
    QSize designed;
    const char *next;
};
const QList<Readout> Readouts{
    {"Label12", {8, 13}, "Button1"}, {"Label16", {8, 13}, "Panel3"}, {"Label14", {30, 13}, "Panel3"}};

} // namespace

void TestPagesDlg::readoutsFitTheirNumbers()
{
    // Frame after frame, and after a new Run, each read-out shows its whole
    // text: its box is at least as designed and holds the text, and the
    // text's glyphs end clear of the next control on its line.
    DialogFixture f;
    auto fitted = [&](int frame) {
        for (const Readout &readout : Readouts) {
            QLabel *label = f.label(readout.name);
            const auto *next = f.dialog->findChild<QWidget *>(QLatin1String(readout.next));
            const QSize needed = readout.designed.expandedTo(label->sizeHint());
            const int inkRight = label->x() + label->fontMetrics().tightBoundingRect(label->text()).right();
            if (label->width() < needed.width() || label->height() < needed.height() || inkRight >= next->x()) {
                qWarning("frame %d: %s is %dx%d at %d for \"%s\", which needs %dx%d, ink to %d, before %d", frame,
                         readout.name, label->width(), label->height(), label->x(), qPrintable(label->text()),
                         needed.width(), needed.height(), inkRight, next->x());
                return false;
            }
        }
        return true;
    };
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.dialog->show();
    f.clickRun();
    for (int frame = 1; frame <= 120; ++frame) {
        f.stepButton()->click();
        QVERIFY(fitted(frame));
    }
    QCOMPARE(f.label("Label12")->text(), QStringLiteral("120"));
    f.clickRun(); // stop
    f.clickRun(); // and run again, from frame 1
    f.stepButton()->click();
    QCOMPARE(f.label("Label12")->text(), QStringLiteral("1"));
    QVERIFY(fitted(1));
}

namespace {

// What the window's widgets repaint, in the window's coordinates.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget &window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintedRegion() override { qApp->removeEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == &m_window)
            region += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(&m_window, QPoint(0, 0)));
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &m_window;
};

} // namespace

void TestPagesDlg::frameRepaintsReadoutTextsAlone()
{
    // A frame repaints each read-out's new text, not the room beside it up
    // to the next control on its line: on a read-out's line, from its left
    // edge to that control, nothing is repainted (whatever lies beneath the
    // read-out included) past its designed box or more than two characters
    // past the widest text it has shown (a read-out keeps room for the
    // widest text it may show: two digits of ones for one).
    DialogFixture f;
    // The widest text each read-out has shown, in Readouts' order.
    QList<int> widestText(Readouts.size(), 0);
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    QWidget *window = f.dialog.get();
    const auto noteTexts = [&] {
        for (qsizetype i = 0; i < Readouts.size(); ++i) {
            QLabel *label = f.label(Readouts[i].name);
            widestText[i] = std::max(widestText[i], QFontMetrics(label->font()).horizontalAdvance(label->text()));
        }
    };
    noteTexts();
    f.clickRun();
    int repainted = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        noteTexts();
        QCoreApplication::processEvents();
        PaintedRegion painted(*window);
        f.stepButton()->click();
        QCoreApplication::processEvents();
        noteTexts();
        for (qsizetype i = 0; i < Readouts.size(); ++i) {
            const Readout &readout = Readouts[i];
            QLabel *label = f.label(readout.name);
            const QPoint corner = label->mapTo(window, QPoint(0, 0));
            const int end = f.get<QWidget>(readout.next)->mapTo(window, QPoint(0, 0)).x();
            const QRegion line = painted.region & QRect(corner.x(), corner.y(), end - corner.x(), label->height());
            if (line.isEmpty())
                continue;
            ++repainted;
            const int allowed = std::max(readout.designed.width(),
                                         widestText[i] + 2 * QFontMetrics(label->font()).averageCharWidth());
            QVERIFY2(line.boundingRect().right() < corner.x() + allowed,
                     qPrintable(QStringLiteral("frame %1: %2 \"%3\" repainted up to %4, %5 allowed")
                                    .arg(frame)
                                    .arg(QLatin1String(readout.name), label->text())
                                    .arg(line.boundingRect().right() - corner.x())
                                    .arg(allowed)));
        }
    }
    // The frame count at every frame, the others when they change.
    QVERIFY(repainted >= 120);
}

void TestPagesDlg::demonstrationRowsFitWhenSeen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("its tab chosen") << "tab";
    QTest::newRow("in front as the window comes back") << "shown again";
    QTest::newRow("a frame while the window is hidden") << "frame";
}

void TestPagesDlg::demonstrationRowsFitWhenSeen()
{
    // The "Demonstration" page's labels are fitted to their rows only once
    // they are needed, but always before they are seen: R's read-out then
    // stands clear of its caption, which reaches it as designed.
    QFETCH(QString, how);
    DialogFixture f;
    QWidget *demonstration = f.get<QWidget>("TabSheet2");
    if (how == QLatin1String("tab")) {
        QVERIFY(f.showAndActivate());
        f.pages()->setCurrentWidget(demonstration);
    } else if (how == QLatin1String("shown again")) {
        QVERIFY(f.showAndActivate());
        f.dialog->hide();
        f.pages()->setCurrentWidget(demonstration);
        QVERIFY(f.showAndActivate());
        QCOMPARE(f.pages()->currentWidget(), demonstration);
    } else {
        f.pauseEdit()->setText(QStringLiteral("0"));
        f.clickRun();
        f.stepButton()->click();
        QCOMPARE(f.label("Label12")->text(), QStringLiteral("1"));
    }
    constexpr int DesignedX = 72;
    QLabel *caption = f.label("Label13");
    QLabel *readout = f.label("Label14");
    QVERIFY2(readout->x() > DesignedX, qPrintable(QString::number(readout->x())));
    QVERIFY(caption->height() >= caption->sizeHint().height());
    QVERIFY(readout->width() >= readout->sizeHint().width());
    QLabel *ones = f.label("Label16");
    QVERIFY(ones->width() >= ones->sizeHint().width());
    QVERIFY(ones->height() >= ones->sizeHint().height());
}

void TestPagesDlg::windowShowsEveryFrame()
{
    // After every frame, what the window shows of the paint box is the
    // canvas as drawn: each change reaches the screen, at any device pixel
    // ratio (run at 1.25, 1.5 and 2 too, on a real X window). At a
    // fractional ratio the box's first device pixels lie where its logical
    // corner falls, rounded; its last row and column, which it covers only
    // in part, are left out.
    DialogFixture f;
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    f.clickRun();
    SchemePaintBox *box = f.paintBox();
    QWindow *window = f.dialog->windowHandle();
    const qreal ratio = window->devicePixelRatio();
    const QPointF corner = QPointF(box->mapTo(f.dialog.get(), QPoint(0, 0))) * ratio;
    const QSize covered(static_cast<int>(std::floor(box->width() * ratio)),
                        static_cast<int>(std::floor(box->height() * ratio)));
    const QRect inWindow(QPoint(qRound(corner.x()), qRound(corner.y())), covered);
    for (int frame = 1; frame <= 150; ++frame) {
        f.stepButton()->click();
        QCoreApplication::processEvents();
        const QImage canvas = box->image().convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), covered));
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(
            QImage::Format_RGB32).copy(inWindow);
        QVERIFY2(shown == canvas, qPrintable(QStringLiteral("frame %1 at ratio %2").arg(frame).arg(ratio)));
        // Rendered into an image as well (QWidget::grab), not into the window.
        const QImage grabbed = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(grabbed.copy(QRect(QPoint(0, 0), covered)) == canvas,
                 qPrintable(QStringLiteral("grabbed at frame %1").arg(frame)));
    }
}

void TestPagesDlg::tabOrder()
{
    DialogFixture f;
    const QStringList expected{"ScrollBar3", "ScrollBar4", "ScrollBar5", "Edit4",  "ScrollBar1",
                               "ScrollBar2", "TrackBar1",  "TrackBar2",  "OKBtn", "Button1"};
    QStringList order;
    QWidget *widget = f.get<QWidget>("ScrollBar3");
    for (int guard = 0; guard < 100 && order.size() < expected.size(); ++guard) {
        if (expected.contains(widget->objectName()) && !order.contains(widget->objectName()))
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    }
    QCOMPARE(order, expected);
    for (const QString &name : expected)
        QVERIFY2(f.get<QWidget>(qPrintable(name))->focusPolicy() & Qt::TabFocus, qPrintable(name));
}

void TestPagesDlg::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bold");
    QTest::newRow("dialog") << "PagesDlg" << false;
    QTest::newRow("plain label") << "Label1" << false;
    QTest::newRow("value label") << "Label17" << true;
    QTest::newRow("R read-out") << "Label14" << true;
    QTest::newRow("ones read-out") << "Label16" << true;
    QTest::newRow("frame count") << "Label12" << true;
    QTest::newRow("Run button") << "OKBtn" << true;
    QTest::newRow("edit field") << "Edit4" << false;
}

void TestPagesDlg::fonts()
{
    // The designed face first, bold where the form says so, in black.
    QFETCH(QString, name);
    QFETCH(bool, bold);
    DialogFixture f;
    QWidget *widget = name == QLatin1String("PagesDlg") ? f.dialog.get() : f.get<QWidget>(qPrintable(name));
    const QFont font = widget->font();
    QCOMPARE(font.families().value(0), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.bold(), bold);
    if (bold)
        QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(Qt::black));
}

void TestPagesDlg::otherWindowsKeepApplicationFont()
{
    // The form is made in the dialog's font; the application's font is the
    // same before and after, and a window of its own (a message box, the
    // handbook) shows it.
    const QFont before = QGuiApplication::font();
    QVERIFY(before.families().value(0) != QStringLiteral("MS Sans Serif"));
    DialogFixture f;
    QCOMPARE(QGuiApplication::font(), before);
    QWidget other;
    QCOMPARE(other.font(), before);
    QCOMPARE(f.pauseEdit()->font().families().value(0), QStringLiteral("MS Sans Serif"));
}

void TestPagesDlg::sliderTexts_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::newRow("n") << "ScrollBar3" << 11 << "Label17" << "11";
    QTest::newRow("n minimum") << "ScrollBar3" << 2 << "Label17" << "2";
    QTest::newRow("M") << "ScrollBar4" << 20 << "Label18" << "20";
    QTest::newRow("L") << "ScrollBar5" << 1 << "Label19" << "1";
    QTest::newRow("R_max") << "ScrollBar1" << 80 << "Label6" << "0,8";
    QTest::newRow("R_min") << "ScrollBar2" << 5 << "Label7" << "0,05";
    QTest::newRow("probability 1") << "TrackBar1" << 100 << "Label9" << "1";
    QTest::newRow("probability 1, lowest") << "TrackBar1" << 0 << "Label9" << "0,01";
    QTest::newRow("probability S=1 at 0") << "TrackBar2" << 0 << "Label21" << "0";
    QTest::newRow("probability S=1") << "TrackBar2" << 35 << "Label21" << "0,35";
}

void TestPagesDlg::sliderTexts()
{
    QFETCH(QString, slider);
    QFETCH(int, value);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    DialogFixture f;
    f.get<QAbstractSlider>(qPrintable(slider))->setValue(value);
    QCOMPARE(f.label(qPrintable(label))->text(), expected);
}

void TestPagesDlg::rangeCoupling_data()
{
    QTest::addColumn<QString>("moved");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("rMax");
    QTest::addColumn<int>("rMin");
    QTest::addColumn<QString>("rMaxText");
    QTest::addColumn<QString>("rMinText");
    QTest::newRow("R_min up step by step") << "ScrollBar2" << "step+" << 76 << 76 << "0,76" << "0,76";
    QTest::newRow("R_min jumps to 90") << "ScrollBar2" << "90" << 90 << 90 << "0,9" << "0,9";
    QTest::newRow("R_max down step by step") << "ScrollBar1" << "step-" << 69 << 69 << "0,69" << "0,69";
    QTest::newRow("R_max jumps to 50") << "ScrollBar1" << "50" << 50 << 50 << "0,5" << "0,5";
    QTest::newRow("R_min up with the Right key") << "ScrollBar2" << "right" << 76 << 76 << "0,76" << "0,76";
    QTest::newRow("R_max down with the Left key") << "ScrollBar1" << "left" << 69 << 69 << "0,69" << "0,69";
    QTest::newRow("End key on R_min") << "ScrollBar2" << "end" << 100 << 100 << "1" << "1";
    QTest::newRow("Home key on R_max") << "ScrollBar1" << "home" << 1 << 1 << "0,01" << "0,01";
    QTest::newRow("R_max up, no coupling") << "ScrollBar1" << "95" << 95 << 70 << "0,95" << "0,70";
}

void TestPagesDlg::rangeCoupling()
{
    QFETCH(QString, moved);
    QFETCH(QString, how);
    QFETCH(int, rMax);
    QFETCH(int, rMin);
    QFETCH(QString, rMaxText);
    QFETCH(QString, rMinText);
    DialogFixture f;
    QScrollBar *bar = f.scrollBar(qPrintable(moved));
    if (how == QLatin1String("step+") || how == QLatin1String("step-")) {
        const auto action = how == QLatin1String("step+") ? QAbstractSlider::SliderSingleStepAdd
                                                           : QAbstractSlider::SliderSingleStepSub;
        for (int i = 0; i < 60; ++i)
            bar->triggerAction(action); // keeps pushing after the bars meet
    } else if (how == QLatin1String("right") || how == QLatin1String("left")) {
        bar->setFocus();
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(bar, how == QLatin1String("right") ? Qt::Key_Right : Qt::Key_Left);
    } else if (how == QLatin1String("end") || how == QLatin1String("home")) {
        bar->setFocus();
        QTest::keyClick(bar, how == QLatin1String("end") ? Qt::Key_End : Qt::Key_Home);
    } else {
        bar->setValue(how.toInt());
    }
    QCOMPARE(f.scrollBar("ScrollBar1")->value(), rMax);
    QCOMPARE(f.scrollBar("ScrollBar2")->value(), rMin);
    QCOMPARE(f.label("Label6")->text(), rMaxText);
    QCOMPARE(f.label("Label7")->text(), rMinText);
}

void TestPagesDlg::couplingKeepsOrder()
{
    DialogFixture f;
    QScrollBar *rMax = f.scrollBar("ScrollBar1");
    QScrollBar *rMin = f.scrollBar("ScrollBar2");
    rMin->setValue(80); // pushes R_max to 80; from now on each bounds the other
    QCOMPARE(rMax->value(), 80);
    rMax->setValue(10);
    QCOMPARE(rMax->value(), 80);
    rMax->setValue(99);
    rMin->setValue(100);
    QCOMPARE(rMin->value(), 99);
    QVERIFY(rMin->value() <= rMax->value());
    QCOMPARE(f.label("Label6")->text(), QStringLiteral("0,99"));
    QCOMPARE(f.label("Label7")->text(), QStringLiteral("0,99"));
}

void TestPagesDlg::escapeDoesNothing()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.pauseEdit()->setFocus();
    QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
    QTest::keyClick(f.pauseEdit(), Qt::Key_Escape);
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.dialog->result(), 0);
}

void TestPagesDlg::designedTextsFollowLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    DialogFixture f;
    QCOMPARE(f.label("Label6")->text(), QStringLiteral("0.75"));
    QCOMPARE(f.label("Label7")->text(), QStringLiteral("0.70"));
    QCOMPARE(f.label("Label9")->text(), QStringLiteral("0.5"));
    QCOMPARE(f.label("Label21")->text(), QStringLiteral("0.2"));
    QCOMPARE(f.label("Label14")->text(), QStringLiteral(" 0.75"));
    f.scrollBar("ScrollBar1")->setValue(76);
    QCOMPARE(f.label("Label6")->text(), QStringLiteral("0.76"));
}

void TestPagesDlg::pointLocaleRunReadsDesignedValues()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.clickRun();
    QVERIFY(!f.dialog->dataMismatchBox());
    const SimulationParameters &p = f.simulation().Parameters;
    QCOMPARE(p.InputCount, 5);
    QCOMPARE(p.RMin, 0.70f);
    QCOMPARE(p.RMax, 0.75f);
    QCOMPARE(p.ProbOne, 0.5f);
    QCOMPARE(p.ProbSw, 0.2f);
    QCOMPARE(p.PauseMs, 200);
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
}

void TestPagesDlg::mTipCountsFiringsAsTheModelDoes()
{
    // The tip says that the unit is trained once it has fired more than M
    // times, from the (M + 1)-th firing on: so does the model.
    DialogFixture f;
    const QString tip = f.scrollBar("ScrollBar4")->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("once it has fired more than M times")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("with M = 5, from its sixth firing on")), qPrintable(tip));
    SimpleNeuron neuron(5, 5, 5, 0.70f, 0.75f);
    OneBasedIntArray ones(5);
    for (int32_t i = 1; i <= 5; ++i)
        ones[i] = 1;
    for (int firing = 1; firing <= 6; ++firing) {
        neuron.Step(ones, false);
        QCOMPARE(neuron.Trained, firing == 6);
    }
}

void TestPagesDlg::accessibleNamesAndTips()
{
    DialogFixture f;
    f.dialog->show();
    for (QWidget *widget : f.dialog->findChildren<QWidget *>()) {
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
    }
    for (const char *name : {"ScrollBar1", "ScrollBar2", "ScrollBar3", "ScrollBar4", "ScrollBar5", "TrackBar1",
                             "TrackBar2", "Edit4"}) {
        const QString tip = f.get<QWidget>(name)->toolTip();
        QVERIFY2(tip.length() > 30, name);
        QVERIFY2(tip.contains(QRegularExpression(QStringLiteral("\\d"))), name); // states its range
    }
}

void TestPagesDlg::keyboardAlone()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    // Tab reaches every control in turn; keys then move them.
    auto tabTo = [&](QWidget *target) {
        for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.dialog.get(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    QVERIFY(tabTo(f.scrollBar("ScrollBar3")));
    QTest::keyClick(f.scrollBar("ScrollBar3"), Qt::Key_Right);
    QCOMPARE(f.label("Label17")->text(), QStringLiteral("6"));
    QVERIFY(tabTo(f.pauseEdit()));
    f.pauseEdit()->selectAll();
    QTest::keyClicks(f.pauseEdit(), QStringLiteral("0"));
    QVERIFY(tabTo(f.trackBar("TrackBar1")));
    QTest::keyClick(f.trackBar("TrackBar1"), Qt::Key_End);
    QCOMPARE(f.label("Label9")->text(), QStringLiteral("1"));
    QVERIFY(tabTo(f.runButton()));
    QTest::keyClick(f.runButton(), Qt::Key_Space);
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.simulation().Parameters.InputCount, 6);
    QVERIFY(tabTo(f.stepButton()));
    QTest::keyClick(f.stepButton(), Qt::Key_Space);
    QCOMPARE(f.simulation().State.Frames, 1);
    QTest::keyClick(f.stepButton(), Qt::Key_Return);
    QCOMPARE(f.simulation().State.Frames, 2);
    // Ctrl+Tab switches pages: from "Demonstration" to "History", to
    // "Experiment", then round to "Data-in".
    QTest::keyClick(f.pages(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(f.pages()->currentIndex(), 2);
    QTest::keyClick(f.pages(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(f.pages()->currentIndex(), 3);
    QTest::keyClick(f.pages(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(f.pages()->currentIndex(), 0);
}

void TestPagesDlg::schemeDescriptionFollowsFrames()
{
    DialogFixture f;
    f.trackBar("TrackBar1")->setValue(100);
    f.trackBar("TrackBar2")->setValue(0);
    f.dialog->show();
    f.clickRun();
    QCOMPARE(f.schemeDescription(),
             QStringLiteral("Inputs: none yet. R = not used yet. N = 0, Z = 0. b = 0, c = 0, Ob = 0, Sw = 0, Swf = 0."));
    for (int i = 0; i < 7; ++i)
        f.dialog->Timer1Timer();
    QCOMPARE(f.schemeDescription(),
             QStringLiteral("Inputs: 1 1 1 1 1. R = 0,7423. N = 7, Z = 2. b = 1, c = 1, Ob = 1, Sw = 0, Swf = 0."));
}

QTEST_MAIN(TestPagesDlg)
#include "tst_pagesdlg.moc"

#include "dialog/TPagesDlg.h"
#include "scheme/SchemePaintBox.h"
#include "simulation/SimulationParameters.h"
