#include "HistoryPage.h"

#include "HistoryView.h"
#include "WrappedText.h"

#include "HistoryChart.h"
#include "history/FrameExplanation.h"
#include "history/FrameHistory.h"
#include "history/HistoryCsv.h"
#include "history/RunHistory.h"

#include "fileui/FileChooser.h"
#include "fileui/SavePanel.h"
#include "simulation/RunOrigin.h"

#include <QChar>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMargins>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSize>
#include <QSizePolicy>
#include <QStandardPaths>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#ifndef VELMORA_VERSION
#define VELMORA_VERSION ""
#endif

namespace {

constexpr int PageMargin = 4;
constexpr int PageSpacing = 3;
// The why-text is never shorter than this, and grows to show the whole text.
constexpr int WhyLines = 3;
constexpr qreal UsualRefreshRate = 60.0;
constexpr int MillisecondsPerSecond = 1000;
// While frames arrive, the scroll bar (drawn by the style, dearer than the
// chart) follows them at most this often.
constexpr int ScrollBarIntervalMs = 100;

// A seed the generator can hold: a whole number from 0 to 2^32 - 1, or
// nothing.
class SeedValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        if (input.isEmpty())
            return Acceptable;
        for (const QChar c : input) {
            if (c < u'0' || c > u'9')
                return Invalid;
        }
        bool ok = false;
        const qulonglong value = input.toULongLong(&ok);
        return ok && value <= std::numeric_limits<uint32_t>::max() ? Acceptable : Invalid;
    }
};

// The seed's field: as wide as the largest seed in the field's font now
// (the window's zoom changes it), and with no height of its own, so that it
// takes that of the row it shares.
class SeedEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    QSize sizeHint() const override { return {seedWidth(), QLineEdit::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {seedWidth(), QLineEdit::minimumSizeHint().height()}; }

private:
    int seedWidth() const
    {
        const QFontMetrics metrics = fontMetrics();
        return metrics.horizontalAdvance(QStringLiteral("4294967295")) + 2 * metrics.averageCharWidth();
    }
};

} // namespace

