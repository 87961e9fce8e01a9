#pragma once

#include "DataInControls.h"
#include "ErrorReport.h"
#include "ExperimentSettings.h"
#include "FittedLabels.h"
#include "FramePresenter.h"
#include "FrameTimer.h"
#include "history/HistoryRecorder.h"
#include "ShownFrame.h"

#include "zoom/WindowZoom.h"

#include "scheme/Beeper.h"
#include "scheme/Scheme.h"
#include "simulation/RunControl.h"
#include "history/RunHistory.h"
#include "simulation/Simulation.h"
#include "simulation/TimeOfDayClock.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>

class ExperimentPage;
class HelpController;
class HistoryPage;
class LessonActions;
class QChildEvent;
class QContextMenuEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QMessageBox;
class QResizeEvent;
class QShortcut;
class QShowEvent;
class QTimer;
class QToolButton;
class QAction;
class QWindow;
class ScreenCentring;

namespace Ui {
class PagesDlg;
}

// The program's window: the "Data-in" page with the parameter controls, the
// "Demonstration" page with the scheme, and the Step and Run/Stop buttons.
class TPagesDlg : public QDialog, private RunControlPanel {
    Q_OBJECT

public:
    // Without a beeper or clock the system's are used.
    explicit TPagesDlg(Beeper *beeper = nullptr, const TimeOfDayClock *clock = nullptr, QWidget *parent = nullptr);
    ~TPagesDlg() override;

    Simulation &simulation() { return m_simulation; }
    const Scheme &scheme() const { return m_scheme; }
    const FrameTimer &frameTimer() const { return m_frameTimer; }
    const ErrorReport &errorReport() const { return m_errorReport; }
    // The message box of the last failed read, while it is open.
    QMessageBox *dataMismatchBox() const { return m_dataMismatchBox; }
    const RunHistory &history() const { return m_history; }
    // The "History" page, once it has been shown.
    HistoryPage *historyPage() const { return m_historyPage; }
    // Which frame the "Demonstration" page shows.
    const ShownFrame &shownFrame() const { return *m_shownFrame; }
    // The "Experiment" page, once it has been shown.
    ExperimentPage *experimentPage() const { return m_experimentPage; }
    // F1, What's This, the handbook and the sheet of keys.
    HelpController *help() const { return m_help; }
    // Open lesson…, Save lesson… and Reset.
    LessonActions &lessons() const { return *m_lessons; }
    // Opens the lesson at `path` as "Open lesson…" does; the reason it was
    // not opened, or empty.
    QString openLesson(const QString &path);

    // Closes the window, unless a save is under way: then asks whether to
    // finish it first or to stop it (HistoryPage::mayClose).
    void reject() override;

public slots:
    void ScrollBar1Change();
    void ScrollBar2Change();
    void ScrollBar3Change();
    void ScrollBar4Change();
    void ScrollBar5Change();
    void TrackBar1Change();
    void TrackBar2Change();
    void FormActivate();
    void OKBtnClick();
    void Button1Click();
    void Timer1Timer();
    void PaintBox1Paint();
    // Shows the "Demonstration" page and draws the whole scheme on PaintBox1;
    // also what the run control calls for a redraw.
    void DrawScheme() override;
    // "Replay" on the History page: the run shown there, again.
    void ReplayBtnClick();
    // "Pause"/"Resume" (also Ctrl+Space and the Pause key).
    void PauseBtnClick();
    // The frame before or after the one shown (Ctrl+Left, Ctrl+Right); back
    // from the newest frame pauses a running demonstration.
    void BackBtnClick();
    void ForwardBtnClick();
    // "Slower" and "Faster": a longer or shorter pause between frames.
    void SlowerBtnClick();
    void FasterBtnClick();

    // The whole window at `percent` of its designed size (one of
    // ZoomSteps::All()); in full screen or a window made larger by hand, the
    // form is laid out at that zoom in the middle of the window, as long as
    // it fits there.
    void setZoom(int percent);
    void zoomIn();
    void zoomOut();
    void resetZoom();
    int zoom() const { return m_windowZoom.percent(); }
    // Fills the screen with the largest zoom that fits, or gives the window
    // back the place, size and zoom it had.
    void toggleFullScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // A menu of the window (the background's, the zoom button's, the Lesson
    // button's) takes the zoom's font before it first shows.
    void childEvent(QChildEvent *event) override;

private:
    // RunControlPanel. OKBtn's caption is the designed run flag ("Run":
    // stopped, "Stop": started); the frame timer's interval says whether the
    // frames come (0: paused or stopped). Neither is kept anywhere else.
    QString runCaption() const override;
    void setRunCaption(const QString &caption) override;
    void enableStep() override;
    ParameterTexts parameterTexts() const override;
    void setTimerInterval(int32_t milliseconds) override;
    int32_t timerInterval() const override;
    void changeTimerInterval(int32_t milliseconds) override;
    void setPauseText(const QString &text) override;
    void showDataMismatch() override;

    // Shows frame `frame` of the run on the "Demonstration" page, and the
    // History page explains it; the newest (or 0) follows the frames again.
    void showFrame(int64_t frame);
    // Back to the newest frame before the run goes on.
    void leavePastFrame();
    // The frame chosen on the History page's chart, while nothing runs.
    void frameChosenOnChart(int64_t frame);
    // The scheme at `frame` (0: the newest) for the History page's picture,
    // drawn afresh at `ratio` pixels for each of the canvas's.
    QImage schemePicture(int64_t frame, qreal ratio);
    // The last frame over a platform paint's redraw, when the run has one.
    void drawLastFrame();
    // The pause, resume, frame and speed controls, after the run changed.
    void updateRunButtons();
    void showPause(int32_t pause);
    // The pause between frames of a run that has a neuron (what Slower and
    // Faster change); 0, Step only, stays so.
    int32_t runPause() const;
    // Whether the history holds frames, and of the run the simulation has
    // now (a new run starts the history over with its first redraw).
    bool hasFramesOfThisRun() const;
    void addRunKeys();
    // The menu of every page's background: pause and speed beside the zoom.
    QMenu *backgroundMenu();
    void updateBackgroundMenu();
    // The labels grown to their texts, but for those that keep their room.
    void adoptLabels();
    // The frame keys of the "Demonstration" page while it is in front.
    void enableFrameKeys();

