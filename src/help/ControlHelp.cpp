/*
 * Answers three questions about a control of the window: whether it has help of its own, where its
 * help is found and under which title, and what its What's This text says now. The answers come
 * from one constant table that ties control names to an anchor, a title and a function that builds
 * the text. Lookups start at the given widget and may climb through its parents until something
 * fits. The text functions read captions, values and enabled states from the window at the moment
 * of the call, so nothing is cached, and the controls must keep the names the table uses.
 */
#include "ControlHelp.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Explain = std::function<QString(const QWidget *window)>;

// One row of the table in Topics(). A row covers a control together with the labels that belong to
// it, so that pointing at a caption gives the same help as pointing at the control.
struct Topic {
    // OwnTopic compares these with the accessible name instead when a widget has no object name,
    // so an entry may also be an accessible name, as "Zoom" is.
    QStringList Names; // the controls it is about, by object name
    // Not unique: From, To and Step of the experiment all lead to "experiment-vary". TopicOf hands
    // it out; the What's This text does not use it.
    QString Anchor;
    // Goes out together with the anchor and tells apart rows that share one. It is not a key
    // either, since two rows are titled "Step".
    QString Title;
    // Gets the window and not the widget under the pointer, because a text often quotes a
    // neighbouring control. It must be called afresh for each request, or the "now" in the texts
    // would be out of date.
    Explain Text;
};

// Gives what the named control shows, trying one widget class after another, since these classes
// have no common way to read their text. Scroll bars and sliders have no branch here, so the
// topics about them name the label that shows the value. The name must be Latin-1 and match the
// object name exactly.
QString TextOf(const QWidget *window, const char *name)
{
    // findChild searches the whole tree below the window, so controls on pages that are not in
    // front are found too.
    if (const auto *choice = window->findChild<const QComboBox *>(QLatin1String(name)))
        return choice->currentText();
    // The text as displayed, with any prefix or suffix of the box and in its locale. Code that
    // needs to calculate has to fetch the box itself and use value(), as ExperimentValueCount
    // does.
    if (const auto *box = window->findChild<const QAbstractSpinBox *>(QLatin1String(name)))
        return box->text();
    // Trimmed because the text goes into the middle of a sentence, where blanks that pad a label
    // would show as gaps.
    if (const auto *label = window->findChild<const QLabel *>(QLatin1String(name)))
        return label->text().trimmed();
    // May be empty, and is returned that way: the topics on seeds test for it and then choose
    // another sentence.
    if (const auto *edit = window->findChild<const QLineEdit *>(QLatin1String(name)))
        return edit->text();
    // The caption as it was set, including an ampersand for a mnemonic if there is one. The topics
    // for OKBtn and ExperimentViewBtn compare it whole with a fixed word.
    if (const auto *button = window->findChild<const QAbstractButton *>(QLatin1String(name)))
        return button->text();
    // No such control, or one of another class. The dash keeps the sentence readable, and since it
    // is not empty, a caller's isEmpty() test is true only for a control that exists and shows
    // nothing.
    return QStringLiteral("–");
}

// False for a missing control as well as for a disabled one, so callers need no null check of
// their own.
bool EnabledOf(const QWidget *window, const char *name)
{
    // Searched as a plain QWidget, so the class of the control does not matter, unlike in TextOf.
    // isEnabled() is also false when a parent is disabled.
    const auto *widget = window->findChild<const QWidget *>(QLatin1String(name));
    return widget && widget->isEnabled();
}

// The caption of the tab in front, for the topic on the pages.
QString CurrentPage(const QWidget *window)
{
    // Without the tab widget the result is an empty string; with no current tab the index is -1,
    // for which tabText() gives an empty string as well.
    const auto *pages = window->findChild<const QTabWidget *>(QStringLiteral("PageControl1"));
    return pages ? pages->tabText(pages->currentIndex()) : QString();
}

// Builds the end of a sentence that starts with "It is". The reason is added only to the disabled
// form, so it has to read on from that word, as in "disabled while no experiment runs".
QString EnabledText(const QWidget *window, const char *name, const QString &why)
{
    // The blank after "disabled" is part of the literal; the reason is passed without a leading
    // one.
    return EnabledOf(window, name) ? QStringLiteral("enabled") : QStringLiteral("disabled ") + why;
}

// The number of values the Experiment page's range and step give, or -1
// where the range ends before it starts.
int ExperimentValueCount(const QWidget *window)
{
    // Fetched as QDoubleSpinBox because value() and decimals() are needed. A box that is missing
    // or of another class makes the count 0, as does a step that is not positive.
    const auto *from = window->findChild<const QDoubleSpinBox *>(QStringLiteral("ExperimentFrom"));
    const auto *to = window->findChild<const QDoubleSpinBox *>(QStringLiteral("ExperimentTo"));
    const auto *step = window->findChild<const QDoubleSpinBox *>(QStringLiteral("ExperimentStep"));
    if (!from || !to || !step || step->value() <= 0)
        return 0;
    // In the boxes' own units (hundredths or whole numbers).
    const double unit = std::pow(10.0, -from->decimals());
    // Counting in whole units avoids the errors of binary fractions. From 0.10 to 0.30 by 0.10
    // becomes 10, 30 and 10, which gives 20 / 10 + 1 = 3 values; dividing the doubles gives
    // slightly less than 2 and would lose the last value.
    const long long first = std::llround(from->value() / unit);
    // Scaled with the decimals of the From box, as the step is below, so the count holds only
    // while the three boxes use the same number of decimals.
    const long long last = std::llround(to->value() / unit);
    // A step smaller than half a unit rounds to 0; the lower bound of 1 keeps the division below
    // from dividing by zero.
    const long long by = std::max(1LL, std::llround(step->value() / unit));
    // Compared after rounding, so two ends that look equal in the boxes count as equal and give
    // one value, not a reversed range.
    if (last < first)
        return -1;
    // The division drops the remainder, so the last value may lie before the end. From 2 to 11 by
    // 4 gives 9 / 4 = 2, plus 1 is 3 values: 2, 6 and 10.
    return static_cast<int>((last - first) / by + 1);
}

