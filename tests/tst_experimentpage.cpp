#include "DialogFixture.h"

#include "experimentpage/ExperimentChart.h"
#include "experimentpage/ExperimentPage.h"
#include "fileui/SavePanel.h"

#include <QByteArray>
#include <QChar>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

ExperimentPage *ShowExperimentPage(DialogFixture &f)
{
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet4"));
    return f.dialog->experimentPage();
}

ExperimentDefinition SmallSweep(ExperimentMeasure measure, uint32_t seed)
{
    ExperimentDefinition definition;
    definition.Swept = SweptParameter::ProbOne;
    definition.From = 40;
    definition.To = 100;
    definition.Step = 20;
    definition.RunsPerValue = 25;
    definition.Measure = measure;
    definition.Cap = 400;
    definition.CountFrames = 300;
    definition.Seed = seed;
    return definition;
}

// Runs the page's experiment to its end.
bool RunToEnd(ExperimentPage &page, unsigned threads)
{
    QSignalSpy finished(&page, &ExperimentPage::finished);
    if (!page.start(threads))
        return false;
    return finished.wait(60000) && !page.running();
}

QByteArray SavedCsv(ExperimentPage &page, const QString &path)
{
    QSignalSpy finished(page.savePanel(), &SavePanel::saveFinished);
    if (!page.saveCsv(path) || !finished.wait())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The column of the runs' list whose header says `title`.
int ColumnOf(const QTreeWidget *list, const QString &title)
{
    for (int column = 0; column < list->columnCount(); ++column) {
        if (list->headerItem()->text(column) == title)
            return column;
    }
    return -1;
}

} // namespace

class TestExperimentPage : public QObject {
    Q_OBJECT

private slots:
    void builtWhenFirstShown();
    void runsDrawnWithTheirTheory();
    void sameSeedSameCsvWhateverTheCores();
    void csvRecordsAllHaveTheHeadersFields();
    void csvForASpreadsheetInTheUsersLanguage();
    void listedRunReplaysToTheSameMeasure();
    void runsListedBesideTheChart();
    void runsPanelFollowsTheZoom();
    void cancelKeepsTheRunsDone();
    void closingDuringAnExperiment();
    void unreadableSettingsAreReported();
    void picture();
};

void TestExperimentPage::builtWhenFirstShown()
{
    DialogFixture f;
    f.dialog->show();
    QVERIFY(!f.dialog->experimentPage());
    QVERIFY(f.get<QWidget>("TabSheet4")->children().isEmpty());
    QCOMPARE(f.pages()->tabText(f.pages()->indexOf(f.get<QWidget>("TabSheet4"))), QStringLiteral("Experiment"));
    QCOMPARE(f.pages()->indexOf(f.get<QWidget>("TabSheet4")), f.pages()->indexOf(f.get<QWidget>("TabSheet3")) + 1);
    QVERIFY(ShowExperimentPage(f));
    QVERIFY(f.dialog->experimentPage()->isVisible());
    // It fits the window's page, which keeps its size.
    const QSize designed = f.dialog->size();
    QTest::qWait(0);
    QCOMPARE(f.dialog->size(), designed);
    QVERIFY(f.get<QWidget>("TabSheet4")->rect().contains(f.dialog->experimentPage()->geometry()));
}

void TestExperimentPage::runsDrawnWithTheirTheory()
{
    DialogFixture f;
    f.dialog->show();
    ExperimentPage &page = *ShowExperimentPage(f);
    page.setDefinition(SmallSweep(ExperimentMeasure::FramesUntilTrained, 7));
    QVERIFY(RunToEnd(page, 0));
    QCOMPARE(page.table().Results.size(), std::size_t(4 * 25));
    const std::vector<ChartValue> &values = page.chart()->values();
    QCOMPARE(values.size(), std::size_t(4));
    for (const ChartValue &value : values) {
        QCOMPARE(value.Runs.Runs, 25);
        QVERIFY(value.TheoryKnown);
        QVERIFY(value.Theory);
    }
    // P(1) = 1: every run trains at frame M + 1, as the theory says.
    QCOMPARE(values.back().Runs.Median.Value, 6.0);
    QCOMPARE(values.back().Theory->Median, int64_t(6));
    // P(1) = 0.4 with the designed thresholds: many runs reach the cap of 400.
    QVERIFY(values.front().Runs.Censored > 0);
    QVERIFY(values.front().Theory->BeyondCap > 0);
    QVERIFY(page.progress()->text().contains(QStringLiteral("100")));
}