    // OKBtnClick's queued call: RunControl::RunStop, guarded.
    void performRunStop();
    // ReplayBtnClick's queued call: RunControl::Replay, guarded.
    void performReplay();
    // The decimal separator of the user's locale.
    QString decimalSeparator() const;
    // The dialog's own font, which its controls inherit.
    void applyDialogFont();
    // The Designer form's controls, made in the dialog's font.
    void setUpForm();
    // The bold labels' sizes and colours, and the scheme's face.
    void applyDesignedFonts();
    void localizeDesignedNumbers();
    void localizeRangeTips();
    // The rows of labels; those of the Data-in page pending (fitted when it
    // is next seen) where `dataInWhenSeen`.
    void fitLabelsInRows(bool dataInWhenSeen = false);
    void setValueText(QLabel *label, const QString &text);
    void connectHandlers();
    void addHistoryPage();
    void buildHistoryPage();
    void addExperimentPage();
    void buildExperimentPage();
    // A run of the experiment, replayed on the Demonstration page (queued).
    void replayExperimentRun(const RunOrigin &origin);
    void addPageKeys();
    // A mark of the keyboard focus on the controls whose style shows none.
    void showFocusMarks();
    void addHelp();
    void addLessonActions();
    // The seed typed on the History page: digits, or empty for none.
    void runSeedEdited(const QString &text);
    // Brings the next (+1) or previous (-1) page to the front, as QTabWidget
    // does for Ctrl+Tab.
    void switchPage(int direction);
    // The zoom's keys, its button by the page tabs and its menu entries.
    void addZoomControls();
    // Lays the form out at `percent`, centred in a window of size `window`.
    void layOutZoomed(int percent, QSize window);
    // The form at the largest zoom that fits the window as it is now.
    void layOutForWindow();
    // The largest zoom whose form fits in a window of `window`'s size.
    int zoomFitting(QSize window) const;
    // The zoom on the scheme's paint box, the zoom button and the menus.
    void showZoom();
    // `menu` in its own font at the window's zoom: a popup takes no font
    // from the window it belongs to.
    void zoomMenu(QMenu &menu) const;
    // The labels fitted again to their texts in the fonts of the zoom.
    void refitLabels();

    // Runs a handler's body; a failure is reported instead of crossing the
    // event loop.
    template <typename Action>
    void guarded(Action &&action) noexcept;
    void reportFailure(const std::exception &error) noexcept;

    std::unique_ptr<Ui::PagesDlg> ui;
    std::unique_ptr<Beeper> m_systemBeeper;
    Beeper &m_beeper;
    SystemTimeOfDayClock m_systemClock;
    Simulation m_simulation;
    Scheme m_scheme;
    QTimer *Timer1;
    FrameTimer m_frameTimer;
    ErrorReport m_errorReport;
    FittedLabels m_fittedLabels;
    RunHistory m_history;
    HistoryRecorder m_recorder;
    std::unique_ptr<FramePresenter> m_framePresenter;
    std::unique_ptr<RunControl> m_runControl;
    // The frame the scheme shows. The History page's chosen frame is its
    // own: while the run goes the chart explains a frame and the scheme goes
    // on; paused, the two are one, and each choice is handed to the other.
    std::unique_ptr<ShownFrame> m_shownFrame;
    QList<QShortcut *> m_frameKeys;
    std::unique_ptr<DataInControls> m_dataIn;
    LessonActions *m_lessons = nullptr;
    QWidget *TabSheet3 = nullptr;
    HistoryPage *m_historyPage = nullptr; // a child of TabSheet3
    QWidget *TabSheet4 = nullptr;
    ExperimentPage *m_experimentPage = nullptr; // a child of TabSheet4
    // Its settings from a lesson, kept until it is built.
    ExperimentSettings m_experimentSettings;
    HelpController *m_help = nullptr;     // a child of the dialog
    QPointer<QMessageBox> m_dataMismatchBox;
    QPointer<QWindow> m_watchedWindow;
    bool m_activated = false;

    WindowZoom m_windowZoom;
    // The zoom and place to return to when full screen ends.
    int m_zoomBeforeFullScreen = 100;
    QRect m_geometryBeforeFullScreen;
    // Leaving full screen, the window asks again for the size it had before
    // while the window system gives it another, for a moment and a few times
    // at most (Qt 6.4 on Wayland may take the window's decorations off the
    // size it is given back).
    void askForSizeBeforeFullScreen();
    QSize m_sizeLeavingFullScreen;
    QDeadlineTimer m_leavingFullScreen;
    int m_sizeRequestsLeft = 0;
    ScreenCentring *m_centring = nullptr;
    QToolButton *m_zoomButton = nullptr;
    QList<QAction *> m_zoomActions;
    QAction *m_fullScreenAction = nullptr; // one of m_zoomActions, checked in full screen
    QMenu *m_zoomMenu = nullptr; // the button's, made when first opened
    // The background's: the run's pause and speed, the lessons, then the
    // zoom's; made when first opened.
    QMenu *m_backgroundMenu = nullptr;
    QAction *m_pauseAction = nullptr;
    QAction *m_slowerAction = nullptr;
    QAction *m_fasterAction = nullptr;
};