// Puts the range, the step and the resulting count into one sentence for the topic on the step.
QString ExperimentRange(const QWidget *window)
{
    // -1 and 0 mean different things here: a reversed range gets its own sentence below, while a
    // missing box or a step of zero is reported as "0 values".
    const int values = ExperimentValueCount(window);
    if (values < 0)
        return QStringLiteral("The range ends before it starts, so Start refuses it.");
    // One arg() call with six strings fills the places in a single pass, so a percent sign in a
    // control's text cannot be taken for a place marker. That form takes only strings, hence
    // toString() for the count, which also adds the locale's group separators.
    return QStringLiteral("Now %1 from %2 to %3 by %4: %5 %6.")
        .arg(TextOf(window, "ExperimentSwept"), TextOf(window, "ExperimentFrom"), TextOf(window, "ExperimentTo"),
             TextOf(window, "ExperimentStep"), QLocale().toString(values),
             values == 1 ? QStringLiteral("value") : QStringLiteral("values"));
}

// The run chosen in the Experiment page's list of runs.
QString ChosenExperimentRun(const QWidget *window)
{
    // The columns are read by position further down: 0 is the run, 1 its result and 2 its seed.
    // Reordering the columns of the list means changing this function too.
    const auto *list = window->findChild<const QTreeWidget *>(QStringLiteral("ExperimentRunList"));
    const QWidget *panel = window->findChild<const QWidget *>(QStringLiteral("ExperimentRunsPanel"));
    // isHidden() asks whether the panel itself was hidden, not whether it can be seen at the
    // moment. With isVisible() the answer would be wrong whenever another page is in front.
    if (!list || !panel || panel->isHidden())
        return QStringLiteral("No value is chosen on the chart now.");
    const QTreeWidgetItem *item = list->currentItem();
    // The panel is open but no row is current; its title is still worth quoting, as it goes with
    // the list shown.
    if (!item)
        return QStringLiteral("%1; no run is chosen now.").arg(TextOf(window, "ExperimentRunsTitle"));
    // The cells are quoted as the list shows them, so a result appears in the same form here as in
    // its row.
    return QStringLiteral("%1; chosen now: run %2, result %3, seed %4.")
        .arg(TextOf(window, "ExperimentRunsTitle"), item->text(0), item->text(1), item->text(2));
}

// The zoom button's caption ("150 %").
QString ZoomOf(const QWidget *window)
{
    // Looked for by accessible name and not with TextOf, which knows object names only. The first
    // button in the tree that carries this name wins, so no other button should have it.
    for (const auto *button : window->findChildren<const QAbstractButton *>())
        if (button->accessibleName() == QLatin1String("Zoom"))
            return button->text();
    // Stands in when no button has that name, so that the topic's sentence still ends with a
    // figure.
    return QStringLiteral("100 %");
}

