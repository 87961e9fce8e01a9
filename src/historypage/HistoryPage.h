#pragma once

#include "HistoryPicture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class HistoryChart;
class QGridLayout;
class QHBoxLayout;
class SavePanel;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QScrollBar;
class QShowEvent;
class QVBoxLayout;
class RunHistory;
class WrappedText;

// The "History" page: the chart of the run with its scroll bar, why the
// frame chosen on it (by default the newest) came out as it did, the run's
// seed with "Replay", the seed that Run starts from when one is typed, and
// "Save…" (the frames as CSV) and "Save picture…" (a print-sized PNG: the
// run's values, the scheme and the chart at the frame chosen, and why it
// came out as it did). Files are written only when asked, on a thread of
// their own while the run goes on, with their progress and a Cancel on the
// page (SavePanel).
//
// New frames reach the page through framesRecorded(), right after each frame;
// it shows them at most at the screen's refresh rate, and only while it is
// visible.
class HistoryPage : public QWidget {
    Q_OBJECT

public:
    // `schemePicture` gives the scheme at the frame chosen on the chart (the
    // newest while it follows the frames), drawn afresh at the ratio it is
    // handed: that many pixels for each of the canvas's.
    HistoryPage(const RunHistory &history, std::function<QImage(qreal ratio)> schemePicture,
                QWidget *parent = nullptr);

    void framesRecorded();
    // Shows the history as it stands, at once.
    void refreshNow();
    // Milliseconds between two refreshes while frames arrive.
    int refreshInterval() const;
    bool refreshPending() const { return m_refreshTimer.isActive(); }

    // Save the run as it is now to `path` (the name the user chose): asked
    // about first where it is a link or a file to be replaced, then written
    // on the save's thread; a failure is reported in a message box. False
    // when it failed at once; SavePanel::saveFinished tells how it ended.
    // `forSpreadsheet`: the numbers as a spreadsheet in the user's language
    // reads them (CsvFormat::ForSpreadsheet), not as programs do.
    bool saveCsv(const QString &path, bool forSpreadsheet = false);
    bool savePicture(const QString &path);
    SavePanel *savePanel() const { return m_savePanel; }
    // Whether the window may close now (see SavePanel::mayClose).
    bool mayClose(std::function<void()> closeWindow);
    // The picture "Save picture…" writes, print-sized whatever the screen
    // and the zoom: the title (the program, the run's values and seed, the
    // frame chosen), the scheme at that frame beside the chart, and the
    // frame's why-text (see ComposeHistoryPicture).
    QImage picture() const;
    // The same with where its parts went.
    HistoryPicture composedPicture() const;
    // Its words: the title line and the why-text.
    PictureCaption pictureCaption() const;

    // The frame chosen on the chart, 0 while it follows the newest.
    int64_t chosenFrame() const;
    // Chooses `frame` on the chart (0: the newest, followed again), without
    // frameChosen().
    void choose(int64_t frame);
    // Shows the seed every Run starts from, or none.
    void showRunSeed(std::optional<uint32_t> seed);

    // The page at the window's zoom, in per cent: the chart drawn at it, and
    // the page's margins and spacing grown with it (the controls take the
    // window's zoomed font).
    void setZoom(int percent);

    HistoryChart *chart() const { return m_chart; }
    QLineEdit *runSeedEdit() const { return m_runSeed; }
    // The message box of the last failed save, while it is open.
    QMessageBox *saveFailedBox() const;

signals:
    void replayRequested();
    // The user chose a frame on the chart (0: the newest again).
    void frameChosen(qint64 frame);
    // The user typed a seed for Run: digits, or empty for none.
    void runSeedEdited(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void chooseCsvFile();
    void choosePictureFile();
    void enableSaves();
    // Shows the history; the scroll bar only when due, unless `everything`.
    void refresh(bool everything);
    void syncScrollBar();
    void scrolledByUser(int value);
    void showExplanation();
    // Gives the why-text all the height that the chart and the buttons can
    // spare.
    void giveRoomToExplanation();

    const RunHistory &m_history;
    std::function<QImage(qreal ratio)> m_schemePicture;
    HistoryChart *m_chart;
    QScrollBar *m_scrollBar;
    WrappedText *m_why;
    QLabel *m_seed;
    QLineEdit *m_runSeed;
    QLabel *m_dropped;
    QPushButton *m_replay;
    QPushButton *m_save;
    QPushButton *m_savePicture;
    QGridLayout *m_grid;
    QVBoxLayout *m_side;
    QHBoxLayout *m_seeds;
    // The chosen frame as the dialog last knew it (the chart's view holds the
    // choice): frameChosen() tells only a choice that differs from it.
    int64_t m_chosen = 0;
    SavePanel *m_savePanel;
    QTimer m_refreshTimer;
    QElapsedTimer m_refreshed;
    QTimer m_scrollBarTimer;
    QElapsedTimer m_scrollBarSynced;
    bool m_refreshDue = false;
};
