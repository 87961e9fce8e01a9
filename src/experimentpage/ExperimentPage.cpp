#include "ExperimentPage.h"

#include "ExperimentChart.h"
#include "files/FileSaver.h"
#include "fileui/FileChooser.h"
#include "fileui/SavePanel.h"
#include "history/HistoryCsv.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFont>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QList>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRectF>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <exception>

namespace {

// How often the page takes the workers' results while they run.
constexpr int PollMilliseconds = 50;
// The picture: 8 by 5 inches at 300 dots per inch.
constexpr int PictureWidth = 2400;
constexpr int PictureHeight = 1500;

struct SweptChoice {
    SweptParameter Parameter;
    const char *Text;
};
constexpr SweptChoice SweptChoices[] = {
    {SweptParameter::ProbOne, "probability of a 1"},
    {SweptParameter::RMax, "R_max"},
    {SweptParameter::RMin, "R_min"},
    {SweptParameter::InputCount, "n, the number of inputs"},
    {SweptParameter::M, "M"},
    {SweptParameter::L, "L"},
    {SweptParameter::ProbSw, "probability of Sw"},
};

struct MeasureChoice {
    ExperimentMeasure Measure;
    const char *Text;
    const char *Axis;
};
constexpr MeasureChoice MeasureChoices[] = {
    {ExperimentMeasure::FramesUntilTrained, "frames until trained (N > M)", "frames until trained"},
    {ExperimentMeasure::FramesUntilSwf, "frames until Swf is first 1", "frames until Swf"},
    {ExperimentMeasure::Firings, "firings in the first F frames", "firings in F frames"},
    {ExperimentMeasure::TrainedFirings, "trained firings (Z) in the first F frames", "Z after F frames"},
    {ExperimentMeasure::ObFrames, "frames with Ob = 1 in the first F frames", "frames with Ob = 1"},
};

QString Count(qint64 value)
{
    return QLocale().toString(value);
}

QString Rate(double framesPerSecond)
{
    if (framesPerSecond >= 1e6)
        return QStringLiteral("%1 million frames/s").arg(QLocale().toString(framesPerSecond / 1e6, 'f', 1));
    return QStringLiteral("%1 frames/s").arg(QLocale().toString(qRound64(framesPerSecond)));
}

QString Duration(double seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(std::max(1, static_cast<int>(std::ceil(seconds))));
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(static_cast<int>(std::ceil(seconds / 60)));
    return QStringLiteral("%1 h").arg(QLocale().toString(seconds / 3600, 'f', 1));
}

} // namespace