// The table behind every lookup. OwnTopic takes the first row that contains a name, so a name
// listed in two rows would reach only the earlier one. A new control is added by giving it a row
// here, with the names of its labels beside its own.
const QList<Topic> &Topics()
{
    // Built on the first call and kept until the program ends, which lets OwnTopic hand out
    // pointers into it. The lambdas capture nothing and so hold no reference to any window.
    static const QList<Topic> topics{
        {{QStringLiteral("ScrollBar3"), QStringLiteral("Label17"), QStringLiteral("Label1")},
         QStringLiteral("control-inputs"),
         QStringLiteral("Number of inputs (n)"),
         [](const QWidget *w) {
             // The number is read from Label17, since TextOf cannot read a scroll bar. The other
             // rows for bars and their labels work in the same way.
             return QStringLiteral("Number of inputs n, from 2 to 11: how many binary inputs the neuron watches. The "
                                   "fraction a/n of inputs that are 1 then moves in steps of 1/n. Set now: n = %1 "
                                   "(used from the next Run).")
                 .arg(TextOf(w, "Label17"));
         }},
        {{QStringLiteral("ScrollBar4"), QStringLiteral("Label18"), QStringLiteral("Label2")},
         QStringLiteral("control-m"),
         QStringLiteral("M parameter"),
         [](const QWidget *w) {
             // The two limits differ by one firing. With M = 3 the text puts R at R_max on the
             // third firing and calls the neuron trained from the fourth on, where N > M first
             // holds.
             return QStringLiteral("M, from 1 to 20: the threshold reaches R_max once the neuron has fired M times, "
                                   "and the neuron counts as trained once it has fired more than M times (N > M). "
                                   "Set now: M = %1 (used from the next Run).")
                 .arg(TextOf(w, "Label18"));
         }},
        {{QStringLiteral("ScrollBar5"), QStringLiteral("Label19"), QStringLiteral("Label3")},
         QStringLiteral("control-l"),
         QStringLiteral("L parameter"),
         [](const QWidget *w) {
             return QStringLiteral("L, from 1 to 20: once the trained firings Z exceed L (Z > L), every further "
                                   "trained firing also raises Swf. Set now: L = %1 (used from the next Run).")
                 .arg(TextOf(w, "Label19"));
         }},
        {{QStringLiteral("Edit4"), QStringLiteral("Label10")},
         QStringLiteral("control-pause"),
         QStringLiteral("Pause, ms"),
         [](const QWidget *w) {
             // The raw text of the field, which need not be a valid number while someone is
             // typing. The quotation marks show it as typed, and keep an empty field recognisable.
             return QStringLiteral("The pause between two frames of a run, in milliseconds: a whole number, 0 or "
                                   "more. With 0 the run makes no frames by itself and Step makes each one. Typed now: "
                                   "“%1”.")
                 .arg(TextOf(w, "Edit4"));
         }},
        {{QStringLiteral("ScrollBar1"), QStringLiteral("Label6"), QStringLiteral("Label4")},
         QStringLiteral("control-rmax"),
         QStringLiteral("R_max"),
         [](const QWidget *w) {
             return QStringLiteral("R_max: the threshold after M firings (R = R_max at N = M), never below R_min. "
                                   "The higher it is, the more inputs must be 1 to fire on the way to "
                                   "training. Set now: R_max = %1.")
                 .arg(TextOf(w, "Label6"));
         }},
        {{QStringLiteral("ScrollBar2"), QStringLiteral("Label7"), QStringLiteral("Label5")},
         QStringLiteral("control-rmin"),
         QStringLiteral("R_min"),
         [](const QWidget *w) {
             return QStringLiteral("R_min: the floor that the threshold relaxes towards as the neuron keeps firing, "
                                   "never above R_max. R comes close to it only after many more than M firings. Set "
                                   "now: R_min = %1.")
                 .arg(TextOf(w, "Label7"));
         }},
        {{QStringLiteral("TrackBar1"), QStringLiteral("Label9"), QStringLiteral("Label8")},
         QStringLiteral("control-prob-one"),
         QStringLiteral("Probability generation 1, P(1)"),
         [](const QWidget *w) {
             return QStringLiteral("P(1): the probability that an input is 1 in a frame; each input is drawn on its "
                                   "own. With P(1) = 1 every input is 1 and the unit fires in every frame. Set now: "
                                   "P(1) = %1.")
                 .arg(TextOf(w, "Label9"));
         }},
        {{QStringLiteral("TrackBar2"), QStringLiteral("Label21"), QStringLiteral("Label20")},
         QStringLiteral("control-prob-sw"),
         QStringLiteral("Probability S=1, P(Sw)"),
         [](const QWidget *w) {
             return QStringLiteral("P(Sw): the probability that the switch signal Sw is 1 in a frame. Sw = 1 resets "
                                   "the output latch Ob, even in a frame with a trained firing. Set now: P(Sw) = %1.")
                 .arg(TextOf(w, "Label21"));
         }},
        {{QStringLiteral("TabSheet1"), QStringLiteral("Bevel1")},
         QStringLiteral("page-data-in"),
         QStringLiteral("The Data-in page"),
         [](const QWidget *) {
             // A fixed text with no values, so the window is not used. It names all eight start
             // values: n, M, L, R_max, R_min, P(1), P(Sw) and the pause. Adding one to the page
             // means changing the count here.
             return QStringLiteral("The Data-in page holds the eight values a run starts from: n, M and L on the "
                                   "left, R_max, R_min and the two probabilities on the right, and the pause. They "
                                   "are read when Run (or the first Step) starts a run.");
         }},
        {{QStringLiteral("TabSheet2"), QStringLiteral("Panel3")},
         QStringLiteral("page-demonstration"),
         QStringLiteral("The Demonstration page"),
         [](const QWidget *) {
             // Rows for a whole page catch the widgets on it that have neither a row nor a name
             // and tip of their own. PaintBox1 has its own row below and is found before the
             // search climbs this far.
             return QStringLiteral("The Demonstration page shows the neuron's functional scheme as each frame leaves "
                                   "it, with the threshold and the number of inputs that are 1. Point at any part of "
                                   "the scheme to see its name and value.");
         }},
        {{QStringLiteral("PaintBox1")},
         QStringLiteral("scheme"),
         QStringLiteral("The functional scheme"),
         [](const QWidget *) {
             return QStringLiteral("The neuron's functional scheme: the inputs enter the threshold box R, whose firing "
                                   "b is counted in the M counter (N); trained firings c go to the latch Tg (output "
                                   "Ob, reset by Sw) and to the L counter (Z), which raises Swf.");
         }},
        {{QStringLiteral("Label13"), QStringLiteral("Label14")},
         QStringLiteral("readout-r"),
         QStringLiteral("R(current)"),
         [](const QWidget *w) {
             // The rounding is the label's own: the text quotes what Label14 shows and does not
             // calculate R.
             return QStringLiteral("R(current): the threshold that the last frame used, rounded to one digit (the "
                                   "History page and the scheme's tip give more). It shows %1 now.")
                 .arg(TextOf(w, "Label14"));
         }},
        {{QStringLiteral("Label15"), QStringLiteral("Label16")},
         QStringLiteral("readout-ones"),
         QStringLiteral("Quantity of 1"),
         [](const QWidget *w) {
             return QStringLiteral("The number of inputs that are 1 in the last frame, a in a/n. It is %1 now.")
                 .arg(TextOf(w, "Label16"));
         }},
        {{QStringLiteral("Panel2"), QStringLiteral("Label11"), QStringLiteral("Label12")},
         QStringLiteral("control-frames"),
         QStringLiteral("Number of frames"),
         [](const QWidget *w) {
             return QStringLiteral("The frames made since the last Run: each frame draws new inputs and Sw and steps "
                                   "the neuron once. %1 frames so far.")
                 .arg(TextOf(w, "Label12"));
         }},
        {{QStringLiteral("OKBtn")},
         QStringLiteral("control-run"),
         QStringLiteral("Run and Stop"),
         [](const QWidget *w) {
             // The state is taken from the caption: anything other than "Run" counts as running.
             // Rewording or translating the button without changing this line would make the help
             // describe Stop all the time.
             const bool running = TextOf(w, "OKBtn") != QStringLiteral("Run");
             return running ? QStringLiteral("Stop ends the run: no more frames come. The next Run starts a new "
                                             "neuron with the values of the Data-in page.")
                            : QStringLiteral("Run builds a fresh neuron from the values of the Data-in page and makes "
                                             "a frame after each pause, until Stop. Enter presses it.");
         }},
        {{QStringLiteral("Button1")},
         QStringLiteral("control-step"),
         QStringLiteral("Step"),
         [](const QWidget *w) {
             // The reason for a disabled button is written out here because "until the first Run"
             // is the only case the text describes; the enabled state is read at each call.
             return QStringLiteral("Step makes one frame; it pauses a running demonstration, and with the frame "
                                   "counter at 0 it starts a run. It is %1 now.")
                 .arg(EnabledOf(w, "Button1") ? QStringLiteral("enabled")
                                              : QStringLiteral("disabled until the first Run"));
         }},
        {{QStringLiteral("PauseBtn")},
         QStringLiteral("control-pause-resume"),
         QStringLiteral("Pause and Resume"),
         [](const QWidget *w) {
             // The caption is quoted as it stands, so the text needs no knowledge of whether the
             // run is paused.
             return QStringLiteral("Pause stops the frames of a run for a while; Resume lets the same neuron go on "
                                   "with the same draws, as if it had never paused. Ctrl+Space and the Pause key do "
                                   "the same from every control. It says “%1” now.")
                 .arg(TextOf(w, "PauseBtn"));
         }},
        {{QStringLiteral("SlowerBtn"), QStringLiteral("FasterBtn"), QStringLiteral("PauseText")},
         QStringLiteral("control-speed"),
         QStringLiteral("Slower and Faster"),
         [](const QWidget *w) {
             // Reads the pause from the field on the Data-in page, which works for a running
             // demonstration because Slower and Faster write their new pause there.
             return QStringLiteral("Slower and Faster change the pause between frames while a run goes, from its "
                                   "next frame on, and write it on the Data-in page for the next Run. The pause is "
                                   "%1 ms now.")
                 .arg(TextOf(w, "Edit4"));
         }},
        {{QStringLiteral("BackBtn"), QStringLiteral("ForwardBtn"), QStringLiteral("PastFrameText")},
         QStringLiteral("control-past-frames"),
         QStringLiteral("Past frames"),
         [](const QWidget *w) {
             // An empty PastFrameText stands for the newest frame. Otherwise its text is put into
             // a small sentence first, and that sentence then fills the single place of the outer
             // text.
             const QString shown = TextOf(w, "PastFrameText");
             return QStringLiteral("While a run is paused, the arrows (Ctrl+Left, Ctrl+Right) show the frames "
                                   "before again, as the scheme and the read-outs showed them. End or Resume goes "
                                   "back to the newest frame. %1")
                 .arg(shown.isEmpty() ? QStringLiteral("The newest frame is shown now.")
                                      : QStringLiteral("Shown now: %1.").arg(shown));
         }},
        {{QStringLiteral("TabSheet4"), QStringLiteral("ExperimentPage")},
         QStringLiteral("experiment"),
         QStringLiteral("The Experiment page"),
         [](const QWidget *) {
             return QStringLiteral("The Experiment page varies one value over a range and runs the model many times "
                                   "for each, on every core, beside the exact theory. The values not varied are the "
                                   "Data-in page's.");
         }},
        {{QStringLiteral("ExperimentSwept"), QStringLiteral("ExperimentSweptLabel")},
         QStringLiteral("experiment-vary"),
         QStringLiteral("What to vary"),
         [](const QWidget *w) {
             return QStringLiteral("The value the experiment varies: n, M, L, R_max, R_min, the probability of a 1 "
                                   "or of Sw; every other value is the Data-in page's. Varied now: %1.")
                 .arg(TextOf(w, "ExperimentSwept"));
         }},
        {{QStringLiteral("ExperimentFrom"), QStringLiteral("ExperimentFromLabel")},
         QStringLiteral("experiment-vary"),
         QStringLiteral("From"),
         [](const QWidget *w) {
             // From, To, Step and the choice of what to vary have separate rows under one anchor,
             // so the quick text is specific while the handbook covers them together.
             return QStringLiteral("The first value of %1 that the experiment runs; the next ones follow by the step "
                                   "up to the last. It starts from %2 now.")
                 .arg(TextOf(w, "ExperimentSwept"), TextOf(w, "ExperimentFrom"));
         }},
        {{QStringLiteral("ExperimentTo"), QStringLiteral("ExperimentToLabel")},
         QStringLiteral("experiment-vary"),
         QStringLiteral("To"),
         [](const QWidget *w) {
             // The values need not reach the end exactly, in line with the count in
             // ExperimentValueCount: from 2 to 11 by 4 ends at 10.
             return QStringLiteral("The last value of %1 the experiment may run: the values stop at it or at the last "
                                   "step before it. It goes to %2 now.")
                 .arg(TextOf(w, "ExperimentSwept"), TextOf(w, "ExperimentTo"));
         }},
        {{QStringLiteral("ExperimentStep"), QStringLiteral("ExperimentStepLabel")},
         QStringLiteral("experiment-vary"),
         QStringLiteral("Step"),
         [](const QWidget *w) {
             // Only this row quotes the number of values, since the step decides it once the ends
             // are set. ExperimentRange also covers the range that ends before it starts.
             return QStringLiteral("The step from one value of the experiment to the next: a smaller step gives more "
                                   "values and a longer experiment. %1")
                 .arg(ExperimentRange(w));
         }},
        {{QStringLiteral("ExperimentRuns"), QStringLiteral("ExperimentRunsLabel")},
         QStringLiteral("experiment-runs"),
         QStringLiteral("Runs per value"),
         [](const QWidget *w) {
             return QStringLiteral("How many runs each value gets, from 1 to 1,000, each from a seed of its own "
                                   "mixed from the experiment's seed. More runs make the box and the mean surer and "
                                   "take longer. %1 runs per value now.")
                 .arg(TextOf(w, "ExperimentRuns"));
         }},
        {{QStringLiteral("ExperimentMeasure"), QStringLiteral("ExperimentMeasureLabel")},
         QStringLiteral("experiment-measure"),
         QStringLiteral("Measure"),
         [](const QWidget *w) {
             return QStringLiteral("What each run measures: the frames until the unit is trained or until Swf is "
                                   "first 1 (each at most the cap), or the firings, the trained firings or the "
                                   "frames with Ob = 1 in the first F frames. Measured now: %1.")
                 .arg(TextOf(w, "ExperimentMeasure"));
         }},
        {{QStringLiteral("ExperimentCap"), QStringLiteral("ExperimentCapLabel")},
         QStringLiteral("experiment-measure"),
         QStringLiteral("Cap"),
         [](const QWidget *w) {
             // Whether the measure uses the cap is read from the box's enabled state and not from
             // the measure itself. The second place comes right after "now", so it gets either
             // nothing or a clause that brings its own comma.
             return QStringLiteral("The cap: the most frames a run may take to become trained or to raise Swf; a run "
                                   "that reaches it counts at the cap and is drawn apart in red. It is %1 frames "
                                   "now%2.")
                 .arg(TextOf(w, "ExperimentCap"),
                      EnabledOf(w, "ExperimentCap") ? QString()
                                                    : QStringLiteral(", unused by the measure chosen"));
         }},
        {{QStringLiteral("ExperimentF"), QStringLiteral("ExperimentFLabel")},
         QStringLiteral("experiment-measure"),
         QStringLiteral("F"),
         [](const QWidget *w) {
             // The counterpart of the cap, for the measures that count over a fixed number of
             // frames; the same test on the enabled state adds the remark that F is unused.
             return QStringLiteral("F: the frames of each run in which the firings, the trained firings or the frames "
                                   "with Ob = 1 are counted; every run makes exactly F frames. F = %1 now%2.")
                 .arg(TextOf(w, "ExperimentF"),
                      EnabledOf(w, "ExperimentF") ? QString() : QStringLiteral(", unused by the measure chosen"));
         }},
        {{QStringLiteral("ExperimentSeed"), QStringLiteral("ExperimentSeedLabel")},
         QStringLiteral("experiment-seed"),
         QStringLiteral("The experiment's seed"),
         [](const QWidget *w) {
             // Read once and kept, as it decides the sentence and also goes into it. An empty
             // field is explained as 0, so that nobody sees a gap where the number should be.
             const QString seed = TextOf(w, "ExperimentSeed");
             return QStringLiteral("The experiment's seed, from 0 to 4294967295: each run's seed is mixed from it, so "
                                   "the same seed with the same settings gives the same table on every computer. "
                                   "%1")
                 .arg(seed.isEmpty() ? QStringLiteral("It is empty now, which Start takes as 0.")
                                     : QStringLiteral("It is %1 now.").arg(seed));
         }},
        {{QStringLiteral("ExperimentDrawSeed")},
         QStringLiteral("experiment-seed"),
         QStringLiteral("Draw"),
         [](const QWidget *w) {
             return QStringLiteral("Draw puts a new random seed in the field beside it, for a table that nobody has "
                                   "seen yet. The seed is %1 now.")
                 .arg(TextOf(w, "ExperimentSeed"));
         }},
        {{QStringLiteral("ExperimentStartBtn")},
         QStringLiteral("experiment-start"),
         QStringLiteral("Start"),
         [](const QWidget *w) {
             // A disabled Start button is taken to mean that an experiment is running. The
             // settings are then left out, because the number of runs it would make is of no use
             // until it can be pressed.
             if (!EnabledOf(w, "ExperimentStartBtn"))
                 return QStringLiteral("Start runs the experiment on every core, while the other pages go on. It is "
                                       "disabled while an experiment runs; Cancel stops it.");
             // A reversed range counts as -1, which would announce a negative number of runs; here
             // it becomes 0.
             const int values = std::max(0, ExperimentValueCount(w));
             // Fetched as a QSpinBox for its number. The text of the box may contain group
             // separators and is used only for display below.
             const auto *runs = w->findChild<const QSpinBox *>(QStringLiteral("ExperimentRuns"));
             // Kept in 64 bits so that the product with the number of values is calculated in 64
             // bits too. For example, 10 values of 1,000 runs give 10,000 runs.
             const qlonglong perValue = runs ? runs->value() : 0;
             return QStringLiteral("Start runs the experiment on every core with these settings and the Data-in "
                                   "page's other values, while the other pages go on; the chart fills as the runs "
                                   "come in. It would make %1 runs now (%2 values of %3 runs).")
                 .arg(QLocale().toString(values * perValue), QLocale().toString(values),
                      TextOf(w, "ExperimentRuns"));
         }},
        {{QStringLiteral("ExperimentCancelBtn")},
         QStringLiteral("experiment-start"),
         QStringLiteral("Cancel"),
         [](const QWidget *w) {
             // The reason passed to EnabledText completes "It is disabled while no experiment
             // runs."; the full stop comes from the outer text.
             return QStringLiteral("Cancel stops the experiment within a moment; the runs done so far stay on the "
                                   "chart and go into Save…. It is %1.")
                 .arg(EnabledText(w, "ExperimentCancelBtn", QStringLiteral("while no experiment runs")));
         }},
        {{QStringLiteral("ExperimentProgress")},
         QStringLiteral("experiment-start"),
         QStringLiteral("Progress"),
         [](const QWidget *w) {
             // The progress text may span lines, and a line break would split the sentence, so
             // each one becomes a comma and a blank. The change is made to the returned copy; the
             // label keeps its text.
             return QStringLiteral("The experiment's progress: the runs done, the frames per second and the time "
                                   "left, then how it ended. It says “%1” now.")
                 .arg(TextOf(w, "ExperimentProgress").replace(u'\n', QStringLiteral(", ")));
         }},
        {{QStringLiteral("ExperimentViewBtn")},
         QStringLiteral("experiment"),
         QStringLiteral("Chart and Settings"),
         [](const QWidget *w) {
             // The caption names the side a press leads to, not the one in view: "Chart" means
             // that the settings are showing. Any other caption is taken as leading to the
             // settings.
             const bool toChart = TextOf(w, "ExperimentViewBtn") == QStringLiteral("Chart");
             return QStringLiteral("This button turns the page between the experiment's settings and its chart. It "
                                   "says “%1” now: a press shows the %2.")
                 .arg(TextOf(w, "ExperimentViewBtn"), toChart ? QStringLiteral("chart") : QStringLiteral("settings"));
         }},
        {{QStringLiteral("ExperimentChart")},
         QStringLiteral("experiment-chart"),
         QStringLiteral("The experiment's chart"),
         [](const QWidget *w) {
             // The sentence on the chosen run comes from ChosenExperimentRun, which the rows on
             // the panel, the list, Replay and the close button share, so all of them describe the
             // selection in the same words.
             return QStringLiteral("The chart of the experiment: for each value of the varied parameter a blue box of "
                                   "its runs, with median, mean and whiskers, and the exact theory in grey beside it. "
                                   "Shift+F1 and a click on a mark explain it with its figures. %1")
                 .arg(ChosenExperimentRun(w));
         }},
        {{QStringLiteral("ExperimentReading")},
         QStringLiteral("experiment-chart"),
         QStringLiteral("How to read the chart"),
         [](const QWidget *w) {
             return QStringLiteral("How to read the chart, for the measure it shows: which colour and mark is what. "
                                   "It says now: %1")
                 .arg(TextOf(w, "ExperimentReading"));
         }},
        {{QStringLiteral("ExperimentRunsPanel"), QStringLiteral("ExperimentRunsTitle"),
          QStringLiteral("ExperimentChartAndRuns")},
         QStringLiteral("experiment-runs-panel"),
         QStringLiteral("The runs of a value"),
         [](const QWidget *w) {
             return QStringLiteral("The runs of the value chosen on the chart, beside it: each run's result and seed. "
                                   "The line between chart and list moves. %1")
                 .arg(ChosenExperimentRun(w));
         }},
        {{QStringLiteral("ExperimentRunList")},
         QStringLiteral("experiment-runs-panel"),
         QStringLiteral("The list of runs"),
         [](const QWidget *w) {
             return QStringLiteral("The list of the chosen value's runs, with each one's result (“> cap” for a run "
                                   "at the cap) and seed; a click on a heading sorts it. Enter or a double click "
                                   "replays a run. %1")
                 .arg(ChosenExperimentRun(w));
         }},
        {{QStringLiteral("ExperimentReplayBtn")},
         QStringLiteral("experiment-runs-panel"),
         QStringLiteral("Replay a run"),
         [](const QWidget *w) {
             return QStringLiteral("Replay shows the run chosen in the list on the Demonstration page, frame for "
                                   "frame, from its own seed and its values, so that an outlier can be watched. %1")
                 .arg(ChosenExperimentRun(w));
         }},
        {{QStringLiteral("ExperimentRunsCloseBtn"), QStringLiteral("Close the runs")},
         QStringLiteral("experiment-runs-panel"),
         QStringLiteral("Close the runs"),
         [](const QWidget *w) {
             // The second name in this row is an accessible name with blanks in it. It matches
             // only a widget without an object name, because OwnTopic looks at one of the two
             // names and never at both.
             return QStringLiteral("× closes the list of runs, and the chart takes the page's width again; a click on "
                                   "a value opens it again. %1")
                 .arg(ChosenExperimentRun(w));
         }},
        {{QStringLiteral("ExperimentSaveBtn")},
         QStringLiteral("experiment-save"),
         QStringLiteral("Save… (the experiment's CSV)"),
         [](const QWidget *w) {
             return QStringLiteral("Save… writes the experiment as CSV: one record per run (the value, its seed, its "
                                   "result, whether it reached the cap) and a summary per value, with the settings "
                                   "and the seed. It is %1.")
                 .arg(EnabledText(w, "ExperimentSaveBtn", QStringLiteral("until an experiment has runs")));
         }},
        {{QStringLiteral("ExperimentSavePictureBtn")},
         QStringLiteral("experiment-save"),
         QStringLiteral("Save picture… (the experiment's chart)"),
         [](const QWidget *w) {
             // The reason differs from that of the CSV button: records can be saved as soon as
             // there are runs, while the picture waits for the experiment to end.
             return QStringLiteral("Save picture… writes the chart as a print-sized PNG picture (2,400 pixels across) "
                                   "with a title line of the settings and the seed, and a legend. It is %1.")
                 .arg(EnabledText(w, "ExperimentSavePictureBtn", QStringLiteral("until an experiment has ended")));
         }},
        {{QStringLiteral("Zoom")},
         QStringLiteral("control-zoom"),
         QStringLiteral("Zoom"),
         [](const QWidget *w) {
             // The plain percent signs in this text are harmless, because arg() replaces only a
             // percent sign that is followed by a digit. Keep a blank or punctuation after them
             // when editing.
             return QStringLiteral("The zoom of the whole window: its menu, Ctrl++ and Ctrl+- step from 100 to 400 "
                                   "%, Ctrl+0 goes back to 100 % and F11 fills the screen. The window is at %1 now.")
                 .arg(ZoomOf(w));
         }},
        {{QStringLiteral("PageControl1"), QStringLiteral("Panel1"), QStringLiteral("PagesDlg")},
         QStringLiteral("how-to-use"),
         QStringLiteral("The pages"),
         [](const QWidget *w) {
             // The row for the outermost containers. A widget that finds nothing closer on its way
             // up ends here, so the text speaks of the pages in general and names the one in
             // front.
             return QStringLiteral("The window's pages: Data-in (the values), Demonstration (the scheme), History "
                                   "(the chart of the run) and Experiment (many runs). Ctrl+Tab goes to the next "
                                   "page; %1 is in front now.")
                 .arg(CurrentPage(w));
         }},
        {{QStringLiteral("TabSheet3"), QStringLiteral("HistoryPage"), QStringLiteral("DroppedText")},
         QStringLiteral("page-history"),
         QStringLiteral("The History page"),
         [](const QWidget *) {
             return QStringLiteral("The History page charts the run frame by frame and says below the chart why the "
                                   "chosen frame came out as it did. Replay, Save… and Save picture… work on the run "
                                   "shown.");
         }},
        {{QStringLiteral("HistoryChart"), QStringLiteral("HistoryScrollBar")},
         QStringLiteral("history-chart"),
         QStringLiteral("The chart of the run"),
         [](const QWidget *) {
             // The text for the chart as a whole. ChartElements.h declares the texts for its
             // single parts, which need the point under the pointer and the run's history, and a
             // topic gets neither.
             return QStringLiteral("The chart of the run: R and a/n above, N and Z below, then Sw and Ob, one frame "
                                   "after another. Click or Left/Right chooses a frame; the wheel and the scroll bar "
                                   "scroll.");
         }},
        {{QStringLiteral("WhyText"), QStringLiteral("WhyTextScrollBar")},
         QStringLiteral("history-why"),
         QStringLiteral("Why this frame"),
         [](const QWidget *) {
             return QStringLiteral("Why the chosen frame came out as it did: where its R came from, the comparison of "
                                   "a/n with R, training, c and Z, Swf and the latch, in numbers. Its context menu "
                                   "copies it.");
         }},
        {{QStringLiteral("SeedText")},
         QStringLiteral("reproducing"),
         QStringLiteral("The seed"),
         [](const QWidget *w) {
             // The label's whole text follows the semicolon and is closed by the full stop, so
             // SeedText has to read as the end of a sentence.
             return QStringLiteral("The seed: the state of the random generator before the run's first draw. The "
                                   "same seed with the same values gives the same frames; %1.")
                 .arg(TextOf(w, "SeedText"));
         }},
        {{QStringLiteral("ReplayBtn")},
         QStringLiteral("control-replay"),
         QStringLiteral("Replay"),
         [](const QWidget *w) {
             return QStringLiteral("Replay runs the run shown again from its seed and its values, frame for frame, "
                                   "whatever the Data-in page says now. It is %1.")
                 .arg(EnabledOf(w, "ReplayBtn") ? QStringLiteral("enabled")
                                                : QStringLiteral("disabled until a run has drawn its first frame"));
         }},
        {{QStringLiteral("RunSeedEdit")},
         QStringLiteral("control-run-seed"),
         QStringLiteral("Seed to run with"),
         [](const QWidget *w) {
             // An empty field and a typed seed mean different behaviour of Run, so there are two
             // whole texts. The arg() call belongs to the second one only; the first has no place
             // to fill.
             const QString seed = TextOf(w, "RunSeedEdit");
             return seed.isEmpty()
                        ? QStringLiteral("A seed typed here (0 to 4294967295) starts every Run from it, so that each "
                                         "Run is the same run; a lesson may set it. It is empty: each Run draws on.")
                        : QStringLiteral("Every Run starts from the seed %1 typed here or set by a lesson, so each "
                                         "Run is the same run; empty it to draw on.")
                              .arg(seed);
         }},
        {{QStringLiteral("LessonBtn")},
         QStringLiteral("lessons"),
         QStringLiteral("Lesson"),
         [](const QWidget *) {
             return QStringLiteral("Lesson offers Open lesson… (Ctrl+O), Save lesson… (Ctrl+S) and Reset. A lesson "
                                   "is a small file with the values of this page, a note and, if you wish, the "
                                   "seed, which a teacher hands out. Reset puts every control back to its start "
                                   "value.");
         }},
        {{QStringLiteral("SaveBtn")},
         QStringLiteral("csv"),
         QStringLiteral("Save… (CSV)"),
         [](const QWidget *w) {
             // The state is added at the end because a disabled button gives no other hint of what
             // it waits for.
             return QStringLiteral("Save… writes the run's frames as a CSV file, for a spreadsheet or a program; "
                                   "nothing is written unless you choose a file. It is %1.")
                 .arg(EnabledOf(w, "SaveBtn") ? QStringLiteral("enabled")
                                              : QStringLiteral("disabled until there are frames"));
         }},
        {{QStringLiteral("SavePictureBtn")},
         QStringLiteral("control-save-picture"),
         QStringLiteral("Save picture…"),
         [](const QWidget *) {
             return QStringLiteral("Save picture… writes a print-sized PNG picture (2,400 pixels across) to the "
                                   "file you choose: a title with the run's values, its seed and the frame chosen "
                                   "on the chart, the scheme at that frame beside the chart, and why that frame "
                                   "came out as it did. Nothing is written unless you choose a file.");
         }},
    };
    // A reference to the static list, not a copy: pointers to its rows stay valid after the caller
    // returns.
    return topics;
}