void TestExperimentPage::sameSeedSameCsvWhateverTheCores()
{
    QTemporaryDir folder;
    DialogFixture f;
    f.dialog->show();
    ExperimentPage &page = *ShowExperimentPage(f);
    page.setDefinition(SmallSweep(ExperimentMeasure::FramesUntilSwf, 2024));
    QVERIFY(RunToEnd(page, 1));
    const QByteArray one = SavedCsv(page, folder.filePath(QStringLiteral("one.csv")));
    QVERIFY(!one.isEmpty());
    QVERIFY(RunToEnd(page, 12));
    QCOMPARE(SavedCsv(page, folder.filePath(QStringLiteral("many.csv"))), one);
    page.setDefinition(SmallSweep(ExperimentMeasure::FramesUntilSwf, 2025));
    QVERIFY(RunToEnd(page, 12));
    QVERIFY(SavedCsv(page, folder.filePath(QStringLiteral("other.csv"))) != one);
}

void TestExperimentPage::csvRecordsAllHaveTheHeadersFields()
{
    QTemporaryDir folder;
    DialogFixture f;
    f.dialog->show();
    ExperimentPage &page = *ShowExperimentPage(f);
    page.setDefinition(SmallSweep(ExperimentMeasure::FramesUntilTrained, 99));
    QVERIFY(RunToEnd(page, 0));
    const QByteArray csv = SavedCsv(page, folder.filePath(QStringLiteral("table.csv")));
    QList<QByteArray> records = csv.split('\n');
    QCOMPARE(records.takeLast(), QByteArray()); // ends with a line end
    const QList<QByteArray> header = records.first().chopped(1).split(',');
    QCOMPARE(header.first(), QByteArray("record"));
    int runs = 0;
    int summaries = 0;
    for (const QByteArray &record : std::as_const(records)) {
        QVERIFY(record.endsWith('\r'));
        // No field here holds a comma: the parameters' name "P(1)" and the
        // numbers are written bare.
        QCOMPARE(record.chopped(1).split(',').size(), header.size());
        runs += record.startsWith("run,");
        summaries += record.startsWith("summary,");
    }
    QCOMPARE(runs, 100);
    QCOMPARE(summaries, 4);
    // The summary of P(1) = 1: 25 runs, none censored, all at frame 6, as the theory.
    const int summaryOfOne = records.size() - 1;
    const QList<QByteArray> fields = records[summaryOfOne].chopped(1).split(',');
    auto field = [&](const char *name) { return fields[header.indexOf(QByteArray(name))]; };
    QCOMPARE(field("value"), QByteArray("1"));
    QCOMPARE(field("runs"), QByteArray("25"));
    QCOMPARE(field("censored_runs"), QByteArray("0"));
    QCOMPARE(field("median"), QByteArray("6"));
    QCOMPARE(field("sd"), QByteArray("0"));
    QCOMPARE(field("theory"), QByteArray("exact"));
    QCOMPARE(field("theory_mean"), QByteArray("6"));
    QCOMPARE(field("experiment_seed"), QByteArray("99"));
}

