#include "TPagesDlg.h"

#include "placement/ScreenCentring.h"
#include "ui_PagesDlg.h"

#include "experimentpage/ExperimentPage.h"
#include "help/HelpController.h"
#include "historypage/HistoryPage.h"
#include "DeferredButtonMenu.h"
#include "LessonActions.h"
#include "SolidBackground.h"
#include "TabFrameStyle.h"

#include "focus/FocusMarkStyle.h"
#include "numbertext/NumberFormat.h"
#include "scheme/FrameDisplay.h"
#include "scheme/SchemePaintBox.h"
#include "simulation/RunOrigin.h"
#include "simulation/SimulationParameters.h"
#include "scheme/SchemeDescription.h"
#include "scheme/SchemePalette.h"
#include "simulation/PauseSteps.h"
#include "zoom/ZoomSteps.h"

#include <QAbstractSlider>
#include <QAction>
#include <QChildEvent>
#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPair>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QResizeEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSize>
#include <QSlider>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <stdexcept>

namespace {

// "MS Sans Serif" 8 points at 96 dpi, and the bold variants of the labels.
constexpr int DialogFontPixels = 11;
constexpr int BoldFontPixels = 12;
// "MS Sans Serif" first; then a face with the widths of Arial, close to its
// own, so that the designed layout holds (the package depends on Liberation
// Sans); then the system's sans-serif, in which the labels are fitted to
// their rows (see FittedLabels).
const QStringList DesignedFamilies{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                   QStringLiteral("Arial")};
const QString DesignedSeparator = QStringLiteral(",");
// How long after leaving full screen, and how many times, the window asks
// again for its size from before.
constexpr int LeavingFullScreenMs = 1000;
constexpr int LeavingFullScreenRequests = 3;

} // namespace

TPagesDlg::TPagesDlg(Beeper *beeper, const TimeOfDayClock *clock, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::PagesDlg>()),
      m_systemBeeper(beeper ? nullptr : std::make_unique<SystemBeeper>()),
      m_beeper(beeper ? *beeper : *m_systemBeeper),
      m_simulation(clock ? *clock : m_systemClock),
      m_scheme(m_simulation.Parameters, m_simulation.State, m_beeper),
      Timer1(new QTimer(this)),
      m_frameTimer(*Timer1),
      m_errorReport(this),
      m_recorder(m_simulation, m_history)
{
    // The form's controls inherit the dialog's font as they are made,
    // instead of having it changed under them afterwards, which would lay
    // each of them out again.
    applyDialogFont();
    setUpForm();
    Timer1->setObjectName(QStringLiteral("Timer1"));

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The form's designed size is the smallest; a larger window shows the
    // form zoomed (see resizeEvent).
    setMinimumSize(size());
    setSizeGripEnabled(false);

    // The bevel is a divider drawn along its right edge.
    ui->Bevel1->setFrameRect(QRect(ui->Bevel1->width() - 2, 0, 2, ui->Bevel1->height()));

    // The scheme's paint box and its panel share one background.
    ui->Panel3->setBackgroundRole(ui->PaintBox1->backgroundRole());
    ui->Panel3->setAutoFillBackground(true);
    // A frame's new read-outs on the Demonstration page are repainted on the
    // page alone, over the colour of the pane beneath it.
    new SolidBackground(*ui->TabSheet2);
    // Likewise the count of frames, over the window's colour below the pages.
    new SolidBackground(*ui->Panel2);
    // The pages' frame, which the style draws line by line at every size,
    // is stretched from a picture of it (as quick at 400 % as at 100 %).
    UseTabFrameStyle(*ui->PageControl1);

    applyDesignedFonts();
    localizeDesignedNumbers();
    localizeRangeTips();
    addZoomControls();
    // The designed form, before any label is fitted to its text.
    m_windowZoom.capture(*this);
    m_windowZoom.keepFont(ui->PaintBox1);
    fitLabelsInRows();
    adoptLabels();
    m_centring = new ScreenCentring(*this);
    addPageKeys();
    showFocusMarks();

    ui->PaintBox1->setDescriber([this] {
        if (m_shownFrame && m_shownFrame->isPast())
            return DescribeScheme(m_shownFrame->pastState(), decimalSeparator());
        return DescribeScheme(m_simulation.State, decimalSeparator());
    });

    m_recorder.setChanged([this] {
        if (m_historyPage)
            m_historyPage->framesRecorded();
        // A run's first frame gives Back a frame to go to.
        if (!ui->BackBtn->isEnabled())
            updateRunButtons();
    });
    m_framePresenter = std::make_unique<FramePresenter>(
        FramePresenter::Readouts{ui->Label16, ui->Label12, ui->Label14}, m_fittedLabels, *ui->PaintBox1, m_scheme,
        m_beeper, decimalSeparator(), &m_recorder);
    RunControlPanel &panel = *this;
    m_runControl = std::make_unique<RunControl>(m_simulation, panel, *m_framePresenter);
    m_shownFrame = std::make_unique<ShownFrame>(
        m_history, m_simulation.Parameters, m_scheme, *ui->PaintBox1, m_fittedLabels,
        ShownFrame::Controls{ui->Label16, ui->Label12, ui->Label14, ui->PastFrameText}, decimalSeparator());
    QPalette markPalette = ui->PastFrameText->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        markPalette.setColor(group, QPalette::WindowText, QColor(SchemePalette::Red));
    ui->PastFrameText->setPalette(markPalette);
    addHistoryPage();
    addRunKeys();
    addExperimentPage();
    addLessonActions();
    addHelp();
    connectHandlers();
}

