// Help inside the program: the handbook and its links, F1, What's This on
// every control and every part of the scheme and the chart, the scheme's
// tips and the sheet of keys.
#include "DialogFixture.h"
#include "FixedClock.h"
#include "TestSupport.h"

#include "help/ChartElements.h"
#include "help/ControlHelp.h"
#include "help/Handbook.h"
#include "help/HandbookWindow.h"
#include "help/HelpController.h"
#include "help/KeyTable.h"
#include "help/SchemeElements.h"
#include "help/ShortcutSheet.h"
#include "history/FrameExplanation.h"
#include "history/RunHistory.h"
#include "historypage/HistoryChart.h"
#include "historypage/HistoryPage.h"
#include "neuron/SimpleNeuron.h"
#include "numbertext/NumberFormat.h"
#include "scheme/Scheme.h"
#include "simulation/Simulation.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLatin1String>
#include <QList>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QScrollBar>
#include <QShortcut>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolTip>
#include <QUrl>
#include <QWhatsThis>

#include <cmath>

namespace {

// Every anchor name and every link of a document.
struct Anchors {
    QStringList names;
    QStringList links;
};

Anchors AnchorsOf(const QTextDocument &document)
{
    Anchors anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            anchors.names << format.anchorNames();
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                anchors.links << format.anchorHref();
        }
    }
    return anchors;
}

// The top of the block that holds the anchor `name`, or -1.
qreal AnchorTop(QTextDocument &document, const QString &name)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return document.documentLayout()->blockBoundingRect(block).top();
    return -1;
}

HandbookValues Values()
{
    return {designedParameters(), QLocale().decimalPoint(), QStringLiteral("Velmora_1"), QStringLiteral("1.0.0")};
}

// A number as the handbook writes it, read back.
double Read(QString text)
{
    return text.replace(QLocale().decimalPoint(), QStringLiteral(".")).toDouble();
}

void ShowHistory(DialogFixture &f)
{
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet3"));
    QCoreApplication::processEvents();
}

void StepRun(DialogFixture &f, int steps)
{
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    for (int i = 0; i < steps; ++i)
        f.stepButton()->click();
}

