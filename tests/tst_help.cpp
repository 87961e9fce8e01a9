// Help inside the program: the handbook and its links, F1, What's This on
// every control and every part of the scheme and the chart, the scheme's
// tips and the sheet of keys.
#include "DialogFixture.h"
#include "FixedClock.h"
#include "TestSupport.h"

#include "experimentpage/ExperimentChart.h"
#include "experimentpage/ExperimentPage.h"
#include "help/ChartElements.h"
#include "help/ExperimentChartElements.h"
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

#include <QAbstractSpinBox>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTreeWidgetItem>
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
#include <QTabWidget>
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
#include <optional>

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


ExperimentPage *ShowExperiment(DialogFixture &f)
{
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet4"));
    QCoreApplication::processEvents();
    return f.dialog->experimentPage();
}

// A small sweep of the probability of a 1 run to its end on one worker,
// with the chart in front.
bool RunSmallExperiment(ExperimentPage &page, ExperimentMeasure measure = ExperimentMeasure::FramesUntilTrained)
{
    ExperimentDefinition definition;
    definition.Swept = SweptParameter::ProbOne;
    definition.From = 50;
    definition.To = 100;
    definition.Step = 25;
    definition.RunsPerValue = 40;
    definition.Measure = measure;
    definition.Cap = 200;
    definition.CountFrames = 100;
    definition.Seed = 2024;
    page.setDefinition(definition);
    QSignalSpy finished(&page, &ExperimentPage::finished);
    if (!page.start(1) || !finished.wait(60000))
        return false;
    if (page.findChild<QPushButton *>(QStringLiteral("ExperimentViewBtn"))->text() == QStringLiteral("Chart"))
        page.findChild<QPushButton *>(QStringLiteral("ExperimentViewBtn"))->click();
    QCoreApplication::processEvents();
    return true;
}

// What a control shows of its value: a choice's text, a box's or a field's
// text, a label's or a button's caption.
QString ShownText(const QWidget *widget)
{
    if (const auto *choice = qobject_cast<const QComboBox *>(widget))
        return choice->currentText();
    if (const auto *box = qobject_cast<const QAbstractSpinBox *>(widget))
        return box->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return {};
}

// The Experiment page's controls, each with a text of its own.
const QStringList &ExperimentControls()
{
    static const QStringList names{
        QStringLiteral("ExperimentSwept"),      QStringLiteral("ExperimentFrom"),
        QStringLiteral("ExperimentTo"),         QStringLiteral("ExperimentStep"),
        QStringLiteral("ExperimentRuns"),       QStringLiteral("ExperimentMeasure"),
        QStringLiteral("ExperimentCap"),        QStringLiteral("ExperimentF"),
        QStringLiteral("ExperimentSeed"),       QStringLiteral("ExperimentDrawSeed"),
        QStringLiteral("ExperimentStartBtn"),   QStringLiteral("ExperimentCancelBtn"),
        QStringLiteral("ExperimentProgress"),   QStringLiteral("ExperimentViewBtn"),
        QStringLiteral("ExperimentSaveBtn"),    QStringLiteral("ExperimentSavePictureBtn"),
        QStringLiteral("ExperimentChart"),      QStringLiteral("ExperimentReading"),
        QStringLiteral("ExperimentRunsPanel"),  QStringLiteral("ExperimentRunList"),
        QStringLiteral("ExperimentReplayBtn"),  QStringLiteral("ExperimentRunsCloseBtn"),
    };
    return names;
}