HistoryPage::HistoryPage(const RunHistory &history, std::function<QImage(qreal ratio)> schemePicture,
                         QWidget *parent)
    : QWidget(parent),
      m_history(history),
      m_schemePicture(std::move(schemePicture)),
      m_chart(new HistoryChart(history, this)),
      m_scrollBar(new QScrollBar(Qt::Horizontal, this)),
      m_why(new WrappedText(WhyLines, this)),
      m_seed(new QLabel(this)),
      m_runSeed(new SeedEdit(this)),
      m_dropped(new QLabel(this)),
      m_replay(new QPushButton(QStringLiteral("Replay"), this)),
      m_save(new QPushButton(QStringLiteral("Save…"), this)),
      m_savePicture(new QPushButton(QStringLiteral("Save picture…"), this)),
      m_savePanel(new SavePanel(this))
{
    setObjectName(QStringLiteral("HistoryPage"));
    setAccessibleName(QStringLiteral("History of the run"));
    m_chart->setObjectName(QStringLiteral("HistoryChart"));
    m_chart->setAccessibleName(QStringLiteral("Chart of the run"));
    m_scrollBar->setObjectName(QStringLiteral("HistoryScrollBar"));
    m_scrollBar->setAccessibleName(QStringLiteral("Frames shown"));
    m_why->setObjectName(QStringLiteral("WhyText"));
    m_why->setAccessibleName(QStringLiteral("Why this frame"));
    m_seed->setObjectName(QStringLiteral("SeedText"));
    m_seed->setAccessibleName(QStringLiteral("Seed of the run"));
    m_runSeed->setObjectName(QStringLiteral("RunSeedEdit"));
    m_runSeed->setAccessibleName(QStringLiteral("Seed to run with"));
    m_runSeed->setPlaceholderText(QStringLiteral("Run seed"));
    m_runSeed->setToolTip(QStringLiteral("A seed typed here starts every Run from it, so that each Run is the same "
                                         "run; empty, each Run draws on. A lesson may set it."));
    m_runSeed->setValidator(new SeedValidator(m_runSeed));
    m_dropped->setObjectName(QStringLiteral("DroppedText"));
    m_dropped->setAccessibleName(QStringLiteral("Frames dropped"));
    m_replay->setObjectName(QStringLiteral("ReplayBtn"));
    m_save->setObjectName(QStringLiteral("SaveBtn"));
    m_savePicture->setObjectName(QStringLiteral("SavePictureBtn"));
    m_replay->setToolTip(QStringLiteral("Runs this run again from the same seed and parameters, frame for frame"));
    m_save->setToolTip(QStringLiteral("Saves the run's frames as a CSV file"));
    m_savePicture->setToolTip(QStringLiteral("Saves a print-sized PNG picture: the run's values and seed, the scheme "
                                             "and the chart at the frame chosen, and why that frame came out as it "
                                             "did"));

    m_dropped->setWordWrap(true);
    m_dropped->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *side = m_side = new QVBoxLayout;
    side->setSpacing(PageSpacing);
    side->addWidget(m_seed);
    // The seed to run with beside Replay, as high as the button: the column
    // keeps its height, which the why-text below needs.
    auto *seeds = m_seeds = new QHBoxLayout;
    seeds->setSpacing(PageSpacing);
    seeds->addWidget(m_replay);
    seeds->addWidget(m_runSeed);
    m_runSeed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    side->addLayout(seeds);
    side->addWidget(m_save);
    side->addWidget(m_savePicture);
    side->addWidget(m_savePanel);
    side->addWidget(m_dropped, 1);

    auto *grid = m_grid = new QGridLayout(this);
    grid->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    grid->setSpacing(PageSpacing);
    grid->addWidget(m_chart, 0, 0);
    grid->addLayout(side, 0, 1, 2, 1);
    grid->addWidget(m_scrollBar, 1, 0);
    grid->addWidget(m_why, 2, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);

    setTabOrder(m_chart, m_scrollBar);
    setTabOrder(m_scrollBar, m_replay);
    setTabOrder(m_replay, m_runSeed);
    setTabOrder(m_runSeed, m_save);
    setTabOrder(m_save, m_savePicture);

    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refresh(false); });
    m_scrollBarTimer.setSingleShot(true);
    connect(&m_scrollBarTimer, &QTimer::timeout, this, &HistoryPage::syncScrollBar);
    connect(m_chart, &HistoryChart::viewChanged, this, [this] {
        syncScrollBar();
        showExplanation();
        if (const int64_t chosen = chosenFrame(); chosen != m_chosen) {
            m_chosen = chosen;
            emit frameChosen(chosen);
        }
    });
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &HistoryPage::scrolledByUser);
    connect(m_replay, &QPushButton::clicked, this, &HistoryPage::replayRequested);
    connect(m_runSeed, &QLineEdit::textEdited, this, &HistoryPage::runSeedEdited);
    connect(m_save, &QPushButton::clicked, this, &HistoryPage::chooseCsvFile);
    connect(m_savePicture, &QPushButton::clicked, this, &HistoryPage::choosePictureFile);
    connect(m_savePanel, &SavePanel::busyChanged, this, &HistoryPage::enableSaves);
    refreshNow();
}

int HistoryPage::refreshInterval() const
{
    const QScreen *shown = screen();
    qreal rate = shown ? shown->refreshRate() : UsualRefreshRate;
    if (!(rate >= 1.0))
        rate = UsualRefreshRate;
    return std::max(1, static_cast<int>(std::ceil(MillisecondsPerSecond / rate)));
}

void HistoryPage::framesRecorded()
{
    if (!isVisible()) {
        m_refreshDue = true;
        return;
    }
    // Refreshed right after a frame, once a refresh interval has passed:
    // the repaint it asks for then comes before the frame timer's next tick
    // is due, rather than in its way. The timer shows the last frames once
    // frames stop coming.
    const int interval = refreshInterval();
    if (!m_refreshed.isValid() || m_refreshed.hasExpired(interval)) {
        refresh(false);
        return;
    }
    m_refreshTimer.start(interval);
}

void HistoryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshNow();
}

void HistoryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    giveRoomToExplanation();
}

void HistoryPage::giveRoomToExplanation()
{
    // Above the text: the chart at its smallest with the scroll bar under
    // it, beside the seed and the buttons.
    const QMargins margins = m_grid->contentsMargins();
    const int spacing = m_grid->verticalSpacing();
    const int above = std::max(m_chart->minimumSizeHint().height() + spacing + m_scrollBar->sizeHint().height(),
                               m_side->minimumSize().height());
    m_why->setRoom(height() - margins.top() - margins.bottom() - spacing - above);
}

void HistoryPage::refreshNow()
{
    refresh(true);
}

void HistoryPage::refresh(bool everything)
{
    m_refreshDue = false;
    m_refreshTimer.stop();
    m_refreshed.start();
    m_chart->refresh();
    m_chosen = chosenFrame();
    if (everything || !m_scrollBarSynced.isValid() || m_scrollBarSynced.hasExpired(ScrollBarIntervalMs))
        syncScrollBar();
    else if (!m_scrollBarTimer.isActive())
        m_scrollBarTimer.start(static_cast<int>(ScrollBarIntervalMs - m_scrollBarSynced.elapsed()));
    showExplanation();

    const RunOrigin &origin = m_history.Origin();
    const bool seedKnown = m_history.HasRun() && origin.SeedKnown;
    m_seed->setText(
        seedKnown
            ? QStringLiteral("Seed: %1%2").arg(origin.Seed).arg(origin.Replay ? QStringLiteral(" (replay)") : QString())
            : QStringLiteral("Seed: –"));
    m_replay->setEnabled(seedKnown);
    const FrameHistory &frames = m_history.Frames();
    enableSaves();
    m_dropped->setText(frames.Dropped() > 0 ? QStringLiteral("%1 oldest frames dropped; the newest %2 are kept.")
                                                  .arg(frames.Dropped())
                                                  .arg(frames.Count())
                                            : QString());
}

int64_t HistoryPage::chosenFrame() const
{
    const HistoryView &view = m_chart->view();
    return view.HasSelection() ? view.Explained() : 0;
}

void HistoryPage::choose(int64_t frame)
{
    m_chart->refresh();
    HistoryView &view = m_chart->view();
    view.Select(frame == 0 ? view.Last() : frame);
    m_chosen = chosenFrame();
    m_chart->update();
    syncScrollBar();
    showExplanation();
}

void HistoryPage::setZoom(int percent)
{
    const auto scaled = [percent](int length) { return static_cast<int>(std::lround(length * percent / 100.0)); };
    m_grid->setContentsMargins(scaled(PageMargin), scaled(PageMargin), scaled(PageMargin), scaled(PageMargin));
    m_grid->setSpacing(scaled(PageSpacing));
    m_side->setSpacing(scaled(PageSpacing));
    m_seeds->setSpacing(scaled(PageSpacing));
    // The scroll bar as thick as the form's, which the zoom makes thicker.
    m_scrollBar->setMinimumHeight(0);
    m_scrollBar->setMaximumHeight(QWIDGETSIZE_MAX);
    if (percent != 100)
        m_scrollBar->setFixedHeight(scaled(m_scrollBar->sizeHint().height()));
    m_chart->setZoom(percent / 100.0);
    giveRoomToExplanation();
}

void HistoryPage::showRunSeed(std::optional<uint32_t> seed)
{
    m_runSeed->setText(seed ? QString::number(*seed) : QString());
}

void HistoryPage::syncScrollBar()
{
    m_scrollBarTimer.stop();
    m_scrollBarSynced.start();
    const HistoryView &view = m_chart->view();
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setRange(0, static_cast<int>(view.LastScrollPosition() - view.First()));
    m_scrollBar->setPageStep(static_cast<int>(std::min<int64_t>(view.VisibleFrames(), INT32_MAX)));
    m_scrollBar->setSingleStep(static_cast<int>(std::min<int64_t>(view.FramesPerColumn(), INT32_MAX)));
    m_scrollBar->setValue(static_cast<int>(view.FirstVisible() - view.First()));
}