// The row for exactly this widget, without looking at its parents. The object name decides if
// there is one, even when only the accessible name would match; the accessible name is used just
// for widgets without an object name. Names are compared whole and with their case.
const Topic *OwnTopic(const QWidget *widget)
{
    // Accepts null so that callers can pass on a widget they did not check.
    if (!widget)
        return nullptr;
    // By name; a control made without one, by its accessible name.
    const QString name = widget->objectName().isEmpty() ? widget->accessibleName() : widget->objectName();
    // A plain search through the table: it is short, and a lookup happens once per widget on the
    // way up.
    for (const Topic &topic : Topics())
        if (topic.Names.contains(name))
            return &topic;
    // Null means no row, and callers take it as the sign to climb further or to fall back on
    // something general.
    return nullptr;
}

// The nearest widget, from `widget` up, with a topic or at least a name and a
// tip of its own.
const QWidget *Explained(const QWidget *widget)
{
    // Goes up through the parents, so a label or frame without help of its own is explained by
    // what contains it.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // At each level a row in the table comes before a tip, as it says more and includes
        // current values. Across levels nearness wins: a child with a name and a tip is chosen
        // before its parent's row.
        if (OwnTopic(w))
            return w;
        // Qt gives inner widgets names that start with "qt_", such as the line edit inside a spin
        // box. Skipping them leads on to the control itself, whose help is the one wanted. Both
        // name and tip are required because ControlWhatsThis builds its text from them.
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))
            && !w->toolTip().isEmpty())
            return w;
    }
    // Nothing up to the top can be explained; ControlWhatsThis then turns to the window.
    return nullptr;
}

} // namespace