// Whether a help event sent to `widget` at `point` is taken.
bool Accepted(QWidget *widget, QEvent::Type type, QPoint point)
{
    QHelpEvent event(type, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// The geometry the scheme's parts are measured with, as the window does.
SchemeGeometry Geometry(DialogFixture &f)
{
    const QFontMetrics metrics(f.paintBox()->font());
    return {f.dialog->scheme().Layout(), f.dialog->scheme().InputY(),
            [metrics](const QString &text) { return metrics.size(0, text); }};
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void handbookLinksResolve();
    void everyTopicHasItsSection();
    void formulaAndTableMatchTheModel();
    void claimsHoldInTheModel();
    void csvExampleIsTheProgramsOwn();
    void everyControlExplainsItself();
    void f1OpensEachControlsSection();
    void schemePartsExplainThemselves_data();
    void schemePartsExplainThemselves();
    void schemeTipOnHover();
    void chartPartsExplainThemselves();
    void whatsThisMode();
    void sheetListsEveryShortcut();
};

void TestHelp::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
}

void TestHelp::handbookLinksResolve()
{
    QTextDocument document;
    document.setHtml(HandbookHtml(Values()));
    const Anchors anchors = AnchorsOf(document);
    QVERIFY(anchors.links.size() > 10);
    for (const QString &link : anchors.links) {
        QVERIFY2(link.startsWith(u'#'), qPrintable(link)); // nothing leads out of the handbook
        QVERIFY2(anchors.names.contains(link.mid(1)), qPrintable(link));
        QCOMPARE(anchors.names.count(link.mid(1)), 1);
    }
    for (const QString &section : HandbookSectionAnchors())
        QVERIFY2(anchors.names.contains(section), qPrintable(section));
    // Where the experiments' section goes.
    QVERIFY(anchors.names.contains(QStringLiteral("experiment")));

    // A click on a link in the window scrolls to its section.
    HandbookWindow window([] { return HandbookHtml(Values()); }, {});
    window.showSection(QStringLiteral("contents"));
    QCOMPARE(window.browser()->verticalScrollBar()->value(), 0);
    emit window.browser()->anchorClicked(QUrl(QStringLiteral("#csv")));
    QCOMPARE(window.currentAnchor(), QStringLiteral("csv"));
    QVERIFY(window.browser()->verticalScrollBar()->value() > 0);
}

void TestHelp::everyTopicHasItsSection()
{
    // Every control's topic and every part of the scheme leads to a section.
    QTextDocument document;
    document.setHtml(HandbookHtml(Values()));
    const QStringList names = AnchorsOf(document).names;
    DialogFixture f;
    f.dialog->show();
    ShowHistory(f);
    for (QWidget *widget : f.dialog->findChildren<QWidget *>()) {
        const QString anchor = TopicOf(widget).Anchor;
        QVERIFY2(names.contains(anchor), qPrintable(widget->objectName() + u' ' + anchor));
    }
    for (const SchemePart &part : SchemeParts(3))
        QVERIFY2(names.contains(SchemePartAnchor(part)), qPrintable(SchemePartAnchor(part)));
}

void TestHelp::formulaAndTableMatchTheModel()
{
    QTextDocument document;
    document.setHtml(HandbookHtml(Values()));
    const QString text = document.toPlainText();
    QVERIFY(text.contains(QStringLiteral("R = R_min + (1 − R_min) · (1 − qM/N)")));
    QVERIFY(text.contains(QStringLiteral("q = 1 − (R_max − R_min) / (1 − R_min)")));
    QVERIFY(text.contains(QStringLiteral("trained once N > M")));

    // q for the start values, as the text gives it.
    const SimulationParameters p = designedParameters();
    const double q = 1.0 - (double(p.RMax) - p.RMin) / (1.0 - p.RMin);
    const QString sep = QLocale().decimalPoint();
    QVERIFY(text.contains(QStringLiteral("q = ") + FormatGeneral(q, 4, sep) + u' '));

    // The table: a header row of counts and a row of thresholds.
    QTextCursor cursor(&document);
    QTextTable *table = nullptr;
    for (QTextBlock block = document.begin(); block.isValid() && !table; block = block.next()) {
        cursor.setPosition(block.position());
        table = cursor.currentTable();
    }
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    const SimpleNeuron neuron(p.InputCount, p.M, p.L, p.RMin, p.RMax);
    int checked = 0;
    for (int column = 1; column < table->columns(); ++column) {
        auto cellText = [table](int row, int column) {
            const QTextTableCell cell = table->cellAt(row, column);
            QTextCursor c = cell.firstCursorPosition();
            c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return c.selectedText().trimmed();
        };
        const int n = cellText(0, column).toInt();
        const QString shown = cellText(1, column);
        const float r = neuron.ThresholdFor(n);
        QVERIFY2(std::fabs(Read(shown) - r) < 5e-5, qPrintable(shown));
        QCOMPARE(shown == QStringLiteral("1"), r == 1.0f);
        ++checked;
    }
    QVERIFY(checked >= p.M + 2);
    QVERIFY(text.contains(QStringLiteral("0%1%2").arg(sep, QStringLiteral("7786"))));
}

void TestHelp::claimsHoldInTheModel()
{
    // "With n = 5, R_max from 0.80 to 0.95 trains alike": the same seed
    // becomes trained at the same frame.
    auto framesToTrain = [](float rMax) {
        FixedClock clock(12345678);
        Simulation simulation(clock);
        simulation.Parameters = designedParameters();
        simulation.Parameters.RMax = rMax;
        simulation.NewNeuron();
        int frames = 0;
        while (!simulation.State.Neuron->Trained && frames < 100000) {
            simulation.NextFrame();
            ++frames;
        }
        return frames;
    };
    const int at80 = framesToTrain(0.80f);
    for (float rMax : {0.85f, 0.90f, 0.95f})
        QCOMPARE(framesToTrain(rMax), at80);
    QVERIFY(framesToTrain(0.75f) < at80);

    // "0.8 may not reach R = 0.80000001": four of five inputs at N = M.
    SimpleNeuron neuron(5, 5, 5, 0.70f, 0.80f);
    QVERIFY(4.0L / 5.0L < static_cast<long double>(neuron.ThresholdFor(5)));
    QTextDocument document;
    document.setHtml(HandbookHtml(Values()));
    const QString sep = QLocale().decimalPoint();
    QVERIFY(document.toPlainText().contains(QStringLiteral("0") + sep + QStringLiteral("800000012")));
    QVERIFY(document.toPlainText().contains(QStringLiteral("do not fire")));
}

void TestHelp::csvExampleIsTheProgramsOwn()
{
    // The CSV section shows lines the program writes.
    QTextDocument document;
    document.setHtml(HandbookHtml(Values()));
    const QString text = document.toPlainText();
    QVERIFY(text.contains(QStringLiteral("Velmora_1")));
    QVERIFY(text.contains(QStringLiteral("45296789")));
}

void TestHelp::everyControlExplainsItself()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 3);
    ShowHistory(f);
    HelpController *help = f.dialog->help();
    QVERIFY(help);
    int explained = 0;
    for (QWidget *widget : f.dialog->findChildren<QWidget *>()) {
        // Menus and other windows of their own answer for themselves.
        if (widget->window() != f.dialog.get())
            continue;
        const QPoint centre = widget->rect().center();
        QVERIFY2(Accepted(widget, QEvent::QueryWhatsThis, centre),
                 qPrintable(widget->objectName() + u' ' + QLatin1String(widget->metaObject()->className()) + u' '
                            + widget->window()->objectName()));
        const QString text = help->whatsThisAt(widget, centre);
        // Two sentences at least, the last ending in a full stop.
        QVERIFY2(text.count(QStringLiteral(". ")) >= 1 && text.endsWith(u'.'),
                 qPrintable(widget->objectName() + QStringLiteral(": ") + text));
        if (!widget->objectName().startsWith(QLatin1String("qt_")) && !widget->objectName().isEmpty())
            ++explained;
    }
    QVERIFY(explained > 40);

    // With its value now: M and R_max as they are set.
    f.scrollBar("ScrollBar4")->setValue(7);
    QVERIFY(help->whatsThisAt(f.scrollBar("ScrollBar4"), {}).contains(QStringLiteral("M = 7")));
    f.scrollBar("ScrollBar1")->setValue(90);
    QVERIFY(help->whatsThisAt(f.scrollBar("ScrollBar1"), {})
                .contains(QStringLiteral("R_max = 0") + QLocale().decimalPoint() + QStringLiteral("9")));
    QVERIFY(help->whatsThisAt(f.get<QWidget>("Label12"), {}).contains(QStringLiteral("3 frames")));
}