// A figure as the chart's help writes it.
QString Figure(double value)
{
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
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
    void experimentControlsExplainThemselves_data();
    void experimentControlsExplainThemselves();
    void experimentControlsHaveTextsOfTheirOwn();
    void experimentChartPartsExplainThemselves();
    void experimentChartNeverAndTheCap();
    void whatsThisMode();
    void sheetListsEveryShortcut();
    void pageKeysNameEveryPage();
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
    // The Experiment page built, with its chart and the runs of a value.
    ExperimentPage *experiment = ShowExperiment(f);
    QVERIFY(RunSmallExperiment(*experiment));
    experiment->chart()->choose(0);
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

void TestHelp::experimentControlsExplainThemselves_data()
{
    // The control, the handbook's part it leads to, what changes (the
    // control itself, or another control given by name, set to a value, or
    // "click" it, "finish" an experiment, "running" one, "choose" a value
    // on the chart and a run), and the control whose shown text the help
    // must name afterwards (none where only the state changes).
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shown");
    auto row = [](const char *tag, const char *control, const char *section, const char *changed, const char *change,
                  const char *shown) {
        QTest::newRow(tag) << QString::fromUtf8(control) << QString::fromUtf8(section) << QString::fromUtf8(changed)
                           << QString::fromUtf8(change) << QString::fromUtf8(shown);
    };
    row("vary", "ExperimentSwept", "experiment-vary", "ExperimentSwept", "last", "ExperimentSwept");
    row("vary's label", "ExperimentSweptLabel", "experiment-vary", "ExperimentSwept", "last", "ExperimentSwept");
    row("from", "ExperimentFrom", "experiment-vary", "ExperimentFrom", "0.3", "ExperimentFrom");
    row("to", "ExperimentTo", "experiment-vary", "ExperimentTo", "0.7", "ExperimentTo");
    row("to's label", "ExperimentToLabel", "experiment-vary", "ExperimentTo", "0.7", "ExperimentTo");
    row("step", "ExperimentStep", "experiment-vary", "ExperimentStep", "0.1", "ExperimentStep");
    row("step, a range that ends before it starts", "ExperimentStep", "experiment-vary", "ExperimentTo", "0.01", "");
    row("runs per value", "ExperimentRuns", "experiment-runs", "ExperimentRuns", "7", "ExperimentRuns");
    row("measure", "ExperimentMeasure", "experiment-measure", "ExperimentMeasure", "last", "ExperimentMeasure");
    row("cap", "ExperimentCap", "experiment-measure", "ExperimentCap", "1234", "ExperimentCap");
    row("cap unused", "ExperimentCap", "experiment-measure", "ExperimentMeasure", "last", "ExperimentCap");
    row("F", "ExperimentF", "experiment-measure", "ExperimentF", "4321", "ExperimentF");
    row("seed", "ExperimentSeed", "experiment-seed", "ExperimentSeed", "987654", "ExperimentSeed");
    row("draw", "ExperimentDrawSeed", "experiment-seed", "ExperimentDrawSeed", "click", "ExperimentSeed");
    row("start", "ExperimentStartBtn", "experiment-start", "ExperimentRuns", "7", "ExperimentRuns");
    row("start while running", "ExperimentStartBtn", "experiment-start", "", "running", "");
    row("cancel", "ExperimentCancelBtn", "experiment-start", "", "running", "");
    row("progress", "ExperimentProgress", "experiment-start", "", "finish", "ExperimentProgress");
    row("chart or settings", "ExperimentViewBtn", "experiment", "ExperimentViewBtn", "click", "ExperimentViewBtn");
    row("save", "ExperimentSaveBtn", "experiment-save", "", "finish", "");
    row("save picture", "ExperimentSavePictureBtn", "experiment-save", "", "finish", "");
    row("chart", "ExperimentChart", "experiment-chart", "", "choose", "ExperimentRunsTitle");
    row("reading", "ExperimentReading", "experiment-chart", "", "finish", "ExperimentReading");
    row("runs panel", "ExperimentRunsPanel", "experiment-runs-panel", "", "choose", "ExperimentRunsTitle");
    row("runs title", "ExperimentRunsTitle", "experiment-runs-panel", "", "choose", "ExperimentRunsTitle");
    row("run list", "ExperimentRunList", "experiment-runs-panel", "", "choose", "ExperimentRunsTitle");
    row("replay", "ExperimentReplayBtn", "experiment-runs-panel", "", "choose", "ExperimentRunsTitle");
    row("close the runs", "ExperimentRunsCloseBtn", "experiment-runs-panel", "", "choose", "ExperimentRunsTitle");
}

void TestHelp::experimentControlsExplainThemselves()
{
    QFETCH(QString, control);
    QFETCH(QString, section);
    QFETCH(QString, changed);
    QFETCH(QString, change);
    QFETCH(QString, shown);
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    ExperimentPage *page = ShowExperiment(f);
    QVERIFY(page);
    HelpController *help = f.dialog->help();
    auto *widget = page->findChild<QWidget *>(control);
    QVERIFY(widget);
    // On the chart, above its plot, where no mark lies.
    const bool chart = widget == page->chart();
    auto text = [&] {
        return help->whatsThisAt(widget, chart ? QPoint(widget->width() - 2, 1) : widget->rect().center());
    };

    // The part of the experiment's section it leads to, which the handbook has.
    QCOMPARE(TopicOf(widget).Anchor, section);
    QTextDocument document;
    document.setHtml(HandbookHtml(Values()));
    QVERIFY(AnchorsOf(document).names.contains(section));

    const QString before = text();
    QWidget *target = changed.isEmpty() ? nullptr : page->findChild<QWidget *>(changed);
    QSignalSpy finished(page, &ExperimentPage::finished);
    if (change == QLatin1String("last")) {
        auto *choice = qobject_cast<QComboBox *>(target);
        QVERIFY(choice);
        choice->setCurrentIndex(choice->count() - 1);
    } else if (change == QLatin1String("click")) {
        QVERIFY(qobject_cast<QPushButton *>(target));
        qobject_cast<QPushButton *>(target)->click();
    } else if (change == QLatin1String("finish")) {
        QVERIFY(RunSmallExperiment(*page, ExperimentMeasure::Firings));
    } else if (change == QLatin1String("running")) {
        // Long enough to be under way while it is asked about.
        page->findChild<QSpinBox *>(QStringLiteral("ExperimentRuns"))->setValue(1000);
        QVERIFY(page->start(1));
    } else if (change == QLatin1String("choose")) {
        QVERIFY(RunSmallExperiment(*page));
        page->chart()->choose(1);
        QTreeWidget *runs = page->runList();
        QVERIFY(runs->topLevelItemCount() > 3);
        runs->setCurrentItem(runs->topLevelItem(2));
    } else if (auto *spin = qobject_cast<QSpinBox *>(target)) {
        spin->setValue(change.toInt());
    } else if (auto *real = qobject_cast<QDoubleSpinBox *>(target)) {
        real->setValue(change.toDouble());
    } else if (auto *edit = qobject_cast<QLineEdit *>(target)) {
        edit->setText(change);
    } else {
        QFAIL(qPrintable(QStringLiteral("no change for ") + changed));
    }
    const QString after = text();
    if (page->running()) {
        // A worker that has already stopped finishes the experiment within
        // cancel() itself.
        page->cancel();
        QVERIFY(!finished.isEmpty() || finished.wait(10000));
    }

    // Its value now, in two or three sentences.
    QVERIFY2(after != before, qPrintable(after));
    QVERIFY2(after.count(QStringLiteral(". ")) >= 1 && after.count(QStringLiteral(". ")) <= 4, qPrintable(after));
    if (!shown.isEmpty()) {
        const QString value = ShownText(page->findChild<QWidget *>(shown)).replace(u'\n', QStringLiteral(", "));
        QVERIFY(!value.isEmpty());
        QVERIFY2(after.contains(value), qPrintable(value + QStringLiteral(" in ") + after));
    }
    if (control == QLatin1String("ExperimentStartBtn") && change != QLatin1String("running")) {
        // The runs it would make: the values of the range times the runs of each.
        const ExperimentDefinition definition = page->definitionFromControls();
        const QString runs = QLocale().toString(static_cast<qlonglong>(ValueCount(definition)) * definition.RunsPerValue);
        QVERIFY2(after.contains(runs), qPrintable(runs + QStringLiteral(" in ") + after));
    }
    if (change == QLatin1String("choose") && control != QLatin1String("ExperimentRunsTitle")) {
        // The run chosen in the list, by its seed.
        QVERIFY2(after.contains(page->runList()->currentItem()->text(2)), qPrintable(after));
    }

    // F1 on it opens that part of the handbook.
    if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
        f.dialog->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), widget);
        QTest::keyClick(widget, Qt::Key_F1);
        QVERIFY(help->handbook() && help->handbook()->isVisible());
        QCOMPARE(help->handbook()->currentAnchor(), section);
        QVERIFY(AnchorTop(*help->handbook()->browser()->document(), section) >= 0);
    }
}