void TestExperimentPage::csvForASpreadsheetInTheUsersLanguage()
{
    // The same table for a spreadsheet in the process's language: ";"
    // between fields, and each real with the language's decimal separator
    // (quoted where that is a comma), reading back in that language as the
    // number the file for programs holds; every other field as it is there.
    QTemporaryDir folder;
    DialogFixture f;
    f.dialog->show();
    ExperimentPage &page = *ShowExperimentPage(f);
    page.setDefinition(SmallSweep(ExperimentMeasure::FramesUntilTrained, 99));
    QVERIFY(RunToEnd(page, 0));
    const QByteArray programs = SavedCsv(page, folder.filePath(QStringLiteral("programs.csv")));
    QSignalSpy finished(page.savePanel(), &SavePanel::saveFinished);
    const QString sheetPath = folder.filePath(QStringLiteral("sheet.csv"));
    QVERIFY(page.saveCsv(sheetPath, true));
    QVERIFY(finished.wait());
    QFile sheetFile(sheetPath);
    QVERIFY(sheetFile.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(sheetFile.readAll());

    const QLocale language;
    const QString separator = language.decimalPoint();
    QVERIFY(!separator.isEmpty());
    // The records of a file, each split into its fields (RFC 4180 quotes).
    const auto records = [](const QString &text, QChar between) {
        QList<QStringList> parsed;
        QStringList fields;
        QString field;
        bool quoted = false;
        bool wasQuoted = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (quoted) {
                if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                    field += text[++i];
                else if (c == u'"')
                    quoted = false;
                else
                    field += c;
            } else if (c == u'"') {
                quoted = wasQuoted = true;
            } else if (c == between) {
                fields << (wasQuoted ? u'"' + field + u'"' : field);
                field.clear();
                wasQuoted = false;
            } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                fields << (wasQuoted ? u'"' + field + u'"' : field);
                parsed << fields;
                fields.clear();
                field.clear();
                wasQuoted = false;
                ++i;
            } else {
                field += c;
            }
        }
        return parsed;
    };
    const QList<QStringList> forPrograms = records(QString::fromUtf8(programs), u',');
    const QList<QStringList> forSheet = records(sheet, u';');
    QVERIFY(forPrograms.size() > 100);
    QCOMPARE(forSheet.size(), forPrograms.size());
    int reals = 0;
    for (qsizetype r = 0; r < forSheet.size(); ++r) {
        QCOMPARE(forSheet[r].size(), forPrograms[r].size());
        for (qsizetype c = 0; c < forSheet[r].size(); ++c) {
            const QString &program = forPrograms[r][c];
            QString local = forSheet[r][c];
            bool isReal = false;
            const double value = program.contains(u'.') ? program.toDouble(&isReal) : 0.0;
            if (!isReal) {
                QCOMPARE(local, program);
                continue;
            }
            ++reals;
            if (separator.contains(u',')) {
                QVERIFY2(local.startsWith(u'"') && local.endsWith(u'"'), qPrintable(local));
                local = local.mid(1, local.size() - 2);
            }
            QCOMPARE(local, QString(program).replace(u'.', separator));
            bool read = false;
            QCOMPARE(language.toDouble(local, &read), value);
            QVERIFY2(read, qPrintable(local));
        }
    }
    QVERIFY(reals > 100);
}

void TestExperimentPage::listedRunReplaysToTheSameMeasure()
{
    DialogFixture f;
    f.dialog->show();
    ExperimentPage &page = *ShowExperimentPage(f);
    ExperimentDefinition definition = SmallSweep(ExperimentMeasure::FramesUntilTrained, 31);
    definition.Cap = 100000;
    page.setDefinition(definition);
    QVERIFY(RunToEnd(page, 0));
    page.chart()->choose(1);
    QTreeWidget *list = page.runList();
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 25);
    // The slowest run of the value, as a teacher would pick an outlier.
    const int result = ColumnOf(list, QStringLiteral("Result"));
    const int seedColumn = ColumnOf(list, QStringLiteral("Seed"));
    QVERIFY(result >= 0 && seedColumn >= 0);
    QTreeWidgetItem *slowest = list->topLevelItem(0);
    for (int i = 1; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->data(result, Qt::DisplayRole).toLongLong()
            > slowest->data(result, Qt::DisplayRole).toLongLong())
            slowest = list->topLevelItem(i);
    }
    const qint64 listed = slowest->data(result, Qt::DisplayRole).toLongLong();
    const uint seed = slowest->data(seedColumn, Qt::DisplayRole).toUInt();
    list->setCurrentItem(slowest);
    QTest::mouseClick(page.runsPanel()->findChild<QPushButton *>(QStringLiteral("ExperimentReplayBtn")),
                      Qt::LeftButton);
    QTRY_VERIFY(f.simulation().Origin().Replay && f.simulation().Origin().Seed == seed);
    QCOMPARE(f.simulation().Parameters, page.originOf(1, slowest->data(0, Qt::UserRole).toInt()).Parameters);
    QCOMPARE(f.pages()->currentWidget(), f.get<QWidget>("TabSheet2"));
    // Frame for frame to the frame where it became trained.
    Simulation &simulation = f.simulation();
    QVERIFY(simulation.State.Frames < listed);
    while (!simulation.State.Neuron->Trained)
        simulation.NextFrame();
    QCOMPARE(qint64(simulation.State.Frames), listed);
}