void TestHelp::f1OpensEachControlsSection()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 2);
    HelpController *help = f.dialog->help();
    int tried = 0;
    for (int page = 0; page < f.pages()->count(); ++page) {
        f.pages()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QWidget *widget : f.dialog->findChildren<QWidget *>()) {
            if (widget->window() != f.dialog.get() || !widget->isVisible() || !widget->isEnabled()
                || !(widget->focusPolicy() & Qt::TabFocus))
                continue;
            f.dialog->activateWindow();
            widget->setFocus(Qt::OtherFocusReason);
            if (QApplication::focusWidget() != widget)
                continue;
            QTest::keyClick(widget, Qt::Key_F1);
            HandbookWindow *handbook = help->handbook();
            QVERIFY(handbook);
            QVERIFY(handbook->isVisible());
            const QString anchor = TopicOf(widget).Anchor;
            QVERIFY2(handbook->currentAnchor() == anchor,
                     qPrintable(widget->objectName() + u' ' + handbook->currentAnchor()));
            // Scrolled to the section's heading.
            QTextDocument &document = *handbook->browser()->document();
            const qreal top = AnchorTop(document, anchor);
            QVERIFY2(top >= 0, qPrintable(anchor));
            const QScrollBar *bar = handbook->browser()->verticalScrollBar();
            QVERIFY2(std::fabs(bar->value() - std::min<qreal>(top, bar->maximum())) <= 2,
                     qPrintable(QStringLiteral("%1: %2 for %3").arg(anchor).arg(bar->value()).arg(top)));
            ++tried;
        }
    }
    QVERIFY(tried >= 15);
}

void TestHelp::schemePartsExplainThemselves_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("m");
    QTest::newRow("2 inputs, M = 1") << 2 << 1;
    QTest::newRow("5 inputs, M = 5") << 5 << 5;
    QTest::newRow("11 inputs, M = 20") << 11 << 20;
}

void TestHelp::schemePartsExplainThemselves()
{
    QFETCH(int, inputs);
    QFETCH(int, m);
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.scrollBar("ScrollBar3")->setValue(inputs);
    f.scrollBar("ScrollBar4")->setValue(m);
    f.trackBar("TrackBar1")->setValue(100);
    StepRun(f, 4);
    HelpController *help = f.dialog->help();
    const SchemeGeometry geometry = Geometry(f);
    const SimState &state = f.simulation().State;
    const QRect box = f.paintBox()->rect();
    const QString sep = QLocale().decimalPoint();
    const QList<SchemePart> parts = SchemeParts(inputs);
    QVERIFY(parts.contains(SchemePart{SchemeElement::Input, inputs}));
    for (const SchemePart &part : parts) {
        const QList<QRect> areas = SchemePartAreas(geometry, part);
        QVERIFY(!areas.isEmpty());
        // Found at one of its places at least, within the paint box.
        bool found = false;
        for (const QRect &area : areas) {
            QVERIFY(box.intersects(area));
            found = found || SchemePartAt(geometry, area.center()) == part;
        }
        QVERIFY2(found, qPrintable(SchemePartTip(part, {state, f.simulation().Parameters, sep})));
        const QPoint at = areas.first().center();
        QVERIFY(Accepted(f.paintBox(), QEvent::QueryWhatsThis, at));
        const QString text = help->whatsThisAt(f.paintBox(), at);
        QVERIFY2(text.count(QStringLiteral(". ")) >= 1, qPrintable(text));
    }
    // Their values now.
    const SimpleNeuron &neuron = *state.Neuron;
    auto tip = [&](SchemeElement element, int input = 0) {
        return SchemePartTip({element, input}, {state, f.simulation().Parameters, sep});
    };
    QCOMPARE(tip(SchemeElement::RBox),
             QStringLiteral("R, the threshold: %1 (N = %2)").arg(ThresholdValueText(neuron.R, sep)).arg(neuron.N));
    QVERIFY(tip(SchemeElement::N).contains(QStringLiteral("%1 (trained once N > M = %2)").arg(neuron.N).arg(m)));
    QVERIFY(tip(SchemeElement::Z).contains(QString::number(neuron.Z)));
    QCOMPARE(tip(SchemeElement::Input, inputs), QStringLiteral("Input %1: 1").arg(inputs));
    QCOMPARE(tip(SchemeElement::Ob), QStringLiteral("Ob, the latched output: %1").arg(state.Ob));
}