void TestHelp::experimentControlsHaveTextsOfTheirOwn()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    ExperimentPage *page = ShowExperiment(f);
    QVERIFY(RunSmallExperiment(*page));
    page->chart()->choose(0);
    page->runList()->setCurrentItem(page->runList()->topLevelItem(0));
    HelpController *help = f.dialog->help();
    QSet<QString> texts;
    for (const QString &name : ExperimentControls()) {
        auto *widget = page->findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        QVERIFY2(HasOwnTopic(widget), qPrintable(name));
        const QPoint at = widget == page->chart() ? QPoint(widget->width() - 2, 1) : widget->rect().center();
        const QString text = help->whatsThisAt(widget, at);
        QVERIFY2(!texts.contains(text), qPrintable(name + QStringLiteral(": ") + text));
        texts.insert(text);
    }
    // Each label says what its control says.
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->buddy())
            QCOMPARE(help->whatsThisAt(label, {}), help->whatsThisAt(label->buddy(), {}));
    }
}

void TestHelp::experimentChartPartsExplainThemselves()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    ExperimentPage *page = ShowExperiment(f);
    ExperimentChart *chart = page->chart();
    HelpController *help = f.dialog->help();
    auto textAt = [&](QPointF point) { return help->whatsThisAt(chart, point.toPoint()); };
    auto partAt = [&](QPointF point) { return ExperimentChartPartAt(*chart, point.toPoint()).Element; };
    QCOMPARE(partAt(chart->rect().center()), ExperimentChartElement::Empty);
    QVERIFY(textAt(chart->rect().center()).contains(QStringLiteral("Start")));

    QVERIFY(RunSmallExperiment(*page));
    const QRectF plot = chart->plotArea();
    QCOMPARE(partAt({plot.left() - 5, plot.center().y()}), ExperimentChartElement::Scale);
    QVERIFY(textAt({plot.left() - 5, plot.center().y()}).contains(chart->measureTitle()));

    QSet<ExperimentChartElement> seen;
    for (int i = 0; i < static_cast<int>(chart->values().size()); ++i) {
        const ChartValue &value = chart->values()[static_cast<std::size_t>(i)];
        const ValueSummary &runs = value.Runs;
        const ExperimentChart::ValueMarks marks = chart->marksOf(i);
        const QString which = chart->axisTitle() + QStringLiteral(" = ") + value.Label;
        QVERIFY(marks.HasRuns && marks.HasTheory && !marks.TheoryNever);
        auto check = [&](QPointF point, ExperimentChartElement element, const QStringList &figures) {
            QCOMPARE(partAt(point), element);
            const QString text = textAt(point);
            QVERIFY2(text.contains(which), qPrintable(text));
            for (const QString &figure : figures)
                QVERIFY2(text.contains(figure), qPrintable(figure + QStringLiteral(" in ") + text));
            QVERIFY2(text.count(QStringLiteral(". ")) >= 1 && text.endsWith(u'.'), qPrintable(text));
            seen.insert(element);
        };
        // The value's column, below the axis.
        check({marks.Column.center().x(), marks.Column.bottom() - 2}, ExperimentChartElement::Value,
              {QLocale().toString(runs.Runs)});
        check(marks.Mean, ExperimentChartElement::Mean, {QLocale().toString(runs.Mean, 'f', 1)});
        check(marks.Median.p1() + QPointF(1, 0), ExperimentChartElement::Median, {Figure(runs.Median.Value)});
        // Inside the box, clear of the median.
        const double upperHalf = marks.Median.y1() - marks.Box.top();
        const double lowerHalf = marks.Box.bottom() - marks.Median.y1();
        if (std::max(upperHalf, lowerHalf) > 10) {
            const double y = upperHalf > lowerHalf ? marks.Box.top() + upperHalf / 2 : marks.Median.y1() + lowerHalf / 2;
            check({marks.Box.left() + 1, y}, ExperimentChartElement::Box,
                  {Figure(runs.LowerQuartile.Value), Figure(runs.UpperQuartile.Value)});
        }
        if (marks.HasWhiskers && marks.UpperWhisker.length() > 12)
            check(marks.UpperWhisker.center(), ExperimentChartElement::Whiskers,
                  {Figure(double(runs.Least)), Figure(double(runs.Greatest))});
        if (!marks.Censored.isEmpty())
            check(marks.Censored.center(), ExperimentChartElement::Censored, {QLocale().toString(runs.Censored)});
        const WaitTheory &theory = *value.Theory;
        if (marks.TheoryMeanShown)
            check(marks.TheoryMean, ExperimentChartElement::TheoryMean,
                  {QLocale().toString(double(theory.Mean), 'f', 1)});
        check(marks.TheoryMedian.p2() - QPointF(1, 0), ExperimentChartElement::TheoryMedian,
              {theory.Median > 0 ? Figure(double(theory.Median)) : QStringLiteral("cap")});
        if (marks.TheoryBox.top() < marks.TheoryMedian.y1() - 8)
            check({marks.TheoryBox.right() - 1, marks.TheoryBox.top() + 3}, ExperimentChartElement::TheoryBox,
                  {Figure(double(theory.UpperQuartile))});
    }
    for (ExperimentChartElement element : {ExperimentChartElement::Value, ExperimentChartElement::Mean,
                                           ExperimentChartElement::Median, ExperimentChartElement::Box,
                                           ExperimentChartElement::Whiskers, ExperimentChartElement::TheoryMean,
                                           ExperimentChartElement::TheoryMedian, ExperimentChartElement::TheoryBox})
        QVERIFY2(seen.contains(element), qPrintable(QString::number(static_cast<int>(element))));
}