ExperimentPage::ExperimentPage(std::function<SimulationParameters()> baseParameters, QWidget *parent)
    : QWidget(parent),
      m_baseParameters(std::move(baseParameters)),
      m_views(new QStackedWidget(this)),
      m_chart(new ExperimentChart(this)),
      m_reading(new QLabel(this)),
      m_settingsOrChart(new QPushButton(QStringLiteral("Chart"), this)),
      m_start(new QPushButton(QStringLiteral("Start"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_save(new QPushButton(QStringLiteral("Save…"), this)),
      m_savePicture(new QPushButton(QStringLiteral("Save picture…"), this)),
      m_progress(new QLabel(this)),
      m_savePanel(new SavePanel(this))
{
    setObjectName(QStringLiteral("ExperimentPage"));
    setAccessibleName(QStringLiteral("Experiment"));

    auto *settings = new QWidget(m_views);
    buildSettings(settings);
    auto *chartView = new QWidget(m_views);
    auto *chartLayout = new QVBoxLayout(chartView);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(2);
    m_zoomedLayouts.append({chartLayout, 0, 2, -1});
    m_chart->setObjectName(QStringLiteral("ExperimentChart"));
    // The runs of a chosen value beside the chart, inside the page, so that
    // they are seen with it (on a projector too) and grow with the window's
    // zoom; the user may move the line between them.
    m_chartAndRuns = new QSplitter(Qt::Horizontal, chartView);
    m_chartAndRuns->setObjectName(QStringLiteral("ExperimentChartAndRuns"));
    m_chartAndRuns->setChildrenCollapsible(false);
    m_chartAndRuns->addWidget(m_chart);
    buildRunsPanel(m_chartAndRuns);
    m_chartAndRuns->addWidget(m_runsPanel);
    m_chartAndRuns->setStretchFactor(0, 3);
    m_chartAndRuns->setStretchFactor(1, 2);
    m_runsPanel->hide();
    chartLayout->addWidget(m_chartAndRuns, 1);
    m_reading->setObjectName(QStringLiteral("ExperimentReading"));
    m_reading->setWordWrap(true);
    m_chart->setFont(smallFont());
    m_reading->setFont(smallFont());
    chartLayout->addWidget(m_reading);
    m_views->addWidget(settings);
    m_views->addWidget(chartView);

    m_settingsOrChart->setObjectName(QStringLiteral("ExperimentViewBtn"));
    m_start->setObjectName(QStringLiteral("ExperimentStartBtn"));
    m_cancel->setObjectName(QStringLiteral("ExperimentCancelBtn"));
    m_save->setObjectName(QStringLiteral("ExperimentSaveBtn"));
    m_savePicture->setObjectName(QStringLiteral("ExperimentSavePictureBtn"));
    m_progress->setObjectName(QStringLiteral("ExperimentProgress"));
    m_progress->setWordWrap(true);
    m_progress->setFont(smallFont());
    m_progress->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_start->setToolTip(QStringLiteral("Runs the experiment on every core"));
    m_cancel->setToolTip(QStringLiteral("Stops the experiment; the runs done so far stay"));
    m_save->setToolTip(QStringLiteral("Saves every run and each value's summary as CSV"));
    m_savePicture->setToolTip(QStringLiteral("Saves the chart as a print-sized PNG picture"));
    m_cancel->setEnabled(false);
    m_save->setEnabled(false);
    m_savePicture->setEnabled(false);

    auto *side = new QVBoxLayout;
    side->setSpacing(3);
    m_zoomedLayouts.append({side, 0, 3, -1});
    side->addWidget(m_settingsOrChart);
    side->addWidget(m_start);
    side->addWidget(m_cancel);
    side->addWidget(m_save);
    side->addWidget(m_savePicture);
    side->addWidget(m_savePanel);
    side->addWidget(m_progress, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_zoomedLayouts.append({layout, 4, 4, -1});
    layout->addWidget(m_views, 1);
    layout->addLayout(side);

    connect(m_settingsOrChart, &QPushButton::clicked, this, [this] {
        m_views->setCurrentIndex(1 - m_views->currentIndex());
        m_settingsOrChart->setText(m_views->currentIndex() == 0 ? QStringLiteral("Chart") : QStringLiteral("Settings"));
    });
    connect(m_start, &QPushButton::clicked, this, &ExperimentPage::startClicked);
    connect(m_cancel, &QPushButton::clicked, this, &ExperimentPage::cancel);
    connect(m_save, &QPushButton::clicked, this, &ExperimentPage::chooseCsvFile);
    connect(m_savePicture, &QPushButton::clicked, this, &ExperimentPage::choosePictureFile);
    connect(m_chart, &ExperimentChart::valueChosen, this, &ExperimentPage::showRunsOf);
    m_pollTimer.setInterval(PollMilliseconds);
    connect(&m_pollTimer, &QTimer::timeout, this, &ExperimentPage::poll);

    m_progress->setText(QStringLiteral("Choose what to vary, then Start."));
    m_reading->setText(readingText());
    m_startSettings = definitionFromControls();
}

ExperimentPage::~ExperimentPage()
{
    // The workers stop within a fraction of a millisecond of frames.
    m_runner.reset();
}

void ExperimentPage::buildSettings(QWidget *page)
{
    m_swept = new QComboBox(page);
    m_swept->setObjectName(QStringLiteral("ExperimentSwept"));
    for (const SweptChoice &choice : SweptChoices)
        m_swept->addItem(QString::fromUtf8(choice.Text), static_cast<int>(choice.Parameter));
    m_from = new QDoubleSpinBox(page);
    m_to = new QDoubleSpinBox(page);
    m_step = new QDoubleSpinBox(page);
    m_from->setObjectName(QStringLiteral("ExperimentFrom"));
    m_to->setObjectName(QStringLiteral("ExperimentTo"));
    m_step->setObjectName(QStringLiteral("ExperimentStep"));
    m_runs = new QSpinBox(page);
    m_runs->setObjectName(QStringLiteral("ExperimentRuns"));
    m_runs->setRange(1, MaxRunsPerValue);
    m_runs->setValue(100);
    m_measure = new QComboBox(page);
    m_measure->setObjectName(QStringLiteral("ExperimentMeasure"));
    for (const MeasureChoice &choice : MeasureChoices)
        m_measure->addItem(QString::fromUtf8(choice.Text), static_cast<int>(choice.Measure));
    m_cap = new QSpinBox(page);
    m_cap->setObjectName(QStringLiteral("ExperimentCap"));
    m_cap->setRange(1, MaxFramesPerRun);
    m_cap->setValue(100000);
    m_cap->setGroupSeparatorShown(true);
    m_countFrames = new QSpinBox(page);
    m_countFrames->setObjectName(QStringLiteral("ExperimentF"));
    m_countFrames->setRange(1, MaxFramesPerRun);
    m_countFrames->setValue(1000);
    m_countFrames->setGroupSeparatorShown(true);
    m_seed = new QLineEdit(page);
    m_seed->setObjectName(QStringLiteral("ExperimentSeed"));
    m_seed->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,10}")), m_seed));
    m_seed->setToolTip(QStringLiteral("The same seed gives the same runs; each run's seed is mixed from it"));
    m_drawSeed = new QPushButton(QStringLiteral("Draw"), page);
    m_drawSeed->setObjectName(QStringLiteral("ExperimentDrawSeed"));
    m_drawSeed->setToolTip(QStringLiteral("Draws a new experiment seed"));

    // Each label names its control, for help and for a screen reader.
    auto label = [page](const char *text, const char *name, QWidget *buddy) {
        auto *l = new QLabel(QString::fromUtf8(text), page);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    auto *values = new QHBoxLayout;
    values->setSpacing(3);
    m_zoomedLayouts.append({values, 0, 3, -1});
    values->addWidget(m_from);
    values->addWidget(label("to", "ExperimentToLabel", m_to));
    values->addWidget(m_to);
    values->addWidget(label("by", "ExperimentStepLabel", m_step));
    values->addWidget(m_step);
    auto *seed = new QHBoxLayout;
    seed->setSpacing(3);
    m_zoomedLayouts.append({seed, 0, 3, -1});
    seed->addWidget(m_seed, 1);
    seed->addWidget(m_drawSeed);
    auto *form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(2);
    form->setHorizontalSpacing(4);
    m_zoomedLayouts.append({form, 0, 2, 4});
    form->addRow(label("Vary", "ExperimentSweptLabel", m_swept), m_swept);
    form->addRow(label("from", "ExperimentFromLabel", m_from), values);
    form->addRow(label("Runs per value", "ExperimentRunsLabel", m_runs), m_runs);
    form->addRow(label("Measure", "ExperimentMeasureLabel", m_measure), m_measure);
    form->addRow(label("Cap (frames)", "ExperimentCapLabel", m_cap), m_cap);
    form->addRow(label("F (frames)", "ExperimentFLabel", m_countFrames), m_countFrames);
    form->addRow(label("Seed", "ExperimentSeedLabel", m_seed), seed);

    connect(m_swept, &QComboBox::currentIndexChanged, this, &ExperimentPage::sweptChanged);
    connect(m_measure, &QComboBox::currentIndexChanged, this, &ExperimentPage::measureChanged);
    connect(m_drawSeed, &QPushButton::clicked, this, &ExperimentPage::drawSeed);
    sweptChanged();
    measureChanged();
    drawSeed();
}

void ExperimentPage::sweptChanged()
{
    const auto parameter = static_cast<SweptParameter>(m_swept->currentData().toInt());
    const SweepRange range = RangeOf(parameter);
    const bool real = IsHundredths(parameter);
    const double unit = real ? 0.01 : 1.0;
    for (QDoubleSpinBox *box : {m_from, m_to, m_step}) {
        box->setDecimals(real ? 2 : 0);
        box->setSingleStep(unit);
    }
    m_from->setRange(range.Lowest * unit, range.Highest * unit);
    m_to->setRange(range.Lowest * unit, range.Highest * unit);
    m_step->setRange(unit, LargestStep(parameter) * unit);
    m_from->setValue(range.Lowest * unit);
    m_to->setValue(range.Highest * unit);
    m_step->setValue(real ? 0.05 : 1.0);
    if (parameter == SweptParameter::ProbOne || parameter == SweptParameter::RMax || parameter == SweptParameter::RMin)
        m_from->setValue(0.05);
}

void ExperimentPage::measureChanged()
{
    const bool waits = MeasureWaitsForEvent(static_cast<ExperimentMeasure>(m_measure->currentData().toInt()));
    m_cap->setEnabled(waits);
    m_countFrames->setEnabled(!waits);
}

void ExperimentPage::drawSeed()
{
    m_seed->setText(QString::number(QRandomGenerator::global()->generate()));
}

ExperimentDefinition ExperimentPage::definitionFromControls() const
{
    ExperimentDefinition definition;
    definition.Swept = static_cast<SweptParameter>(m_swept->currentData().toInt());
    const double scale = IsHundredths(definition.Swept) ? 100.0 : 1.0;
    definition.From = static_cast<int32_t>(std::lround(m_from->value() * scale));
    definition.To = static_cast<int32_t>(std::lround(m_to->value() * scale));
    definition.Step = static_cast<int32_t>(std::lround(m_step->value() * scale));
    definition.RunsPerValue = m_runs->value();
    definition.Measure = static_cast<ExperimentMeasure>(m_measure->currentData().toInt());
    definition.Cap = m_cap->value();
    definition.CountFrames = m_countFrames->value();
    definition.Seed = static_cast<uint32_t>(std::min<qulonglong>(m_seed->text().toULongLong(), 0xFFFFFFFFull));
    return definition;
}

void ExperimentPage::setDefinition(const ExperimentDefinition &definition)
{
    m_swept->setCurrentIndex(m_swept->findData(static_cast<int>(definition.Swept)));
    sweptChanged();
    const double scale = IsHundredths(definition.Swept) ? 0.01 : 1.0;
    m_from->setValue(definition.From * scale);
    m_to->setValue(definition.To * scale);
    m_step->setValue(definition.Step * scale);
    m_runs->setValue(definition.RunsPerValue);
    m_measure->setCurrentIndex(m_measure->findData(static_cast<int>(definition.Measure)));
    m_cap->setValue(definition.Cap);
    m_countFrames->setValue(definition.CountFrames);
    m_seed->setText(QString::number(definition.Seed));
}

void ExperimentPage::resetSettings()
{
    setDefinition(m_startSettings);
}

QString ExperimentPage::settingsProblem() const
{
    if (m_seed->text().toULongLong() > 0xFFFFFFFFull)
        return QStringLiteral("its seed lies beyond 4294967295");
    const ExperimentDefinition definition = definitionFromControls();
    if (definition.To < definition.From)
        return QStringLiteral("its range ends before it starts");
    return {};
}

void ExperimentPage::startClicked()
{
    start();
}

bool ExperimentPage::start(unsigned threads)
{
    if (m_runner)
        return false;
    ExperimentDefinition definition = definitionFromControls();
    if (m_seed->text().toULongLong() > 0xFFFFFFFFull) {
        report(QStringLiteral("The seed must lie between 0 and 4294967295."));
        return false;
    }
    try {
        definition.Base = m_baseParameters();
    } catch (const std::exception &error) {
        report(QStringLiteral("The values on the Data-in page cannot be read: %1.").arg(QString::fromUtf8(error.what())));
        return false;
    }
    const std::string problem = CheckDefinition(definition);
    if (!problem.empty()) {
        report(QStringLiteral("The experiment cannot start: %1.").arg(QString::fromStdString(problem)));
        return false;
    }

    m_table = ExperimentTable{definition, {}, {}};
    const auto values = static_cast<std::size_t>(ValueCount(definition));
    m_table.Theories.assign(values, std::nullopt);
    m_theoryKnown.assign(values, false);
    m_byValue.assign(values, {});
    m_summaries.assign(values, {});
    m_cancelled = false;
    closeRuns();

    m_runner = std::make_unique<ExperimentRunner>(definition, threads, true);
    m_runner->Start();
    m_elapsed.start();
    m_pollTimer.start();
    m_start->setEnabled(false);
    m_cancel->setEnabled(true);
    m_save->setEnabled(false);
    m_savePicture->setEnabled(false);
    m_chart->choose(-1);
    showChart();
    updateChart();
    updateProgress();
    return true;
}

void ExperimentPage::cancel()
{
    if (!m_runner)
        return;
    m_cancelled = true;
    m_runner->Cancel();
    m_cancel->setEnabled(false);
    poll();
}

void ExperimentPage::showChart()
{
    m_views->setCurrentIndex(1);
    m_settingsOrChart->setText(QStringLiteral("Settings"));
}

void ExperimentPage::collect()
{
    if (!m_runner)
        return;
    std::vector<bool> touched(m_byValue.size(), false);
    for (RunResult &result : m_runner->TakeResults()) {
        const auto index = static_cast<std::size_t>(result.ValueIndex);
        touched[index] = true;
        m_byValue[index].push_back(result);
        m_table.Results.push_back(result);
    }
    for (ValueTheory &theory : m_runner->TakeTheories()) {
        const auto index = static_cast<std::size_t>(theory.ValueIndex);
        m_table.Theories[index] = std::move(theory.Theory);
        m_theoryKnown[index] = true;
        touched[index] = true;
    }
    bool changed = false;
    for (std::size_t i = 0; i < touched.size(); ++i) {
        if (touched[i]) {
            m_summaries[i] = Summarise(m_byValue[i]);
            changed = true;
        }
    }
    if (changed)
        updateChart();
    if (m_runsValue >= 0 && m_runsValue < static_cast<int>(touched.size()) && touched[static_cast<std::size_t>(m_runsValue)])
        showRunsOf(m_runsValue);
}

void ExperimentPage::poll()
{
    collect();
    if (m_runner && m_runner->Finished())
        finish();
    else
        updateProgress();
}

void ExperimentPage::finish()
{
    m_pollTimer.stop();
    // Every worker has stopped: nothing to wait for.
    m_runner->Wait();
    collect();
    m_finishedAfterMs = m_elapsed.elapsed();
    m_runner.reset();
    updateProgress();
    m_start->setEnabled(true);
    m_cancel->setEnabled(false);
    m_save->setEnabled(!m_table.Results.empty());
    m_savePicture->setEnabled(true);
    emit finished();
}

void ExperimentPage::updateProgress()
{
    const qint64 total = static_cast<qint64>(ValueCount(m_table.Definition)) * m_table.Definition.RunsPerValue;
    const qint64 done = static_cast<qint64>(m_table.Results.size());
    if (!m_runner) {
        const QString how = m_cancelled ? QStringLiteral("Cancelled after %1 of %2 runs").arg(Count(done), Count(total))
                                        : QStringLiteral("%1 runs done").arg(Count(done));
        m_progress->setText(QStringLiteral("%1 in %2.").arg(how, Duration(m_finishedAfterMs / 1000.0)));
        return;
    }
    const double seconds = std::max(1e-3, m_elapsed.elapsed() / 1000.0);
    QString text = QStringLiteral("%1 of %2 runs\n%3").arg(Count(done), Count(total),
                                                            Rate(static_cast<double>(m_runner->FramesDone()) / seconds));
    if (done > 0 && done < total)
        text += QStringLiteral("\nabout %1 left").arg(Duration(seconds * static_cast<double>(total - done) / static_cast<double>(done)));
    m_progress->setText(text);
}

QString ExperimentPage::valueLabel(int valueIndex) const
{
    const int32_t value = SweptValue(m_table.Definition, valueIndex);
    if (IsHundredths(m_table.Definition.Swept))
        return QLocale().toString(value / 100.0, 'f', 2);
    return QString::number(value);
}

void ExperimentPage::updateChart()
{
    std::vector<ChartValue> values;
    values.reserve(m_summaries.size());
    for (std::size_t i = 0; i < m_summaries.size(); ++i) {
        ChartValue value;
        value.Label = valueLabel(static_cast<int>(i));
        value.Runs = m_summaries[i];
        value.Theory = m_table.Theories[i];
        value.TheoryKnown = m_theoryKnown[i];
        values.push_back(std::move(value));
    }
    const ExperimentMeasure measure = m_table.Definition.Measure;
    QString axis;
    for (const MeasureChoice &choice : MeasureChoices) {
        if (choice.Measure == measure)
            axis = QString::fromUtf8(choice.Axis);
    }
    m_chart->setValues(std::move(values), QString::fromUtf8(ParameterName(m_table.Definition.Swept)), axis,
                       m_table.Definition.Cap, MeasureWaitsForEvent(measure));
    m_reading->setText(readingText());
}

QString ExperimentPage::readingText() const
{
    const ExperimentMeasure measure = m_table.Definition.Measure;
    QString text = QStringLiteral("Blue: the runs' middle half, median (line), mean ◆, least to greatest.");
    if (MeasureWaitsForEvent(measure))
        text += QStringLiteral(" Grey: the exact theory, mean ○. Red: runs at the cap.");
    else if (measure == ExperimentMeasure::ObFrames)
        text += QStringLiteral(" Frames with Ob = 1 have no theory here.");
    else
        text += QStringLiteral(" Grey: the exact theory, mean ○ (for F up to 100,000).");
    text += QStringLiteral(" Click a value for its runs.");
    return text;
}

void ExperimentPage::buildRunsPanel(QWidget *parent)
{
    m_runsPanel = new QWidget(parent);
    m_runsPanel->setObjectName(QStringLiteral("ExperimentRunsPanel"));
    m_runsPanel->setAccessibleName(QStringLiteral("Runs of the chosen value"));
    auto *layout = new QVBoxLayout(m_runsPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_zoomedLayouts.append({layout, 0, 2, -1});
    m_runsTitle = new QLabel(m_runsPanel);
    m_runsTitle->setObjectName(QStringLiteral("ExperimentRunsTitle"));
    m_runsTitle->setWordWrap(true);
    m_runList = new QTreeWidget(m_runsPanel);
    m_runList->setObjectName(QStringLiteral("ExperimentRunList"));
    m_runList->setRootIsDecorated(false);
    // The result before the long seed, so that a narrow panel shows it.
    m_runList->setHeaderLabels({QStringLiteral("Run"), QStringLiteral("Result"), QStringLiteral("Seed")});
    m_runList->setSortingEnabled(true);
    m_runList->sortByColumn(0, Qt::AscendingOrder);
    m_runList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_runList->setToolTip(QStringLiteral("A double click or Enter replays the run on the Demonstration page"));
    // Enter replays the chosen run here, instead of reaching the window's
    // default button (Run/Stop).
    m_runList->installEventFilter(this);
    auto *replay = new QPushButton(QStringLiteral("Replay"), m_runsPanel);
    replay->setObjectName(QStringLiteral("ExperimentReplayBtn"));
    replay->setToolTip(QStringLiteral("Runs the chosen run again on the Demonstration page, frame for frame"));
    replay->setAutoDefault(false);
    // A small close button by the title, so that the panel needs little of
    // the chart's width.
    auto *close = new QToolButton(m_runsPanel);
    close->setObjectName(QStringLiteral("ExperimentRunsCloseBtn"));
    close->setText(QStringLiteral("×"));
    close->setAccessibleName(QStringLiteral("Close the runs"));
    close->setToolTip(QStringLiteral("Closes the list of runs; the chart takes the page's width again"));
    close->setAutoRaise(true);
    auto *title = new QHBoxLayout;
    title->setSpacing(2);
    m_zoomedLayouts.append({title, 0, 2, -1});
    title->addWidget(m_runsTitle, 1);
    title->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(title);
    layout->addWidget(m_runList, 1);
    layout->addWidget(replay);
    connect(replay, &QPushButton::clicked, this, &ExperimentPage::replayChosenRun);
    connect(m_runList, &QTreeWidget::itemDoubleClicked, this, &ExperimentPage::replayChosenRun);
    connect(close, &QToolButton::clicked, this, &ExperimentPage::closeRuns);
}

bool ExperimentPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_runList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            replayChosenRun();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExperimentPage::replayChosenRun()
{
    if (const QTreeWidgetItem *item = m_runList->currentItem())
        replayRun(m_runsValue, item->data(0, Qt::UserRole).toInt());
}

void ExperimentPage::closeRuns()
{
    m_runsValue = -1;
    m_runList->clear();
    const bool hadFocus = m_runsPanel->isAncestorOf(QApplication::focusWidget());
    m_runsPanel->hide();
    m_chart->choose(-1);
    if (hadFocus)
        m_chart->setFocus();
}

void ExperimentPage::showRunsOf(int valueIndex)
{
    if (valueIndex < 0 || static_cast<std::size_t>(valueIndex) >= m_byValue.size())
        return;
    const bool sameValue = m_runsValue == valueIndex;
    const int chosenRun = sameValue && m_runList->currentItem() ? m_runList->currentItem()->data(0, Qt::UserRole).toInt() : -1;
    m_runsValue = valueIndex;
    std::vector<RunResult> runs = m_byValue[static_cast<std::size_t>(valueIndex)];
    std::sort(runs.begin(), runs.end(), [](const RunResult &a, const RunResult &b) { return a.Run < b.Run; });
    const ValueSummary &summary = m_summaries[static_cast<std::size_t>(valueIndex)];
    m_runsTitle->setText(QStringLiteral("Runs of %1 = %2: %3, %4 at the cap")
                             .arg(QString::fromUtf8(ParameterName(m_table.Definition.Swept)), valueLabel(valueIndex),
                                  Count(summary.Runs), Count(summary.Censored)));
    // Runs arriving while the list is read keep its place.
    const int scrolled = sameValue ? m_runList->verticalScrollBar()->value() : 0;
    m_runList->setSortingEnabled(false);
    m_runList->clear();
    const qint64 cap = m_table.Definition.Cap;
    for (const RunResult &run : runs) {
        auto *item = new QTreeWidgetItem;
        item->setData(0, Qt::UserRole, run.Run);
        item->setData(0, Qt::DisplayRole, run.Run + 1);
        if (run.Censored)
            item->setText(1, QStringLiteral("> %1").arg(Count(cap)));
        else
            item->setData(1, Qt::DisplayRole, static_cast<qlonglong>(run.Value));
        item->setData(2, Qt::DisplayRole, static_cast<qulonglong>(run.Seed));
        m_runList->addTopLevelItem(item);
        if (run.Run == chosenRun)
            m_runList->setCurrentItem(item);
    }
    m_runList->setSortingEnabled(true);
    m_runList->verticalScrollBar()->setValue(scrolled);
    if (!m_runsPanel->isVisible()) {
        m_runsPanel->show();
        // The first time, two fifths of the width; then as the user left it.
        const int width = m_chartAndRuns->width();
        if (!m_runsPanelSized && width > 0) {
            m_chartAndRuns->setSizes({width - width * 2 / 5, width * 2 / 5});
            m_runsPanelSized = true;
        }
    }
}

RunOrigin ExperimentPage::originOf(int valueIndex, int run) const
{
    RunOrigin origin;
    origin.Parameters = ParametersForValue(m_table.Definition, valueIndex);
    origin.Seed = RunSeed(m_table.Definition.Seed, valueIndex, run);
    origin.SeedKnown = true;
    return origin;
}

void ExperimentPage::replayRun(int valueIndex, int run)
{
    if (valueIndex < 0 || valueIndex >= ValueCount(m_table.Definition) || run < 0
        || run >= m_table.Definition.RunsPerValue)
        return;
    emit replayRequested(originOf(valueIndex, run));
}

QString ExperimentPage::titleLine() const
{
    const ExperimentDefinition &d = m_table.Definition;
    const SimulationParameters &p = d.Base;
    QString measure;
    for (const MeasureChoice &choice : MeasureChoices) {
        if (choice.Measure == d.Measure)
            measure = QString::fromUtf8(choice.Text);
    }
    const QLocale locale;
    return QStringLiteral("%1 against %2, %3 runs per value, %4; n = %5, M = %6, L = %7, R_min = %8, R_max = %9, "
                          "P(1) = %10, P(Sw) = %11; experiment seed %12")
        .arg(measure, QString::fromUtf8(ParameterName(d.Swept)), Count(d.RunsPerValue),
             MeasureWaitsForEvent(d.Measure) ? QStringLiteral("cap %1 frames").arg(Count(d.Cap))
                                             : QStringLiteral("F = %1 frames").arg(Count(d.CountFrames)))
        .arg(p.InputCount)
        .arg(p.M)
        .arg(p.L)
        .arg(locale.toString(p.RMin, 'f', 2), locale.toString(p.RMax, 'f', 2), locale.toString(p.ProbOne, 'f', 2),
             locale.toString(p.ProbSw, 'f', 2))
        .arg(d.Seed);
}

QImage ExperimentPage::picture() const
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
    image.setDotsPerMeterX(11811); // 300 dots per inch
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = m_chart->font();
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF titleRect(40, 20, PictureWidth - 80, 90);
    QFont title = font;
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("Velmora_1 experiment: ") + titleLine());
    painter.setFont(font);
    m_chart->paintChart(painter, QRectF(40, 130, PictureWidth - 80, PictureHeight - 170), true);
    return image;
}

QFont ExperimentPage::smallFont() const
{
    QFont small = font();
    small.setPixelSize(std::max(8, QFontInfo(small).pixelSize() - 2));
    return small;
}

void ExperimentPage::setZoom(int percent)
{
    const auto scaled = [percent](int length) { return static_cast<int>(std::lround(length * percent / 100.0)); };
    for (const ZoomedLayout &zoomed : std::as_const(m_zoomedLayouts)) {
        const int margin = scaled(zoomed.margin);
        zoomed.layout->setContentsMargins(margin, margin, margin, margin);
        if (auto *form = qobject_cast<QFormLayout *>(zoomed.layout)) {
            form->setVerticalSpacing(scaled(zoomed.spacing));
            form->setHorizontalSpacing(scaled(zoomed.horizontalSpacing));
        } else {
            zoomed.layout->setSpacing(scaled(zoomed.spacing));
        }
    }
    // The page's own font is the window's at its zoom now.
    const QFont small = smallFont();
    m_chart->setFont(small);
    m_reading->setFont(small);
    m_progress->setFont(small);
}

void ExperimentPage::chooseCsvFile()
{
    const FileChoice choice =
        ChooseFileToSave(this, {QStringLiteral("Save the experiment as CSV"), QStringLiteral("experiment-csv"),
                                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                {CsvForProgramsFilter(), CsvForSpreadsheetFilter(), QStringLiteral("All files (*)")},
                                QStringLiteral("velmora-experiment.csv"), QStringLiteral("csv")});
    if (!choice.path.isEmpty())
        saveCsv(choice.path, choice.filter == CsvForSpreadsheetFilter());
}

void ExperimentPage::choosePictureFile()
{
    const FileChoice choice =
        ChooseFileToSave(this, {QStringLiteral("Save the chart as PNG"), QStringLiteral("experiment-picture"),
                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                {QStringLiteral("PNG pictures (*.png)"), QStringLiteral("All files (*)")},
                                QStringLiteral("velmora-experiment.png"), QStringLiteral("png")});
    if (!choice.path.isEmpty())
        savePicture(choice.path);
}

bool ExperimentPage::saveCsv(const QString &path, bool forSpreadsheet)
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(VELMORA_VERSION);
    QString name = QCoreApplication::applicationName();
    // The table as it is now, written on the save's thread.
    ExperimentCsvFormat format;
    if (forSpreadsheet) {
        const CsvFormat local = CsvFormat::ForSpreadsheet(QLocale());
        format.FieldSeparator = local.FieldSeparator;
        format.DecimalSeparator = local.DecimalSeparator.toStdString();
        format.QuoteReals = local.QuoteReals;
    }
    auto csv = std::make_shared<const std::string>(
        ExperimentCsv(m_table, name.toStdString(), version.toStdString(), format));
    return m_savePanel->save(path, [csv](FileSink &sink, std::atomic<double> &progress) {
        const bool written = sink.write(csv->data(), csv->size());
        progress.store(1.0);
        return written;
    });
}

bool ExperimentPage::savePicture(const QString &path)
{
    // Drawn here, encoded and written on the save's thread.
    return m_savePanel->savePng(path, picture());
}

bool ExperimentPage::mayClose(std::function<void()> closeWindow)
{
    return m_savePanel->mayClose(std::move(closeWindow));
}

void ExperimentPage::report(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ExperimentMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->show();
    m_messageBox = box;
}