void HistoryPage::scrolledByUser(int value)
{
    HistoryView &view = m_chart->view();
    view.ScrollTo(view.First() + value);
    m_chart->update();
}

void HistoryPage::showExplanation()
{
    const FrameHistory &frames = m_history.Frames();
    const HistoryView &view = m_chart->view();
    QString text;
    if (frames.Empty())
        text = QStringLiteral("Run or Step starts a run; the page then shows its frames and why each one "
                              "came out as it did.");
    else
        text = ExplainFrame(m_history,
                            std::clamp(view.Explained(), frames.FirstFrame(), frames.LastFrame()) - frames.FirstFrame(),
                            QLocale().decimalPoint());
    if (text == m_why->text())
        return;
    m_why->setText(text);
    setAccessibleDescription(text);
    m_chart->setAccessibleDescription(text);
}

void HistoryPage::enableSaves()
{
    const bool free = !m_savePanel->busy();
    m_save->setEnabled(free && !m_history.Frames().Empty());
    m_savePicture->setEnabled(free);
}

QMessageBox *HistoryPage::saveFailedBox() const
{
    return m_savePanel->failureBox();
}

bool HistoryPage::mayClose(std::function<void()> closeWindow)
{
    return m_savePanel->mayClose(std::move(closeWindow));
}

void HistoryPage::chooseCsvFile()
{
    const FileChoice choice =
        ChooseFileToSave(this, {QStringLiteral("Save the run as CSV"), QStringLiteral("csv"),
                                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                {CsvForProgramsFilter(), CsvForSpreadsheetFilter(), QStringLiteral("All files (*)")},
                                QStringLiteral("velmora-run.csv"), QStringLiteral("csv")});
    if (!choice.path.isEmpty())
        saveCsv(choice.path, choice.filter == CsvForSpreadsheetFilter());
}

void HistoryPage::choosePictureFile()
{
    const FileChoice choice =
        ChooseFileToSave(this, {QStringLiteral("Save a picture of the run as PNG"), QStringLiteral("picture"),
                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                {QStringLiteral("PNG pictures (*.png)"), QStringLiteral("All files (*)")},
                                QStringLiteral("velmora-run.png"), QStringLiteral("png")});
    if (!choice.path.isEmpty())
        savePicture(choice.path);
}

bool HistoryPage::saveCsv(const QString &path, bool forSpreadsheet)
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(VELMORA_VERSION);
    const CsvProgram program{QCoreApplication::applicationName(), version};
    const CsvFormat format = forSpreadsheet ? CsvFormat::ForSpreadsheet(QLocale()) : CsvFormat::ForPrograms();
    // The frames as they are now; the run goes on meanwhile.
    return m_savePanel->save(path, [run = m_history.Snapshot(), program, format](FileSink &sink,
                                                                                   std::atomic<double> &progress) {
        return WriteHistoryCsv(sink, run, program, &progress, format);
    });
}

PictureCaption HistoryPage::pictureCaption() const
{
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("Velmora_1");
    return HistoryPictureCaption(program, m_history, chosenFrame(), QLocale().decimalPoint());
}

HistoryPicture HistoryPage::composedPicture() const
{
    const QImage scheme = m_schemePicture ? m_schemePicture(PictureSchemeRatio) : QImage();
    const auto drawChart = [chart = m_chart](QPainter &painter, QSize size) {
        chart->paintPicture(painter, size, PictureChartScale);
    };
    return ComposeHistoryPicture(pictureCaption(), scheme, drawChart, font());
}

QImage HistoryPage::picture() const
{
    return composedPicture().image;
}

bool HistoryPage::savePicture(const QString &path)
{
    // Drawn here, encoded and written on the save's thread.
    return m_savePanel->savePng(path, picture());
}
