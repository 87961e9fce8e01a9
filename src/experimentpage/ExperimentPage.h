#pragma once

#include "experiment/ExperimentCsv.h"
#include "experiment/ExperimentRunner.h"
#include "experiment/ExperimentSummary.h"
#include "simulation/RunOrigin.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ExperimentChart;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTreeWidget;
class SavePanel;

// The "Experiment" page: many runs of the unit for each value of one varied
// parameter, the others as the Data-in page has them, on every core while the
// other pages go on working. The settings, Start and Cancel with the progress,
// the chart of the runs' results beside the exact theory, the runs of a value
// chosen on the chart in a panel beside it (each of which can be replayed on
// the Demonstration page), and "Save…" (the table as CSV) and "Save
// picture…" (the chart as a print-sized PNG).
class ExperimentPage : public QWidget {
    Q_OBJECT

public:
    // `baseParameters` reads the Data-in page's values; it throws
    // std::exception with the reason when they cannot be read.
    explicit ExperimentPage(std::function<SimulationParameters()> baseParameters, QWidget *parent = nullptr);
    ~ExperimentPage() override;

    // The settings as the controls give them, the base set not yet read.
    ExperimentDefinition definitionFromControls() const;
    void setDefinition(const ExperimentDefinition &definition);
    // Why the controls' settings cannot start an experiment whatever the
    // Data-in page says (a range that ends before it starts, a seed beyond
    // 32 bits); empty when they can.
    QString settingsProblem() const;
    // The settings back to those the page showed when it was built (the
    // seed it drew then too); a running or finished experiment keeps its
    // runs, its chart and its table.
    void resetSettings();

    // Starts the experiment with the controls' settings (and `threads`
    // workers, 0 for one per core). False, with a message, when it cannot.
    bool start(unsigned threads = 0);
    void cancel();
    bool running() const { return m_runner != nullptr; }
    // Takes what the workers have finished, as the page's timer does.
    void collect();

    const ExperimentTable &table() const { return m_table; }
    ExperimentChart *chart() const { return m_chart; }
    QLabel *progress() const { return m_progress; }
    // The runs of the chosen value, in the panel beside the chart, which is
    // shown once a value has been chosen.
    QTreeWidget *runList() const { return m_runList; }
    QWidget *runsPanel() const { return m_runsPanel; }
    // Closes the panel: the chart has the page's width again.
    void closeRuns();
    // The origin of run `run` (0-based) of the value at `valueIndex`.
    RunOrigin originOf(int valueIndex, int run) const;
    void replayRun(int valueIndex, int run);

    // Save through the page's SavePanel: asked about a link or a file to
    // replace first, then written on the save's thread. False when it
    // failed at once; SavePanel::saveFinished tells how it ended.
    // `forSpreadsheet`: the numbers as a spreadsheet in the user's language
    // reads them (CsvFormat::ForSpreadsheet), not as programs do.
    bool saveCsv(const QString &path, bool forSpreadsheet = false);
    bool savePicture(const QString &path);
    SavePanel *savePanel() const { return m_savePanel; }
    // Whether the window may close now (see SavePanel::mayClose).
    bool mayClose(std::function<void()> closeWindow);
    // The chart with its title line, print-sized.
    QImage picture() const;
    QMessageBox *messageBox() const { return m_messageBox; }
    // The page at the window's zoom (100 to 400): its margins and spacings,
    // and the smaller texts (the reading, the chart's, the progress) a little
    // smaller than the page's font, which the window's zoom sets; the same
    // page whichever zoom it was built at.
    void setZoom(int percent);

signals:
    void replayRequested(const RunOrigin &origin);
    // Every run done, or cancelled.
    void finished();

private:
    // The smaller texts' font: the page's, two pixels smaller (8 at least).
    QFont smallFont() const;
    void buildSettings(QWidget *page);
    void sweptChanged();
    void measureChanged();
    void drawSeed();
    void startClicked();
    void poll();
    void finish();
    void showChart();
    void updateProgress();
    void updateChart();
    void buildRunsPanel(QWidget *parent);
    void showRunsOf(int valueIndex);
    void replayChosenRun();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void chooseCsvFile();
    void choosePictureFile();
    void report(const QString &text);
    QString valueLabel(int valueIndex) const;
    QString titleLine() const;
    QString readingText() const;

    std::function<SimulationParameters()> m_baseParameters;
    // The settings as the page was first shown, for Reset.
    ExperimentDefinition m_startSettings;
    QStackedWidget *m_views;
    QComboBox *m_swept;
    QDoubleSpinBox *m_from;
    QDoubleSpinBox *m_to;
    QDoubleSpinBox *m_step;
    QSpinBox *m_runs;
    QComboBox *m_measure;
    QSpinBox *m_cap;
    QSpinBox *m_countFrames;
    QLineEdit *m_seed;
    QPushButton *m_drawSeed;
    ExperimentChart *m_chart;
    QLabel *m_reading;
    QPushButton *m_settingsOrChart;
    QPushButton *m_start;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QPushButton *m_savePicture;
    QLabel *m_progress;
    SavePanel *m_savePanel;
    QSplitter *m_chartAndRuns = nullptr;
    // The page's layouts with their margins and spacings at 100 %.
    struct ZoomedLayout {
        QLayout *layout;
        int margin;
        int spacing;
        int horizontalSpacing; // a form's; -1 for a box
    };
    QList<ZoomedLayout> m_zoomedLayouts;
    QWidget *m_runsPanel = nullptr;
    QTreeWidget *m_runList = nullptr;
    QLabel *m_runsTitle = nullptr;
    // The value whose runs the panel lists, or -1 while it is closed.
    int m_runsValue = -1;
    bool m_runsPanelSized = false;
    QPointer<QMessageBox> m_messageBox;

    std::unique_ptr<ExperimentRunner> m_runner;
    ExperimentTable m_table;
    // The results of each value, and their summaries.
    std::vector<std::vector<RunResult>> m_byValue;
    std::vector<ValueSummary> m_summaries;
    std::vector<bool> m_theoryKnown;
    QTimer m_pollTimer;
    QElapsedTimer m_elapsed;
    qint64 m_finishedAfterMs = 0;
    bool m_cancelled = false;
};