void TestExperimentPage::runsListedBesideTheChart()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    ExperimentPage &page = *ShowExperimentPage(f);
    page.setDefinition(SmallSweep(ExperimentMeasure::FramesUntilTrained, 8));
    QVERIFY(RunToEnd(page, 0));
    QWidget *panel = page.runsPanel();
    QVERIFY(!panel->isVisible());
    const int chartAlone = page.chart()->width();

    // A click on a value's column: its runs in a panel of the page, beside
    // the chart, which stays in view with the value chosen.
    const QRect chart = page.chart()->rect();
    int column = -1;
    int x = 0;
    for (x = chart.left(); x < chart.right() && column != 2; ++x)
        column = page.chart()->valueAt(x);
    QVERIFY(column == 2);
    QTest::mouseClick(page.chart(), Qt::LeftButton, Qt::NoModifier, QPoint(x, chart.center().y()));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->window(), f.dialog.get());
    QVERIFY(page.isAncestorOf(panel));
    QCoreApplication::processEvents();
    const QRect panelOnPage(panel->mapTo(&page, QPoint(0, 0)), panel->size());
    const QRect chartOnPage(page.chart()->mapTo(&page, QPoint(0, 0)), page.chart()->size());
    QVERIFY(page.rect().contains(panelOnPage));
    QVERIFY(!panelOnPage.intersects(chartOnPage));
    QVERIFY(page.chart()->isVisible());
    QVERIFY(page.chart()->width() < chartAlone);
    QCOMPARE(page.chart()->chosen(), 2);
    QCOMPARE(page.runList()->topLevelItemCount(), 25);
    QVERIFY(page.findChild<QLabel *>(QStringLiteral("ExperimentRunsTitle"))->text().contains(QStringLiteral("25")));

    // Enter on a run replays it, and does not reach Run/Stop.
    QTreeWidgetItem *third = page.runList()->topLevelItem(2);
    page.runList()->setCurrentItem(third);
    page.runList()->setFocus();
    QSignalSpy runStop(f.runButton(), &QPushButton::clicked);
    QTest::keyClick(page.runList(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(f.dialog.get(), QEvent::MetaCall);
    QTRY_VERIFY(f.simulation().Origin().Replay);
    QCOMPARE(f.simulation().Origin().Seed,
             third->data(ColumnOf(page.runList(), QStringLiteral("Seed")), Qt::DisplayRole).toUInt());
    QCOMPARE(f.simulation().Parameters, page.originOf(2, third->data(0, Qt::UserRole).toInt()).Parameters);
    QCOMPARE(runStop.count(), 0);

    // Close gives the chart its width back; a new experiment closes it too.
    ShowExperimentPage(f);
    QCoreApplication::processEvents();
    QVERIFY(panel->isVisible());
    f.get<QToolButton>("ExperimentRunsCloseBtn")->click();
    QVERIFY(!panel->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(page.chart()->width(), page.chart()->parentWidget()->width());
    QCOMPARE(page.chart()->chosen(), -1);
    page.chart()->choose(1);
    QVERIFY(panel->isVisible());
    QVERIFY(RunToEnd(page, 0));
    QVERIFY(!panel->isVisible());
}

void TestExperimentPage::runsPanelFollowsTheZoom()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    ExperimentPage &page = *ShowExperimentPage(f);
    page.setDefinition(SmallSweep(ExperimentMeasure::FramesUntilTrained, 9));
    QVERIFY(RunToEnd(page, 0));
    page.chart()->choose(0);
    QCoreApplication::processEvents();
    const int designedText = QFontInfo(page.runList()->font()).pixelSize();
    const int designedWidth = page.runsPanel()->width();
    f.dialog->setZoom(150);
    QCOMPARE(f.dialog->zoom(), 150);
    QCoreApplication::processEvents();
    // Its texts and its room grow with the window, and it stays beside the
    // chart, inside the page.
    QVERIFY2(QFontInfo(page.runList()->font()).pixelSize() > designedText,
             qPrintable(QString::number(QFontInfo(page.runList()->font()).pixelSize())));
    QVERIFY(page.runsPanel()->width() > designedWidth);
    const QRect panelOnPage(page.runsPanel()->mapTo(&page, QPoint(0, 0)), page.runsPanel()->size());
    const QRect chartOnPage(page.chart()->mapTo(&page, QPoint(0, 0)), page.chart()->size());
    QVERIFY(page.rect().contains(panelOnPage));
    QVERIFY(!panelOnPage.intersects(chartOnPage));
}

void TestExperimentPage::cancelKeepsTheRunsDone()
{
    DialogFixture f;
    f.dialog->show();
    ExperimentPage &page = *ShowExperimentPage(f);
    ExperimentDefinition definition = SmallSweep(ExperimentMeasure::ObFrames, 5);
    definition.RunsPerValue = 1000;
    definition.CountFrames = MaxFramesPerRun;
    page.setDefinition(definition);
    QSignalSpy finished(&page, &ExperimentPage::finished);
    QVERIFY(page.start(2));
    QTRY_VERIFY(page.progress()->text().contains(QStringLiteral("frames/s")));
    f.get<QPushButton>("ExperimentCancelBtn")->click();
    // Workers that have all stopped already finish the experiment within
    // the click.
    QVERIFY(!finished.isEmpty() || finished.wait(10000));
    QVERIFY(!page.running());
    QVERIFY(page.progress()->text().startsWith(QStringLiteral("Cancelled")));
    QVERIFY(f.get<QPushButton>("ExperimentStartBtn")->isEnabled());
}

void TestExperimentPage::closingDuringAnExperiment()
{
    auto f = std::make_unique<DialogFixture>();
    f->dialog->show();
    ExperimentPage &page = *ShowExperimentPage(*f);
    ExperimentDefinition definition = SmallSweep(ExperimentMeasure::ObFrames, 5);
    definition.RunsPerValue = 1000;
    definition.CountFrames = MaxFramesPerRun;
    page.setDefinition(definition);
    QVERIFY(page.start());
    // A Run on the Demonstration page goes on meanwhile.
    f->runButton()->click();
    QTRY_VERIFY(f->simulation().State.Frames > 2);
    QVERIFY(page.running());
    f->dialog->close();
    // The window goes with its workers.
    f.reset();
}

void TestExperimentPage::unreadableSettingsAreReported()
{
    DialogFixture f;
    f.dialog->show();
    ExperimentPage &page = *ShowExperimentPage(f);
    ExperimentDefinition definition = SmallSweep(ExperimentMeasure::Firings, 1);
    page.setDefinition(definition);
    f.get<QLineEdit>("ExperimentSeed")->setText(QStringLiteral("4294967296"));
    QVERIFY(!page.start());
    QTRY_VERIFY(page.messageBox());
    QVERIFY(page.messageBox()->text().contains(QStringLiteral("4294967295")));
    page.messageBox()->close();
    QTRY_VERIFY(!page.messageBox());
    f.get<QLineEdit>("ExperimentSeed")->setText(QStringLiteral("12"));
    f.pauseEdit()->setText(QStringLiteral("soon"));
    QVERIFY(!page.start());
    QTRY_VERIFY(page.messageBox());
    QVERIFY(page.messageBox()->text().contains(QStringLiteral("Data-in")));
}

void TestExperimentPage::picture()
{
    DialogFixture f;
    f.dialog->show();
    ExperimentPage &page = *ShowExperimentPage(f);
    page.setDefinition(SmallSweep(ExperimentMeasure::FramesUntilTrained, 3));
    QVERIFY(RunToEnd(page, 0));
    const QImage image = page.picture();
    QCOMPARE(image.size(), QSize(2400, 1500));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.png"));
    QSignalSpy finished(page.savePanel(), &SavePanel::saveFinished);
    QVERIFY(page.savePicture(path));
    QVERIFY(finished.wait());
    QImage read(path);
    QCOMPARE(read.size(), QSize(2400, 1500));
    QVERIFY(qAbs(read.dotsPerMeterX() - 11811) < 2);
}

QTEST_MAIN(TestExperimentPage)
#include "tst_experimentpage.moc"