// Tells a control with its own row from one that merely inherits help. It does not climb, so a
// widget inside a covered page gives false, although TopicOf finds that page's topic for it.
bool HasOwnTopic(const QWidget *widget)
{
    return OwnTopic(widget) != nullptr;
}

// Gives the anchor and title of the nearest row, from the widget upwards. Unlike Explained it
// ignores tips, as a tip has no anchor: a button with only a name and a tip on TabSheet3 gets the
// anchor of the History page.
ControlTopic TopicOf(const QWidget *widget)
{
    // A null widget skips the loop and ends at the fallback below.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (const Topic *topic = OwnTopic(w))
            return {topic->Anchor, topic->Title};
    // Without a row on the way up, the answer is the table of contents, so the caller gets a
    // usable anchor in any case.
    return {QStringLiteral("contents"), QStringLiteral("Contents")};
}

// Builds the text for a widget in three stages: the row of the nearest explained widget, else that
// widget's name and tip, else the same for the window. The window must not be null, as the topics
// search it and the last stage reads it.
QString ControlWhatsThis(const QWidget *widget, const QWidget *window)
{
    // This may be a parent of the widget, so from here on the text is about that one and not about
    // the widget passed in.
    const QWidget *explained = Explained(widget);
    if (!explained)
        explained = window;
    // Looked up again because Explained also returns widgets that have just a tip. The function
    // gets the window, so that it can reach controls outside the explained widget.
    if (const Topic *topic = OwnTopic(explained))
        return topic->Text(window);
    // A control added without a topic: its name and its tip.
    QString name = explained->accessibleName();
    // The accessible name is preferred because it is written for people. The object name takes its
    // place if that is empty; Explained guarantees one for a widget chosen by its tip, but the
    // window may have neither.
    if (name.isEmpty())
        name = explained->objectName();
    // Both strings go in with one call, so a percent sign in the name cannot disturb the place of
    // the tip. The next sentence follows directly after the tip, which therefore needs its own
    // full stop.
    return QStringLiteral("%1. %2 F1 opens the handbook.").arg(name, explained->toolTip());
}