void TPagesDlg::setUpForm()
{
    // A line edit lays out its text as it is made, in the application's font,
    // before it takes its own; and the form makes each page before the tab
    // control holds it, so that the page's controls inherit the application's
    // font until then. The form is made while the application's font is the
    // dialog's: a start loads only the faces that the window shows. (Set
    // back, the application's font counts as the program's own for Qt, which
    // then no longer replaces it with a desktop font changed while the
    // program runs.)
    const QFont applicationFont = QGuiApplication::font();
    QGuiApplication::setFont(font());
    try {
        ui->setupUi(this);
    } catch (...) {
        QGuiApplication::setFont(applicationFont);
        throw;
    }
    QGuiApplication::setFont(applicationFont);
}

void TPagesDlg::addHelp()
{
    // The handbook's examples use the values the window starts with.
    HandbookValues handbook;
    try {
        ReadParameters(handbook.Designed, parameterTexts());
    } catch (...) {
        // The designed texts always convert; nothing better to show otherwise.
    }
    handbook.DecimalSeparator = decimalSeparator();
    handbook.ProgramName = QCoreApplication::applicationName();
    handbook.ProgramVersion = QCoreApplication::applicationVersion();
    m_help = new HelpController({this, m_simulation, m_scheme, m_history, handbook});
}

void TPagesDlg::addLessonActions()
{
    // The designed start is taken here, before any handler has run.
    DataInControls::Controls controls;
    controls.sliders = {ui->ScrollBar3, ui->ScrollBar4, ui->ScrollBar5, ui->ScrollBar1,
                        ui->ScrollBar2, ui->TrackBar1,  ui->TrackBar2};
    controls.pause = ui->Edit4;
    controls.valueLabels = {ui->Label17, ui->Label18, ui->Label19, ui->Label6, ui->Label7, ui->Label9, ui->Label21};
    m_dataIn = std::make_unique<DataInControls>(
        controls,
        [this] {
            ScrollBar3Change();
            ScrollBar4Change();
            ScrollBar5Change();
            ScrollBar1Change();
            ScrollBar2Change();
            TrackBar1Change();
            TrackBar2Change();
        },
        [this](QLabel *label, const QString &text) { setValueText(label, text); });
    m_lessons = new LessonActions(
        *m_dataIn, m_simulation,
        [this]() -> std::optional<uint32_t> {
            if (m_history.HasRun() && m_history.Origin().SeedKnown)
                return m_history.Origin().Seed;
            return std::nullopt;
        },
        m_experimentSettings, this);
    connect(m_lessons, &LessonActions::runSeedChanged, this, [this] {
        if (m_historyPage)
            m_historyPage->showRunSeed(m_simulation.RunSeed());
    });

    // Ctrl+O and Ctrl+S from every control of the window; the Lesson button
    // and the pages' background offer them with Reset, the background after
    // the run's pause and speed and before the zoom. Like the background's,
    // the button's menu is made when it is first needed.
    const QList<QAction *> actions{m_lessons->openAction(), m_lessons->saveAction(), m_lessons->resetAction()};
    for (QAction *action : actions)
        addAction(action);
    new DeferredButtonMenu(*ui->LessonBtn, QStringLiteral("LessonMenu"), QStringLiteral("Lesson"), actions);
}

QString TPagesDlg::openLesson(const QString &path)
{
    return m_lessons->open(path);
}

void TPagesDlg::runSeedEdited(const QString &text)
{
    bool ok = false;
    const uint seed = text.toUInt(&ok);
    m_simulation.SetRunSeed(ok ? std::optional<uint32_t>(seed) : std::nullopt);
}

void TPagesDlg::addHistoryPage()
{
    // An empty page until it is first shown: start-up builds nothing more.
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    TabSheet3->setAccessibleName(QStringLiteral("History"));
    ui->PageControl1->addTab(TabSheet3, QStringLiteral("History"));
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (ui->PageControl1->currentWidget() == TabSheet3 && !m_historyPage)
            guarded([this] { buildHistoryPage(); });
    });
}

void TPagesDlg::buildHistoryPage()
{
    auto *layout = new QVBoxLayout(TabSheet3);
    layout->setContentsMargins(0, 0, 0, 0);
    m_historyPage = new HistoryPage(
        m_history,
        [this](qreal ratio) { return schemePicture(m_historyPage ? m_historyPage->chosenFrame() : 0, ratio); },
        TabSheet3);
    layout->addWidget(m_historyPage);
    m_historyPage->setZoom(zoom());
    connect(m_historyPage, &HistoryPage::replayRequested, this, &TPagesDlg::ReplayBtnClick);
    connect(m_historyPage, &HistoryPage::frameChosen, this,
            [this](qint64 frame) { guarded([this, frame] { frameChosenOnChart(frame); }); });
    if (m_shownFrame->isPast())
        m_historyPage->choose(m_shownFrame->pastFrame());
    updateRunButtons();
    m_historyPage->showRunSeed(m_simulation.RunSeed());
    connect(m_historyPage, &HistoryPage::runSeedEdited, this, &TPagesDlg::runSeedEdited);
}

void TPagesDlg::addExperimentPage()
{
    // Like the History page: built the first time it is shown.
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    TabSheet4->setAccessibleName(QStringLiteral("Experiment"));
    ui->PageControl1->addTab(TabSheet4, QStringLiteral("Experiment"));
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (ui->PageControl1->currentWidget() == TabSheet4 && !m_experimentPage)
            guarded([this] { buildExperimentPage(); });
    });
}

void TPagesDlg::buildExperimentPage()
{
    auto *layout = new QVBoxLayout(TabSheet4);
    layout->setContentsMargins(0, 0, 0, 0);
    // The Data-in page's values as a Run would read them, without storing them.
    auto baseParameters = [this] {
        SimulationParameters parameters = m_simulation.Parameters;
        ReadParameters(parameters, parameterTexts());
        return parameters;
    };
    m_experimentPage = new ExperimentPage(baseParameters, TabSheet4);
    m_experimentPage->setZoom(zoom());
    m_experimentSettings.pageBuilt(m_experimentPage);
    layout->addWidget(m_experimentPage);
    m_experimentPage->show();
    connect(m_experimentPage, &ExperimentPage::replayRequested, this, &TPagesDlg::replayExperimentRun);
}