void TestHelp::schemeTipOnHover()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 1);
    const SchemeGeometry geometry = Geometry(f);
    const QPoint rBox = SchemePartAreas(geometry, {SchemeElement::RBox, 0}).first().center();
    QHelpEvent hover(QEvent::ToolTip, rBox, f.paintBox()->mapToGlobal(rBox));
    QApplication::sendEvent(f.paintBox(), &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().startsWith(QStringLiteral("R, the threshold: ")), qPrintable(QToolTip::text()));
    QToolTip::hideText();
}

void TestHelp::chartPartsExplainThemselves()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 6);
    ShowHistory(f);
    HistoryChart *chart = f.dialog->historyPage()->chart();
    HelpController *help = f.dialog->help();
    const RunHistory &history = f.dialog->history();
    const QString sep = QLocale().decimalPoint();
    // The first frame's column in each panel.
    const int x = chart->plotArea().left() + 1;
    const FrameRecord &first = history.Frames().At(0);
    const QString threshold = help->whatsThisAt(chart, {x, chart->thresholdArea().center().y()});
    QVERIFY2(threshold.contains(QStringLiteral("At frame 1: R = %1").arg(ThresholdValueText(first.R, sep))),
             qPrintable(threshold));
    QVERIFY(help->whatsThisAt(chart, {x, chart->countArea().center().y()})
                .contains(QStringLiteral("At frame 1: N = %1, Z = %2.").arg(first.N).arg(first.Z)));
    QVERIFY(help->whatsThisAt(chart, {x, chart->swRow().center().y()}).contains(QStringLiteral("Sw row")));
    QVERIFY(help->whatsThisAt(chart, {x, chart->obRow().center().y()}).contains(QStringLiteral("Ob row")));
    QVERIFY(help->whatsThisAt(chart, {x, 1}).contains(QStringLiteral("legend")));
    QVERIFY(help->whatsThisAt(chart, {x, chart->obRow().bottom() + 3}).contains(QStringLiteral("from 1 to 6")));
}

void TestHelp::whatsThisMode()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.runButton()->setFocus();
    QTest::keyClick(f.runButton(), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(QWhatsThis::inWhatsThisMode());
    // Again: the focused control's text, and the mode ends.
    QTest::keyClick(f.runButton(), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QWhatsThis::hideText();
}

void TestHelp::sheetListsEveryShortcut()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    HelpController *help = f.dialog->help();
    help->openHandbook(QStringLiteral("contents"));
    QList<QShortcut *> shortcuts = f.dialog->findChildren<QShortcut *>();
    QVERIFY(shortcuts.size() >= 8);
    auto listed = [](const QKeySequence &key) {
        for (const KeyRow &row : ProgramKeys())
            if (row.Shortcuts.contains(key))
                return true;
        return false;
    };
    for (QShortcut *shortcut : shortcuts)
        QVERIFY2(listed(shortcut->key()), qPrintable(shortcut->key().toString()));
    // And the keys of the window's actions.
    for (QAction *action : f.dialog->findChildren<QAction *>())
        for (const QKeySequence &key : action->shortcuts())
            QVERIFY2(listed(key), qPrintable(action->text() + u' ' + key.toString()));

    // Ctrl+? shows the sheet, which lists every row.
    f.dialog->activateWindow();
    QTest::keyClick(f.dialog.get(), Qt::Key_Question, Qt::ControlModifier);
    ShortcutSheet *sheet = help->shortcutSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    const QString text = sheet->browser()->toPlainText();
    for (const KeyRow &row : ProgramKeys()) {
        QVERIFY2(text.contains(KeysText(row)), qPrintable(KeysText(row)));
        QVERIFY(text.contains(row.Action));
    }
    // And the handbook lists them too.
    const QString handbook = help->handbook()->browser()->toPlainText();
    for (const KeyRow &row : ProgramKeys())
        QVERIFY2(handbook.contains(row.Action), qPrintable(row.Action));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