void TestHelp::experimentChartNeverAndTheCap()
{
    // With P(1) = 0.01 the unit with its five inputs hardly ever fires:
    // every run reaches a cap of 50 frames.
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.trackBar("TrackBar1")->setValue(1);
    ExperimentPage *page = ShowExperiment(f);
    ExperimentDefinition definition;
    definition.Swept = SweptParameter::M;
    definition.From = 1;
    definition.To = 3;
    definition.Step = 1;
    definition.RunsPerValue = 5;
    definition.Measure = ExperimentMeasure::FramesUntilTrained;
    definition.Cap = 50;
    definition.Seed = 7;
    page->setDefinition(definition);
    QSignalSpy finished(page, &ExperimentPage::finished);
    QVERIFY(page->start(1));
    QVERIFY(finished.wait(60000));
    page->findChild<QPushButton *>(QStringLiteral("ExperimentViewBtn"))->click();
    QCoreApplication::processEvents();
    ExperimentChart *chart = page->chart();
    HelpController *help = f.dialog->help();
    const ExperimentChart::ValueMarks marks = chart->marksOf(1);
    QVERIFY(!marks.Censored.isEmpty());
    const QString which = chart->axisTitle() + QStringLiteral(" = ") + chart->values()[1].Label;
    QCOMPARE(ExperimentChartPartAt(*chart, marks.Censored.center().toPoint()).Element,
             ExperimentChartElement::Censored);
    const QString censored = help->whatsThisAt(chart, marks.Censored.center().toPoint());
    QVERIFY2(censored.contains(which) && censored.contains(QStringLiteral("%1 of the %1").arg(QLocale().toString(5)))
                 && censored.contains(QLocale().toString(50)),
             qPrintable(censored));
    // The median beyond the cap is said as such.
    const QString median = help->whatsThisAt(chart, (marks.Median.p1() + QPointF(1, 0)).toPoint());
    QVERIFY2(median.contains(QStringLiteral("beyond the cap of ") + QLocale().toString(50)), qPrintable(median));

    // Where some p_N is 0 the theory says "never" (the page's controls go
    // no lower than 0.01, so the chart is given such a value itself).
    ExperimentChart alone;
    alone.resize(400, 250);
    ChartValue never;
    never.Label = QStringLiteral("3");
    never.Runs.Runs = 4;
    never.Runs.Censored = 4;
    never.Runs.Median.BeyondCap = true;
    never.Runs.LowerQuartile.BeyondCap = true;
    never.Runs.UpperQuartile.BeyondCap = true;
    never.Runs.Mean = 80;
    WaitTheory theory;
    theory.Never = true;
    never.Theory = theory;
    never.TheoryKnown = true;
    alone.setValues({never}, QStringLiteral("M"), QStringLiteral("frames until trained"), 80, true);
    const ExperimentChart::ValueMarks neverMarks = alone.marksOf(0);
    QVERIFY(neverMarks.TheoryNever);
    const ExperimentChartPart part = ExperimentChartPartAt(alone, neverMarks.NeverText.center().toPoint());
    QCOMPARE(part.Element, ExperimentChartElement::TheoryNever);
    const QString text = ExperimentChartPartWhatsThis(alone, part);
    QVERIFY2(text.contains(QStringLiteral("M = 3")) && text.contains(QStringLiteral("never")), qPrintable(text));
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

void TestHelp::pageKeysNameEveryPage()
{
    // The row of the key that goes to the next page names the window's pages
    // in the order of their tabs, every one of them.
    DialogFixture f;
    const QTabWidget *pages = f.pages();
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    QVERIFY(tabs.size() >= 4);
    const KeyRow *next = nullptr;
    for (const KeyRow &row : ProgramKeys())
        if (row.Shortcuts.contains(QKeySequence(Qt::CTRL | Qt::Key_Tab)))
            next = &row;
    QVERIFY(next);
    QVERIFY2(next->Action.contains(tabs.join(QStringLiteral(", "))), qPrintable(next->Action));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