void TPagesDlg::replayExperimentRun(const RunOrigin &origin)
{
    // Like Replay: from the event queue, never inside a frame or a paint.
    QMetaObject::invokeMethod(
        this, [this, origin] { guarded([this, &origin] { m_runControl->Replay(origin); }); }, Qt::QueuedConnection);
}

TPagesDlg::~TPagesDlg()
{
    Timer1->stop();
    // It reads the history, which goes before the dialog's children do.
    delete m_historyPage;
    // Its workers stop before the rest of the window goes.
    delete m_experimentPage;
}

namespace {

QFont DesignedFont(QFont font, int pixels)
{
    font.setFamilies(DesignedFamilies);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

void TPagesDlg::applyDialogFont()
{
    setFont(DesignedFont(font(), DialogFontPixels));
}

void TPagesDlg::applyDesignedFonts()
{
    // The scheme's texts are drawn without anti-aliasing, where a face hinted
    // for the screen reads best: "MS Sans Serif" or the system's sans-serif.
    QFont schemeFont = font();
    schemeFont.setFamilies({DesignedFamilies.first()});
    ui->PaintBox1->setFont(schemeFont);

    for (QWidget *widget : findChildren<QWidget *>()) {
        if (!widget->testAttribute(Qt::WA_SetFont) || !widget->font().bold())
            continue;
        const bool small = widget == ui->Label14 || widget == ui->Label16;
        widget->setFont(DesignedFont(widget->font(), small ? DialogFontPixels : BoldFontPixels));
        // Black while enabled, in an active or inactive window; a disabled
        // control keeps the style's disabled colours.
        QPalette palette = widget->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::WindowText, Qt::black);
            palette.setColor(group, QPalette::ButtonText, Qt::black);
        }
        widget->setPalette(palette);
    }
}

void TPagesDlg::localizeDesignedNumbers()
{
    // The designed texts carry a comma; written in the user's locale, a Run
    // with untouched controls converts them.
    const QString separator = decimalSeparator();
    if (separator == DesignedSeparator)
        return;
    for (QLabel *label : {ui->Label6, ui->Label7, ui->Label9, ui->Label21, ui->Label14})
        label->setText(label->text().replace(DesignedSeparator, separator));
}

void TPagesDlg::fitLabelsInRows(bool dataInWhenSeen)
{
    // Each row ends where the next control on its line begins; the counts
    // end at the divider drawn along the bevel's right edge.
    const int divider = ui->Bevel1->x() + ui->Bevel1->frameRect().left();
    const auto addDataInRow = [this, dataInWhenSeen](QLabel *caption, int end) {
        if (dataInWhenSeen)
            m_fittedLabels.addPendingRow(caption, nullptr, {}, end);
        else
            m_fittedLabels.addRow(caption, end);
    };
    addDataInRow(ui->Label1, ui->ScrollBar3->x());
    addDataInRow(ui->Label2, ui->ScrollBar4->x());
    addDataInRow(ui->Label3, ui->ScrollBar5->x());
    addDataInRow(ui->Label10, ui->Edit4->x());
    addDataInRow(ui->Label4, ui->ScrollBar1->x());
    addDataInRow(ui->Label5, ui->ScrollBar2->x());
    for (QLabel *count : {ui->Label17, ui->Label18, ui->Label19})
        addDataInRow(count, divider);
    ui->TabSheet1->installEventFilter(this);

    // The read-outs, with the widest texts they show: R with one digit, at
    // most as many ones as the largest number of inputs.
    const QString oneDigitFraction = QStringLiteral("0") + decimalSeparator() + QStringLiteral("0");
    // Those of the "Demonstration" page, in its own bold face, when the page
    // is first seen (see eventFilter) or a read-out first changes: a start
    // on the "Data-in" page loads no font for them.
    m_fittedLabels.addPendingRow(ui->Label13, ui->Label14, {oneDigitFraction, QStringLiteral("1")},
                                 ui->Panel3->x());
    m_fittedLabels.addPendingRow(ui->Label15, ui->Label16, {QString::number(ui->ScrollBar3->maximum())},
                                 ui->Panel3->x());
    ui->TabSheet2->installEventFilter(this);
    m_fittedLabels.addRow(ui->Label11, ui->Label12, {}, ui->Button1->x());
}

void TPagesDlg::localizeRangeTips()
{
    // The tips of the fraction controls state their ranges ("from %1 to %2"),
    // written like the value labels.
    const QString separator = decimalSeparator();
    for (QAbstractSlider *slider : std::initializer_list<QAbstractSlider *>{ui->ScrollBar1, ui->ScrollBar2,
                                                                            ui->TrackBar1, ui->TrackBar2}) {
        slider->setToolTip(slider->toolTip().arg(FractionText(slider->minimum(), separator),
                                                 FractionText(slider->maximum(), separator)));
    }
}

void TPagesDlg::setValueText(QLabel *label, const QString &text)
{
    m_fittedLabels.setText(label, text);
}

void TPagesDlg::showFocusMarks()
{
    // Styles draw these alike with and without the keyboard focus (Fusion
    // outlines the default button as it outlines a focused one).
    for (QAbstractSlider *slider : findChildren<QAbstractSlider *>())
        ShowFocusMark(*slider);
    ShowFocusMark(*ui->OKBtn);
}

void TPagesDlg::addPageKeys()
{
    // Run and Step lie outside the page control, which takes Ctrl+Tab only
    // while the focus is inside it: the dialog takes the page keys itself,
    // whichever control has the focus.
    const QList<QPair<QKeySequence, int>> keys{
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), +1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), +1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto &[sequence, direction] : keys) {
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, [this, direction = direction] { switchPage(direction); });
    }
}

void TPagesDlg::addRunKeys()
{
    // Keys that no control uses, from every control: Space keeps pressing
    // the focused button.
    for (const QKeySequence &sequence : {QKeySequence(Qt::CTRL | Qt::Key_Space), QKeySequence(Qt::Key_Pause),
                                         QKeySequence(Qt::Key_MediaTogglePlayPause)}) {
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, &TPagesDlg::PauseBtnClick);
    }
    // The frame keys only while the "Demonstration" page is in front: on the
    // other pages the sliders and the chart take the arrows themselves.
    const QList<QPair<QKeySequence, std::function<void()>>> frameKeys{
        {QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { BackBtnClick(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { ForwardBtnClick(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Home),
         [this] {
             if (!m_runControl->IsRunning())
                 guarded([this] { showFrame(m_history.Frames().FirstFrame()); });
         }},
        {QKeySequence(Qt::CTRL | Qt::Key_End), [this] { guarded([this] { showFrame(0); }); }},
    };
    for (const auto &[sequence, action] : frameKeys) {
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, action);
        m_frameKeys.append(shortcut);
    }
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TPagesDlg::enableFrameKeys);
    enableFrameKeys();
}

void TPagesDlg::enableFrameKeys()
{
    const bool demonstration = ui->PageControl1->currentWidget() == ui->TabSheet2;
    for (QShortcut *shortcut : m_frameKeys)
        shortcut->setEnabled(demonstration);
}

void TPagesDlg::switchPage(int direction)
{
    QTabWidget &pages = *ui->PageControl1;
    const int count = pages.count();
    int page = pages.currentIndex();
    for (int pass = 0; pass < count; ++pass) {
        page = (page + direction + count) % count;
        if (pages.isTabEnabled(page)) {
            pages.setCurrentIndex(page);
            break;
        }
    }
    if (!QApplication::focusWidget())
        pages.tabBar()->setFocus();
}

void TPagesDlg::connectHandlers()
{
    // Connected after the form is loaded, so that no handler runs while the
    // designed values are being set.
    connect(ui->ScrollBar1, &QScrollBar::valueChanged, this, &TPagesDlg::ScrollBar1Change);
    connect(ui->ScrollBar2, &QScrollBar::valueChanged, this, &TPagesDlg::ScrollBar2Change);
    connect(ui->ScrollBar3, &QScrollBar::valueChanged, this, &TPagesDlg::ScrollBar3Change);
    connect(ui->ScrollBar4, &QScrollBar::valueChanged, this, &TPagesDlg::ScrollBar4Change);
    connect(ui->ScrollBar5, &QScrollBar::valueChanged, this, &TPagesDlg::ScrollBar5Change);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TPagesDlg::TrackBar1Change);
    connect(ui->TrackBar2, &QSlider::valueChanged, this, &TPagesDlg::TrackBar2Change);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TPagesDlg::OKBtnClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TPagesDlg::Button1Click);
    connect(ui->PauseBtn, &QPushButton::clicked, this, &TPagesDlg::PauseBtnClick);
    connect(ui->BackBtn, &QPushButton::clicked, this, &TPagesDlg::BackBtnClick);
    connect(ui->ForwardBtn, &QPushButton::clicked, this, &TPagesDlg::ForwardBtnClick);
    connect(ui->SlowerBtn, &QPushButton::clicked, this, &TPagesDlg::SlowerBtnClick);
    connect(ui->FasterBtn, &QPushButton::clicked, this, &TPagesDlg::FasterBtnClick);
    connect(Timer1, &QTimer::timeout, this, &TPagesDlg::Timer1Timer);
    connect(ui->PaintBox1, &SchemePaintBox::paint, this, &TPagesDlg::PaintBox1Paint);
}

template <typename Action>
void TPagesDlg::guarded(Action &&action) noexcept
{
    try {
        action();
    } catch (const std::exception &error) {
        reportFailure(error);
    } catch (...) {
        reportFailure(std::runtime_error("Unknown failure"));
    }
}

void TPagesDlg::reportFailure(const std::exception &error) noexcept
{
    try {
        m_errorReport.show(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        // Nothing more can be done for the user; the program goes on.
    }
}

// --- Sliders -----------------------------------------------------------------

void TPagesDlg::ScrollBar1Change()
{
    guarded([this] {
        setValueText(ui->Label6, FractionText(ui->ScrollBar1->value(), decimalSeparator()));
        ui->ScrollBar2->setMaximum(ui->ScrollBar1->value());
    });
}

void TPagesDlg::ScrollBar2Change()
{
    guarded([this] {
        setValueText(ui->Label7, FractionText(ui->ScrollBar2->value(), decimalSeparator()));
        ui->ScrollBar1->setMinimum(ui->ScrollBar2->value());
    });
}

void TPagesDlg::ScrollBar3Change()
{
    guarded([this] { setValueText(ui->Label17, QString::number(ui->ScrollBar3->value())); });
}

void TPagesDlg::ScrollBar4Change()
{
    guarded([this] { setValueText(ui->Label18, QString::number(ui->ScrollBar4->value())); });
}

void TPagesDlg::ScrollBar5Change()
{
    guarded([this] { setValueText(ui->Label19, QString::number(ui->ScrollBar5->value())); });
}

void TPagesDlg::TrackBar1Change()
{
    guarded([this] { setValueText(ui->Label9, FractionText(ui->TrackBar1->value(), decimalSeparator())); });
}

void TPagesDlg::TrackBar2Change()
{
    guarded([this] { setValueText(ui->Label21, FractionText(ui->TrackBar2->value(), decimalSeparator())); });
}

// --- Activation and keys -----------------------------------------------------

bool TPagesDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The platform window resized (a Wayland compositor's full screen may
    // reach the dialog without a resize of its own): the form follows.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &TPagesDlg::layOutForWindow);
    // A page's labels are fitted before it is first painted: shown in a
    // window on the screen, or in front when its window comes on the screen.
    // FormActivate shows it for a moment before the window is there.
    if (m_fittedLabels.hasPendingRows()) {
        for (QWidget *page : {ui->TabSheet1, ui->TabSheet2}) {
            const bool pageShown = watched == page && event->type() == QEvent::Show && windowHandle()
                                   && windowHandle()->isExposed();
            const bool windowExposed = watched == m_watchedWindow && event->type() == QEvent::Expose
                                       && page->isVisible();
            if (pageShown || windowExposed)
                m_fittedLabels.fitPendingRows(*page);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPagesDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWindow *window = windowHandle(); window != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window;
        if (window)
            window->installEventFilter(this);
    }
    // The dialog activates once, as it first comes up: before its first
    // paint, and whether or not a window manager hands it the focus.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TPagesDlg::FormActivate()
{
    guarded([this] {
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    });
}

void TPagesDlg::reject()
{
    // The window's close comes here too (QDialog::closeEvent).
    if (m_historyPage && !m_historyPage->mayClose([this] { close(); }))
        return;
    if (m_experimentPage && !m_experimentPage->mayClose([this] { close(); }))
        return;
    QDialog::reject();
}

void TPagesDlg::keyPressEvent(QKeyEvent *event)
{
    // There is no Cancel: Escape must not close the window and end a run.
    // In full screen it gives the window back.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        if (isFullScreen())
            toggleFullScreen();
        return;
    }
    // Home and End that no control took: the first and the newest frame on
    // the "Demonstration" page.
    if (ui->PageControl1->currentWidget() == ui->TabSheet2 && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_End || (event->key() == Qt::Key_Home && !m_runControl->IsRunning()))) {
        const int64_t frame = event->key() == Qt::Key_End ? 0 : m_history.Frames().FirstFrame();
        guarded([this, frame] { showFrame(frame); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- Run control -------------------------------------------------------------

void TPagesDlg::OKBtnClick()
{
    // The action runs from the event queue, after this click has returned and
    // never inside a frame or a paint. A queued call dies with the dialog.
    QMetaObject::invokeMethod(this, &TPagesDlg::performRunStop, Qt::QueuedConnection);
}

void TPagesDlg::performRunStop()
{
    guarded([this] {
        leavePastFrame();
        m_runControl->RunStop();
    });
    updateRunButtons();
}

void TPagesDlg::Button1Click()
{
    guarded([this] {
        leavePastFrame();
        m_runControl->Step();
    });
    updateRunButtons();
}

void TPagesDlg::PauseBtnClick()
{
    guarded([this] {
        if (m_runControl->IsRunning()) {
            m_runControl->PauseResume();
            // A frame chosen on the chart while the run went is shown now.
            if (m_historyPage && m_historyPage->chosenFrame() != 0)
                showFrame(m_historyPage->chosenFrame());
        } else if (m_runControl->CanResume()) {
            leavePastFrame();
            m_runControl->PauseResume();
        }
    });
    updateRunButtons();
}

void TPagesDlg::BackBtnClick()
{
    guarded([this] {
        const int64_t shown = m_shownFrame->frame();
        if (shown == 0 || shown <= m_history.Frames().FirstFrame())
            return;
        if (m_runControl->IsRunning())
            m_runControl->PauseResume();
        showFrame(shown - 1);
    });
    updateRunButtons();
}

void TPagesDlg::ForwardBtnClick()
{
    guarded([this] {
        if (m_shownFrame->isPast())
            showFrame(m_shownFrame->pastFrame() + 1);
    });
}

void TPagesDlg::SlowerBtnClick()
{
    guarded([this] { m_runControl->SetPause(SlowerPause(m_simulation.Parameters.PauseMs)); });
    updateRunButtons();
}

void TPagesDlg::FasterBtnClick()
{
    guarded([this] { m_runControl->SetPause(FasterPause(m_simulation.Parameters.PauseMs)); });
    updateRunButtons();
}

void TPagesDlg::showFrame(int64_t frame)
{
    const FrameHistory &frames = m_history.Frames();
    if (frame == 0 || frames.Empty() || frame >= frames.LastFrame())
        m_shownFrame->showNewest();
    else
        m_shownFrame->show(frame);
    if (m_historyPage)
        m_historyPage->choose(m_shownFrame->pastFrame());
    updateRunButtons();
}

void TPagesDlg::leavePastFrame()
{
    if (m_shownFrame->isPast())
        showFrame(0);
}

void TPagesDlg::frameChosenOnChart(int64_t frame)
{
    // While the run goes, the chart explains a frame and the scheme goes on.
    if (m_runControl->IsRunning())
        return;
    if (frame == 0)
        m_shownFrame->showNewest();
    else
        m_shownFrame->show(frame);
    updateRunButtons();
}

void TPagesDlg::updateRunButtons()
{
    const bool running = m_runControl->IsRunning();
    const bool canResume = m_runControl->CanResume();
    ui->PauseBtn->setText(running || !canResume ? QStringLiteral("Pause") : QStringLiteral("Resume"));
    ui->PauseBtn->setEnabled(running || canResume);
    const FrameHistory &frames = m_history.Frames();
    ui->BackBtn->setEnabled(hasFramesOfThisRun() && m_shownFrame->frame() > frames.FirstFrame());
    ui->ForwardBtn->setEnabled(m_shownFrame->isPast());
    const int32_t pause = runPause();
    // Each is offered only where it would change the pause.
    ui->SlowerBtn->setEnabled(SlowerPause(pause) != pause);
    ui->FasterBtn->setEnabled(FasterPause(pause) != pause);
    showPause(pause);
}

void TPagesDlg::showPause(int32_t pause)
{
    // A long pause drops the word before it drops a digit: the number and its
    // unit always show whole in the label's room, at every zoom.
    QString text;
    if (pause > 0) {
        text = QStringLiteral("Pause: %1 ms").arg(pause);
        const QFontMetrics metrics(ui->PauseText->font());
        if (metrics.horizontalAdvance(text) > ui->PauseText->contentsRect().width())
            text = QStringLiteral("%1 ms").arg(pause);
    }
    ui->PauseText->setText(text);
}

bool TPagesDlg::hasFramesOfThisRun() const
{
    return !m_history.Frames().Empty() && m_history.RunNumber() == m_simulation.RunNumber();
}

int32_t TPagesDlg::runPause() const
{
    return m_simulation.State.Neuron ? m_simulation.Parameters.PauseMs : 0;
}

void TPagesDlg::Timer1Timer()
{
    // Timed frames wait while a failure is being reported.
    if (m_errorReport.isOpen())
        return;
    guarded([this] { m_runControl->Tick(); });
}

void TPagesDlg::ReplayBtnClick()
{
    // Like Run: from the event queue, never inside a frame or a paint.
    QMetaObject::invokeMethod(this, &TPagesDlg::performReplay, Qt::QueuedConnection);
}

void TPagesDlg::performReplay()
{
    guarded([this] {
        leavePastFrame();
        if (m_history.HasRun() && m_history.Origin().SeedKnown)
            m_runControl->Replay(m_history.Origin());
    });
    updateRunButtons();
}

void TPagesDlg::PaintBox1Paint()
{
    guarded([this] {
        if (m_shownFrame->drawPast()) {
            ui->PaintBox1->showCanvas();
            return;
        }
        DrawScheme();
        drawLastFrame();
    });
}

void TPagesDlg::drawLastFrame()
{
    // A repaint shows the last frame whole, its input digits included.
    const SimState &state = m_simulation.State;
    if (!state.Neuron || !hasFramesOfThisRun())
        return;
    SchemePaintBox &box = *ui->PaintBox1;
    DrawFrameSw(box.canvas(), m_scheme.Layout(), state);
    DrawFrameStep(box.canvas(), m_scheme.Layout(), m_scheme.InputY(), state, box.palette().color(QPalette::Button));
    box.showCanvas();
}

QImage TPagesDlg::schemePicture(int64_t frame, qreal ratio)
{
    if (frame != 0) {
        if (QImage picture = m_shownFrame->pictureOf(frame, ratio); !picture.isNull())
            return picture;
    }
    // The newest frame, or the past one the Demonstration page shows, as
    // the frame display drew it.
    if (!m_shownFrame->isPast() && m_simulation.State.Neuron && hasFramesOfThisRun())
        return m_shownFrame->pictureOf(m_history.Frames().LastFrame(), ratio);
    if (m_shownFrame->isPast())
        return m_shownFrame->pictureOf(m_shownFrame->pastFrame(), ratio);
    // No frame yet: the scheme as its full redraw draws it (after the same
    // substitution, where nothing has been read yet).
    SchemePaintBox &box = *ui->PaintBox1;
    SubstituteUnreadCounts(m_simulation.Parameters);
    const QSize drawing = box.drawingSize();
    return box.pictureDrawnBy(
        [this, &box, drawing](SchemeCanvas &canvas) {
            m_scheme.drawWholeFor(m_simulation.State, canvas, drawing.width(), drawing.height(),
                                  box.palette().color(QPalette::Button));
        },
        ratio);
}

void TPagesDlg::DrawScheme()
{
    // Every run starts with a full redraw: the history forgets the last one
    // at once.
    m_recorder.RunMayHaveStarted();
    ui->PageControl1->setCurrentWidget(ui->TabSheet2);
    SubstituteUnreadCounts(m_simulation.Parameters);
    SchemePaintBox &box = *ui->PaintBox1;
    const QSize drawing = box.drawingSize();
    m_scheme.drawWhole(box.canvas(), drawing.width(), drawing.height(), box.palette().color(QPalette::Button));
    box.showCanvas();
    box.descriptionChanged();
}

QString TPagesDlg::runCaption() const
{
    return ui->OKBtn->text();
}

void TPagesDlg::setRunCaption(const QString &caption)
{
    ui->OKBtn->setText(caption);
}

void TPagesDlg::enableStep()
{
    ui->Button1->setEnabled(true);
}

ParameterTexts TPagesDlg::parameterTexts() const
{
    // A run reads its values from the value labels, as designed, not from
    // the sliders: each slider's handler writes its label.
    return {ui->Label17->text(), ui->Label18->text(), ui->Label19->text(), ui->Label7->text(),
            ui->Label6->text(),  ui->Label9->text(),  ui->Label21->text(), ui->Edit4->text(),
            decimalSeparator()};
}

QString TPagesDlg::decimalSeparator() const
{
    return QLocale().decimalPoint();
}

void TPagesDlg::setTimerInterval(int32_t milliseconds)
{
    m_frameTimer.setInterval(milliseconds);
}

int32_t TPagesDlg::timerInterval() const
{
    return m_frameTimer.interval();
}

void TPagesDlg::changeTimerInterval(int32_t milliseconds)
{
    m_frameTimer.changeInterval(milliseconds);
}

void TPagesDlg::setPauseText(const QString &text)
{
    ui->Edit4->setText(text);
}

void TPagesDlg::showDataMismatch()
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Input data mistake "),
                                QStringLiteral("Type of data mismatch. Check again, please."), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("DataMismatch"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    m_dataMismatchBox = box;
}

// --- Zoom and full screen ----------------------------------------------------

void TPagesDlg::addZoomControls()
{
    const auto add = [this](const QString &text, const QList<QKeySequence> &sequences, void (TPagesDlg::*slot)()) {
        // Each key once: a key given twice would be ambiguous, and do nothing.
        QList<QKeySequence> keys;
        for (const QKeySequence &key : sequences)
            if (!key.isEmpty() && !keys.contains(key))
                keys.append(key);
        auto *action = new QAction(text, this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
        addAction(action);
        m_zoomActions.append(action);
        return action;
    };
    add(QStringLiteral("Zoom in"),
        QKeySequence::keyBindings(QKeySequence::ZoomIn)
            + QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        &TPagesDlg::zoomIn);
    add(QStringLiteral("Zoom out"),
        QKeySequence::keyBindings(QKeySequence::ZoomOut) + QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        &TPagesDlg::zoomOut);
    add(QStringLiteral("Actual size"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, &TPagesDlg::resetZoom);
    QList<QKeySequence> fullScreenKeys{QKeySequence(Qt::Key_F11)};
    fullScreenKeys += QKeySequence::keyBindings(QKeySequence::FullScreen);
    m_fullScreenAction = add(QStringLiteral("Full screen"), fullScreenKeys, &TPagesDlg::toggleFullScreen);
    m_fullScreenAction->setCheckable(true);

    // A button by the page tabs offers the same to whoever knows no key. Its
    // menu, like the background's, opens without a loop of its own, so that
    // frames go on behind it; it is made when first opened.
    m_zoomButton = new QToolButton(ui->PageControl1);
    m_zoomButton->setAccessibleName(QStringLiteral("Zoom"));
    m_zoomButton->setToolTip(QStringLiteral("Zoom the window (Ctrl++, Ctrl+-, Ctrl+0) or fill the screen (F11)"));
    m_zoomButton->setAutoRaise(true);
    m_zoomButton->setFocusPolicy(Qt::TabFocus);
    connect(m_zoomButton, &QToolButton::clicked, this, [this] {
        if (!m_zoomMenu) {
            m_zoomMenu = new QMenu(this);
            m_zoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
            m_zoomMenu->addActions(m_zoomActions);
        }
        m_zoomMenu->popup(m_zoomButton->mapToGlobal(m_zoomButton->rect().bottomLeft()));
    });
    ui->PageControl1->setCornerWidget(m_zoomButton, Qt::TopRightCorner);
    showZoom();
}

void TPagesDlg::zoomIn()
{
    setZoom(ZoomSteps::Larger(zoom()));
}

void TPagesDlg::zoomOut()
{
    setZoom(ZoomSteps::Smaller(zoom()));
}

void TPagesDlg::resetZoom()
{
    setZoom(ZoomSteps::All().first());
}

void TPagesDlg::setZoom(int percent)
{
    if (!ZoomSteps::IsStep(percent))
        return;
    if (isFullScreen() || isMaximized()) {
        // The window keeps its size; the form may not grow past it.
        layOutZoomed(std::min(percent, zoomFitting(size())), size());
        return;
    }
    // Never larger than the screen: the largest zoom whose window, frame
    // included, fits the screen's free area, where it is centred again.
    const QRect area = ScreenCentring::availableArea(*this);
    if (area.isValid()) {
        const QSize frame = frameGeometry().size() - geometry().size();
        percent = std::min(percent, ZoomSteps::LargestFitting(m_windowZoom.designedSize(), area.size() - frame));
    }
    const QSize size = ZoomSteps::Scaled(m_windowZoom.designedSize(), percent);
    layOutZoomed(percent, size);
    if (this->size() != size)
        resize(size);
    if (m_centring)
        m_centring->centreAgain(area);
}

void TPagesDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The largest zoom at which the form fits in the window as it is now.
    const int fitting = zoomFitting(event->size());
    guarded([this, fitting, size = event->size()] { layOutZoomed(fitting, size); });
    // The window system's answer to leaving full screen may come after the
    // size asked for has been reached: the whole moment is watched.
    if (m_sizeLeavingFullScreen.isValid()) {
        if (m_leavingFullScreen.hasExpired())
            m_sizeLeavingFullScreen = QSize();
        else if (event->size() != m_sizeLeavingFullScreen && !isFullScreen() && !isMaximized())
            QTimer::singleShot(0, this, &TPagesDlg::askForSizeBeforeFullScreen);
    }
}

void TPagesDlg::askForSizeBeforeFullScreen()
{
    if (!m_sizeLeavingFullScreen.isValid() || m_leavingFullScreen.hasExpired() || m_sizeRequestsLeft <= 0
        || isFullScreen() || isMaximized() || size() == m_sizeLeavingFullScreen)
        return;
    --m_sizeRequestsLeft;
    resize(m_sizeLeavingFullScreen);
}

void TPagesDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The entry is checked as the window is, whoever changed it.
    if (m_fullScreenAction)
        m_fullScreenAction->setChecked(isFullScreen());
    // Full screen, maximised or back: the form is laid out for the size the
    // window has once the change has been made (a Wayland compositor may
    // size the window without a resize of its own reaching it).
    QTimer::singleShot(0, this, &TPagesDlg::layOutForWindow);
}

void TPagesDlg::layOutForWindow()
{
    guarded([this] { layOutZoomed(zoomFitting(size()), size()); });
}

int TPagesDlg::zoomFitting(QSize window) const
{
    // At a fractional device pixel ratio the window system may give the
    // window a logical pixel less than it was asked for (its device pixels
    // rounded down: 974 for the 650 x 1.5 of 150 % at 1.5). That pixel, less
    // than one of the screen's, does not drop the form to the zoom below.
    const qreal ratio = devicePixelRatioF();
    const int slack = ratio == std::floor(ratio) ? 0 : 1;
    return ZoomSteps::LargestFitting(m_windowZoom.designedSize(), window + QSize(slack, slack));
}

void TPagesDlg::layOutZoomed(int percent, QSize window)
{
    if (!m_windowZoom.captured())
        return;
    const QSize form = ZoomSteps::Scaled(m_windowZoom.designedSize(), percent);
    const QPoint offset(std::max(0, (window.width() - form.width()) / 2),
                        std::max(0, (window.height() - form.height()) / 2));
    if (percent == m_windowZoom.percent() && offset == m_windowZoom.offset())
        return;
    const bool zoomChanged = percent != m_windowZoom.percent();
    m_windowZoom.apply(percent, offset);
    // The designed places and fonts are back: the labels are fitted again
    // to their texts, as when the window was made.
    refitLabels();
    if (zoomChanged)
        showZoom();
    showPause(runPause());
}

void TPagesDlg::showZoom()
{
    const int percent = zoom();
    ui->PaintBox1->setZoom(percent / 100.0);
    if (m_historyPage)
        m_historyPage->setZoom(percent);
    if (m_experimentPage)
        m_experimentPage->setZoom(percent);
    m_zoomButton->setText(QStringLiteral("%1 %").arg(percent));
    for (QMenu *menu : findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        zoomMenu(*menu);
}

void TPagesDlg::zoomMenu(QMenu &menu) const
{
    menu.setFont(WindowZoom::Scaled(QApplication::font(&menu), zoom()));
}

void TPagesDlg::childEvent(QChildEvent *event)
{
    QDialog::childEvent(event);
    if (event->type() == QEvent::ChildPolished) {
        if (auto *menu = qobject_cast<QMenu *>(event->child()))
            zoomMenu(*menu);
    }
}

void TPagesDlg::refitLabels()
{
    m_fittedLabels = FittedLabels();
    // In a window on the screen, the pages out of sight have their rows
    // fitted when they are next shown (see eventFilter): a zoom fits the
    // rows of the page in front, before the window's first paint at the new
    // size, and fitting a hidden page's (a few hundred text measurements)
    // would only delay that paint.
    const bool fitWhenSeen = windowHandle() && windowHandle()->isExposed();
    fitLabelsInRows(fitWhenSeen);
    adoptLabels();
    for (QWidget *page : {ui->TabSheet1, ui->TabSheet2}) {
        if (!fitWhenSeen || page->isVisible())
            m_fittedLabels.fitPendingRows(*page);
    }
}

void TPagesDlg::adoptLabels()
{
    for (QLabel *label : findChildren<QLabel *>()) {
        // The past frame's mark and the pause keep their room.
        if (label != ui->PastFrameText && label != ui->PauseText)
            m_fittedLabels.adopt(label);
    }
}

void TPagesDlg::toggleFullScreen()
{
    if (isFullScreen()) {
        if (m_geometryBeforeFullScreen.isValid()) {
            m_sizeLeavingFullScreen = m_geometryBeforeFullScreen.size();
            m_leavingFullScreen.setRemainingTime(LeavingFullScreenMs);
            m_sizeRequestsLeft = LeavingFullScreenRequests;
        }
        showNormal();
        setZoom(m_zoomBeforeFullScreen);
        if (ScreenCentring::platformPlacesWindows() && m_geometryBeforeFullScreen.isValid())
            setGeometry(m_geometryBeforeFullScreen);
    } else {
        m_zoomBeforeFullScreen = zoom();
        // A window opened full screen (--full-screen) has had no place yet:
        // it comes back centred, at the zoom it was opened with.
        m_geometryBeforeFullScreen = isVisible() ? geometry() : QRect();
        showFullScreen();
    }
}

void TPagesDlg::contextMenuEvent(QContextMenuEvent *event)
{
    // The background of every page offers the run's pause and speed, the
    // lessons and what the zoom button offers; the menu opens without a loop
    // of its own, so frames go on behind it.
    backgroundMenu()->popup(event->globalPos());
    event->accept();
}

QMenu *TPagesDlg::backgroundMenu()
{
    // Made when first opened: a start builds no menu.
    if (m_backgroundMenu)
        return m_backgroundMenu;
    m_backgroundMenu = new QMenu(this);
    m_backgroundMenu->setObjectName(QStringLiteral("BackgroundMenu"));
    m_backgroundMenu->setAccessibleName(QStringLiteral("Lesson, pause, speed and zoom"));
    // The keys are the window's own shortcuts: the menu only names them.
    m_pauseAction = m_backgroundMenu->addAction(QString(), this, &TPagesDlg::PauseBtnClick);
    m_slowerAction = m_backgroundMenu->addAction(QString(), this, &TPagesDlg::SlowerBtnClick);
    m_fasterAction = m_backgroundMenu->addAction(QString(), this, &TPagesDlg::FasterBtnClick);
    m_backgroundMenu->addSeparator();
    m_backgroundMenu->addActions({m_lessons->openAction(), m_lessons->saveAction(), m_lessons->resetAction()});
    m_backgroundMenu->addSeparator();
    m_backgroundMenu->addActions(m_zoomActions);
    connect(m_backgroundMenu, &QMenu::aboutToShow, this, &TPagesDlg::updateBackgroundMenu);
    updateBackgroundMenu();
    return m_backgroundMenu;
}

void TPagesDlg::updateBackgroundMenu()
{
    if (!m_backgroundMenu)
        return;
    const bool running = m_runControl->IsRunning();
    const bool canResume = m_runControl->CanResume();
    m_pauseAction->setText(running || !canResume ? QStringLiteral("Pause\tCtrl+Space")
                                                 : QStringLiteral("Resume\tCtrl+Space"));
    m_pauseAction->setEnabled(running || canResume);
    const int32_t pause = runPause();
    m_slowerAction->setText(QStringLiteral("Slower: a pause of %1 ms").arg(SlowerPause(pause)));
    m_fasterAction->setText(QStringLiteral("Faster: a pause of %1 ms").arg(FasterPause(pause)));
    m_slowerAction->setEnabled(pause > 0 && SlowerPause(pause) != pause);
    m_fasterAction->setEnabled(pause > 0 && FasterPause(pause) != pause);
    if (pause <= 0) {
        m_slowerAction->setText(QStringLiteral("Slower"));
        m_fasterAction->setText(QStringLiteral("Faster"));
    }
}
