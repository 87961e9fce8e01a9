/*
 * Builds the program's handbook as one HTML string. HandbookHtml creates an Html writer and passes
 * it through one function per chapter, each of which appends headings with anchors, paragraphs and
 * tables to the writer's text. Many of the numbers are worked out on the spot: thresholds come
 * from a SimpleNeuron, the sample CSV from a short simulation, the first draw from the generator.
 * The Sections table gives the order of the contents list, so the chapter functions have to be
 * called in that same order. Links and headings meet by anchor name alone, and nothing here checks
 * that a link has a target.
 */
#include "Handbook.h"

#include "KeyTable.h"

#include "history/FrameExplanation.h"
#include "history/HistoryCsv.h"
#include "history/RunHistory.h"
#include "neuron/SimpleNeuron.h"
#include "numbertext/NumberFormat.h"
#include "simulation/LinearCongruentialGenerator.h"
#include "simulation/Simulation.h"
#include "simulation/TimeOfDayClock.h"

#include <QBuffer>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The example run of the CSV and the seed sections starts at 12:34:56.789.
constexpr int32_t ExampleTimeOfDay = ((12 * 60 + 34) * 60 + 56) * 1000 + 789;
// The CSV sample makes and records this many frames, so it shows three records under the line of
// column names.
constexpr int ExampleFrames = 3;
// A 32-bit float is told from every other by nine digits.
constexpr int FloatDigits = 9;

// Stands in for the real clock in the CSV sample. It gives the same instant at each call,
// 45,296,789 ms after midnight, so the sample's start time does not change from one opening of the
// handbook to the next.
class FixedTimeOfDay final : public TimeOfDayClock {
public:
    int32_t millisecondsOfDayUtc() const override { return ExampleTimeOfDay; }
};

// Both strings are literals that live as long as the program. The anchor goes into links and into
// the name of the heading, so it must stay plain Latin-1 without characters that HTML treats
// specially; the title is read as UTF-8 and escaped when written.
struct Section {
    const char *Anchor;
    const char *Title;
};

// The top-level sections, in order.
const Section Sections[] = {
    {"what-it-is", "What it is"},
    {"how-it-works", "How it works"},
    {"how-to-use", "How to use it"},
    {"things-to-notice", "Things to notice"},
    {"things-to-try", "Things to try"},
    {"csv", "The CSV's columns"},
    {"reproducing", "Reproducing a run"},
};

// Collects the page piece by piece. What reaches paragraph and raw is taken as finished HTML,
// while section and heading escape their titles: a text with "<" must be written as an entity for
// the first two and plainly for the others.
class Html {
public:
    // Keeps a reference to the values, not a copy, so they must outlive the writer. HandbookHtml
    // meets this by using the writer within a single call.
    explicit Html(const HandbookValues &values) : v(values) {}

    // The title is looked up in Sections, which keeps a chapter's heading and its line in the
    // contents the same. An anchor that is not in the table writes nothing at all, so a misspelt
    // one loses the heading without a message.
    void section(const char *anchor)
    {
        for (const Section &s : Sections)
            if (QLatin1String(s.Anchor) == QLatin1String(anchor))
                text += QStringLiteral("<h2><a name=\"%1\"></a>%2</h2>\n")
                            .arg(QLatin1String(anchor), QString::fromUtf8(s.Title).toHtmlEscaped());
    }
    // The title is escaped here but the anchor is not, so callers pass plain names for anchors and
    // unescaped text for titles.
    void heading(const QString &anchor, const QString &title)
    {
        text += QStringLiteral("<h3><a name=\"%1\"></a>%2</h3>\n").arg(anchor, title.toHtmlEscaped());
    }
    // The text goes in unescaped, because the callers put bold, superscripts and links into it.
    // They write the entities for "<" and ">" themselves.
    void paragraph(const QString &html) { text += QStringLiteral("<p>") + html + QStringLiteral("</p>\n"); }
    void raw(const QString &html) { text += html; }

    // A number as the window writes it, with the user's separator.
    QString number(double value, int digits = 4) const { return FormatGeneral(value, digits, v.DecimalSeparator); }
    // The result is escaped because it is set straight into table cells, which are written as raw
    // HTML.
    QString threshold(float r) const { return ThresholdValueText(r, v.DecimalSeparator).toHtmlEscaped(); }
    static QString link(const char *anchor, const QString &words)
    {
        // The words are taken as HTML too, so a caller with a plain title escapes it first, as
        // Contents does.
        return QStringLiteral("<a href=\"#%1\">%2</a>").arg(QLatin1String(anchor), words);
    }

    // The chapter functions read the start values, the separator and the program's name through
    // this reference.
    const HandbookValues &v;
    QString text;
};

// The floor R_min goes in before R_max. Both are numbers of the same kind, so swapping them would
// still compile and would give wrong thresholds throughout the handbook.
SimpleNeuron NeuronFor(const SimulationParameters &p)
{
    return SimpleNeuron(p.InputCount, p.M, p.L, p.RMin, p.RMax);
}

// Lists the chapters from Sections and then two more links by hand, to "experiment" and "keys".
// These are not in the table: the first heading is written by Reproducing and the second by
// HowToUse, so a change of either name has to be made in both places.
void Contents(Html &h)
{
    QStringList items;
    for (const Section &s : Sections)
        items << QStringLiteral("<li>%1</li>").arg(Html::link(s.Anchor, QString::fromUtf8(s.Title).toHtmlEscaped()));
    items << QStringLiteral("<li>%1</li>").arg(Html::link("experiment", QStringLiteral("Experiments")));
    items << QStringLiteral("<li>%1</li>").arg(Html::link("keys", QStringLiteral("Every key")));
    // The title carries an anchor of its own, "contents", so that a link can lead back to the top
    // of the page.
    h.raw(QStringLiteral("<h1><a name=\"contents\"></a>The Velmora_1 handbook</h1>\n<ul>%1</ul>\n")
              .arg(items.join(QString())));
    h.paragraph(QStringLiteral("F1 opens this handbook at the part about the control that has the focus; Shift+F1 "
                               "and a click explain any part of the window, the scheme and the chart too; "
                               "%1 (Ctrl+?) lists every key.")
                    .arg(Html::link("keys", QStringLiteral("the sheet of keys"))));
}

// The introduction quotes no figures, so it stays the same whatever start values are passed in.
void WhatItIs(Html &h)
{
    h.section("what-it-is");
    h.paragraph(QStringLiteral(
        "Velmora_1 shows one model neuron at work, frame by frame. A threshold unit watches n binary inputs, drawn "
        "at random in every frame, and <i>fires</i> when the fraction of its inputs that are 1 reaches its "
        "threshold R. R starts at 1 and relaxes towards a floor R_min the more the unit fires: the unit "
        "<i>learns</i> to answer to fewer active inputs. Once it has fired more than M times it counts as "
        "<i>trained</i>; its trained firings are counted and set an output latch, which a switch signal resets."));
}

// Explains one step of the neuron in the order in which its results depend on each other: R,
// firing, the count N, trained firings, Swf and the latch. The tables and examples are computed
// with a neuron built from the start values, so they follow a change of those values without an
// edit of the text.
void HowItWorks(Html &h)
{
    const SimulationParameters &d = h.v.Designed;
    const QString sep = h.v.DecimalSeparator;
    SimpleNeuron neuron = NeuronFor(d);
    const long double rMin = d.RMin;
    // The same formula as the text below prints, in extended precision. With R_min = 0.5 and R_max
    // = 0.75 it gives 1 − 0.25 / 0.5 = 0.5. It divides by 1 − R_min, so the start values need an
    // R_min below 1.
    const long double q = 1.0L - (static_cast<long double>(d.RMax) - rMin) / (1.0L - rMin);

    h.section("how-it-works");
    h.paragraph(QStringLiteral("Each frame draws the n inputs and the switch signal Sw, and then takes one step of "
                               "the neuron, in this order:"));
    // These numbered headings have anchors of their own, apart from the chapter's. The
    // descriptions of the scheme's parts in HowToUse link to them, so they cannot be renamed here
    // alone.
    h.heading(QStringLiteral("threshold"), QStringLiteral("1. The threshold R, from N"));
    h.paragraph(QStringLiteral(
        "N is the number of times the unit has fired before this frame. With N = 0, R = 1: a fresh unit fires only "
        "when every input is 1. Otherwise"
        "<p align=\"center\"><b>R = R_min + (1 − R_min) · (1 − q<sup>M/N</sup>)</b>, with <b>q = 1 − (R_max − "
        "R_min) / (1 − R_min)</b>.</p>"
        "At N = M the power is q, so R = R_max; as N grows, M/N falls towards 0, q<sup>M/N</sup> rises towards 1 "
        "and R falls towards R_min. The unit works R out in extended precision and keeps it as a 32-bit float. "
        "Where R_max = 1 (q = 0) or R_min = 1, R stays 1."));
    // The table lies on its side, with N across the top and R below it. Both rows are therefore
    // built side by side, and each is left open until the closing tags are added with the table
    // itself.
    QString header = QStringLiteral("<tr><th>N</th>");
    QString row = QStringLiteral("<tr><th>R</th>");
    QList<int32_t> counts;
    // Runs one past M, so the table shows the threshold on both sides of the point where training
    // ends. With M = 5 the columns are N = 0 to 6, and the two counts added afterwards, 10 and 50,
    // show R nearing its floor.
    for (int32_t n = 0; n <= d.M + 1; ++n)
        counts << n;
    counts << 2 * d.M << 10 * d.M;
    for (int32_t n : counts) {
        header += QStringLiteral("<th>%1</th>").arg(n);
        row += QStringLiteral("<td>%1</td>").arg(h.threshold(neuron.ThresholdFor(n)));
    }
    // Each arg call fills the lowest markers still open: the first takes %1 and %2, the next %3
    // and the last %4. Changing the order of the calls would move the numbers to the wrong names.
    h.paragraph(QStringLiteral("For the values the window starts with, R_min = %1, R_max = %2 and M = %3, q = %4 and "
                               "the unit's own thresholds are:")
                    .arg(h.number(d.RMin), h.number(d.RMax))
                    .arg(d.M)
                    .arg(h.number(static_cast<double>(q))));
    h.raw(QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">%1</tr>%2</tr></table>\n")
              .arg(header, row));
    // Picks a count shortly before training, 3 for M = 5. It is held at 1 or more because the
    // formula's M/N has no meaning at N = 0, which an M of 2 would otherwise give.
    const int32_t worked = std::max(1, d.M - 2);
    h.paragraph(QStringLiteral("For example, the History page writes for a frame with N = %1 before it: “%2”")
                    .arg(worked)
                    .arg(ThresholdWorking(d, worked, neuron.ThresholdFor(worked), sep).toHtmlEscaped()));

    h.heading(QStringLiteral("firing"), QStringLiteral("2. Firing: b"));
    // A copy of the start values with two changed, for the example of four inputs out of five. M
    // and R_min stay as they are, so the sentence can quote the same floor as the table above.
    const SimulationParameters eighty = [&d] {
        SimulationParameters p = d;
        p.InputCount = 5;
        p.RMax = 0.80f;
        return p;
    }();
    // This neuron answers for R_max = 0.80 with five inputs; the one built above still belongs to
    // the start values.
    SimpleNeuron eightyNeuron = NeuronFor(eighty);
    const float atM = eightyNeuron.ThresholdFor(eighty.M);
    // The comparison is made in extended precision against the float as kept. If the neuron
    // returns 0.80f at N = M, which is about 0.800000012, then 4/5 lies just below it and the
    // result is false. The sentence is chosen by this result, so it agrees with the neuron either
    // way.
    const bool fourFire = 4.0L / 5.0L >= static_cast<long double>(atM);
    // The decimals "75" and "8" are passed as arguments because digits typed straight after %1
    // would be read as part of the marker: "0%175" would mean marker 17 followed by a 5. The inner
    // sentence about not firing has markers of its own, and they are filled before it is set into
    // the outer one.
    h.paragraph(QStringLiteral(
                    "With a of the n inputs 1, the unit fires (b = 1) when a/n ≥ R: a fraction <i>equal</i> to R "
                    "fires, so with n = 4 and R = R_max = 0%1%2 three active inputs fire at N = M. The fraction is "
                    "compared with R as the unit keeps it, a 32-bit float, not with the decimal value of a slider: "
                    "0%1%3 is kept as %4, so with R_min = %5, R_max = 0%1%3, n = 5 and N = M, four active inputs "
                    "(4/5 = 0%1%3) %6 Each firing adds 1 to N.")
                    .arg(sep, QStringLiteral("75"), QStringLiteral("8"))
                    .arg(FormatGeneral(atM, FloatDigits, sep), h.number(eighty.RMin),
                         fourFire ? QStringLiteral("fire.") : QStringLiteral("do <i>not</i> fire: 0%1%2 &lt; %3.")
                                                                    .arg(sep, QStringLiteral("8"),
                                                                         FormatGeneral(atM, FloatDigits, sep))));

    h.heading(QStringLiteral("training"), QStringLiteral("3. Counting and training: N and M"));
    // Marker %1 stands twice in the text and a single arg call fills both. With M = 5 the sentence
    // names the 6th firing as the first trained one and the 5th as not yet trained.
    h.paragraph(QStringLiteral("N counts the firings. The unit counts as <b>trained once N &gt; M</b>: once it has "
                               "fired more than M times. With M = %1 the %2th firing is the first trained one; the "
                               "%1th is not.")
                    .arg(d.M)
                    .arg(d.M + 1));
    h.heading(QStringLiteral("trained-firings"), QStringLiteral("4. Trained firings: c and Z"));
    h.paragraph(QStringLiteral("c = 1 in a frame where a trained unit fires (b = 1 and N &gt; M). Z counts these "
                               "frames. Firings before training never raise c."));
    h.heading(QStringLiteral("swf"), QStringLiteral("5. Swf, once Z > L"));
    // The example follows from the strict comparison: with L = 3 the third trained firing leaves Z
    // = 3, which is not above L, and the fourth makes Z = 4 and raises Swf.
    h.paragraph(QStringLiteral("Swf = 1 in a frame with c = 1 once Z &gt; L (with the Z of this frame): with L = %1 "
                               "the %2th trained firing is the first with Swf = 1, and so is every later one. "
                               "Frames without c have Swf = 0.")
                    .arg(d.L)
                    .arg(d.L + 1));
    // The latch comes last because Ob is formed from the c of step 4 and the Sw of the same frame.
    // With Sw = 1 the first factor is 0, so Ob is 0 whatever c and the earlier Ob were.
    h.heading(QStringLiteral("latch"), QStringLiteral("6. The latch Tg and its output Ob"));
    h.paragraph(QStringLiteral("Ob = (not Sw) and (c or the Ob before). A single c sets the latch and Ob holds 1 "
                               "until a frame with Sw = 1; <b>Sw has priority</b>: a frame with Sw = 1 and c = 1 "
                               "leaves Ob = 0. A frame with Ob = 1 beeps. A new run starts with Ob = 0, although "
                               "the scheme shows the last run's Ob until the run's first frame writes its own."));
}

// Walks through the window page by page and gives each control, read-out and part of the scheme a
// heading with its own anchor. A control's topic in ControlHelp.h names its handbook section by
// such an anchor, so renaming one here also needs the control's topic changed.
void HowToUse(Html &h)
{
    h.section("how-to-use");
    h.paragraph(QStringLiteral("The window has four pages; Ctrl+Tab and Ctrl+Shift+Tab go from one to the next. "
                               "Run, Step and the number of frames lie below them."));
    h.heading(QStringLiteral("page-data-in"), QStringLiteral("The Data-in page"));
    h.paragraph(QStringLiteral("The values a run starts from. They are read when Run, or a Step with the frame "
                               "counter at 0, starts a run; moving them during a run changes nothing until the "
                               "next one."));
    // One described item, used for the controls of the Data-in page and again for the parts of the
    // scheme. The lists fill it by position, so the order of the fields matters. The member Html
    // hides the writer class inside this struct alone; the lists below still reach the class as
    // Html::link.
    struct Control {
        const char *Anchor;
        QString Title;
        QString Html;
    };
    // The titles are plain text and the descriptions are HTML, as heading and paragraph expect.
    // The ranges, such as 2 to 11 inputs, are typed into the text and not read from the controls,
    // so a change of a control's limits has to be repeated here.
    const QList<Control> controls{
        {"control-inputs", QStringLiteral("Number of inputs (n)"),
         QStringLiteral("From 2 to 11. The fraction a/n then moves in steps of 1/n (see %1).")
             .arg(Html::link("things-to-notice", QStringLiteral("Things to notice")))},
        {"control-m", QStringLiteral("M parameter"),
         QStringLiteral("From 1 to 20. R reaches R_max once the unit has fired M times, and the unit counts as "
                        "trained once it has fired <b>more than M times</b> (N &gt; M).")},
        {"control-l", QStringLiteral("L parameter"),
         QStringLiteral("From 1 to 20. Once Z &gt; L, every trained firing raises Swf.")},
        {"control-rmax", QStringLiteral("R_max"),
         QStringLiteral("The threshold at N = M, from 0.01 to 1 (the slider's hundredths). R_max cannot be set "
                        "below R_min, nor R_min above R_max.")},
        {"control-rmin", QStringLiteral("R_min"),
         QStringLiteral("The floor that R relaxes towards, reached only in the limit of many firings.")},
        {"control-prob-one", QStringLiteral("Probability generation 1, P(1)"),
         QStringLiteral("The probability that each input is 1 in a frame, drawn for every input on its own.")},
        {"control-prob-sw", QStringLiteral("Probability S=1, P(Sw)"),
         QStringLiteral("The probability that Sw is 1 in a frame.")},
        {"control-pause", QStringLiteral("Pause, ms"),
         QStringLiteral("Milliseconds between the frames of a run: a whole number, 0 or more. With 0 the run makes "
                        "no frames by itself: Step makes each one. A text that is not such a number is refused "
                        "when Run reads it.")},
    };
    // Headings come out in the order of the list, so a new control is placed by where it stands
    // there.
    for (const Control &c : controls) {
        h.heading(QLatin1String(c.Anchor), c.Title);
        h.paragraph(c.Html);
    }

    h.heading(QStringLiteral("page-demonstration"), QStringLiteral("The Demonstration page"));
    h.paragraph(QStringLiteral("The neuron's functional scheme as each frame leaves it, and three read-outs. Point at "
                               "a part of the scheme to see its name and value; Shift+F1 and a click explain it."));
    h.heading(QStringLiteral("scheme"), QStringLiteral("The functional scheme"));
    // Most entries point back to the step of HowItWorks that gives the rule, so that a rule is
    // told in full in one place and these texts say where it shows on the scheme.
    const QList<Control> parts{
        {"scheme-inputs", QStringLiteral("Input lines"),
         QStringLiteral("The n inputs enter from the left; the digit beside each line is its value in the frame.")},
        {"scheme-r", QStringLiteral("The R box"),
         QStringLiteral("The threshold unit: it compares a/n with R (see %1).")
             .arg(Html::link("threshold", QStringLiteral("the threshold")))},
        {"scheme-b", QStringLiteral("b"),
         QStringLiteral("1 (red) in a frame where the unit fires. See %1.")
             .arg(Html::link("firing", QStringLiteral("firing")))},
        {"scheme-n", QStringLiteral("The M counter and N"),
         QStringLiteral("The counter's cells light up from the right with each firing until N = M; \"N=\" says the "
                        "count. See %1.")
             .arg(Html::link("training", QStringLiteral("training")))},
        {"scheme-c", QStringLiteral("c"),
         QStringLiteral("1 in a trained firing; it goes to the latch and to the L counter. See %1.")
             .arg(Html::link("trained-firings", QStringLiteral("trained firings")))},
        {"scheme-z", QStringLiteral("The L counter and Z"),
         QStringLiteral("A cell lights up, from the left, for each trained firing up to L; \"Z=\" says the count.")},
        {"scheme-latch", QStringLiteral("Tg, Sw and Ob"),
         QStringLiteral("The latch Tg: c sets it, Sw (entering from the right) resets it with priority, and Ob is its "
                        "output. See %1.")
             .arg(Html::link("latch", QStringLiteral("the latch")))},
        {"scheme-swf", QStringLiteral("Swf"),
         QStringLiteral("1 in a trained firing once Z &gt; L. See %1.").arg(Html::link("swf", QStringLiteral("Swf")))},
    };
    // Written in the same way as the controls above; the "scheme" heading before the list gives
    // the whole drawing an anchor of its own.
    for (const Control &c : parts) {
        h.heading(QLatin1String(c.Anchor), c.Title);
        h.paragraph(c.Html);
    }
    h.heading(QStringLiteral("readout-r"), QStringLiteral("R(current)"));
    h.paragraph(QStringLiteral("The threshold the last frame used, with one digit; the scheme's tip on the R box and "
                               "the History page give four or more."));
    h.heading(QStringLiteral("readout-ones"), QStringLiteral("Quantity of 1"));
    h.paragraph(QStringLiteral("How many inputs are 1 in the last frame: a in a/n."));
    // The anchors from here to the zoom cover what lies around the pages. Several share one text
    // where the controls work as a pair, such as Run and Stop or Slower and Faster.
    h.heading(QStringLiteral("control-frames"), QStringLiteral("Number of frames"));
    h.paragraph(QStringLiteral("The frames since the last Run."));
    h.heading(QStringLiteral("control-run"), QStringLiteral("Run and Stop"));
    h.paragraph(QStringLiteral("Run reads the Data-in page, builds a fresh neuron, draws the whole scheme and makes a "
                               "frame after each pause; its caption becomes Stop, which ends the run. Enter presses "
                               "it. A value that cannot be read is refused with a message, and nothing runs."));
    // Step has three cases: pausing a run that goes, starting one when the counter is at 0, and
    // otherwise making just the next frame.
    h.heading(QStringLiteral("control-step"), QStringLiteral("Step"));
    h.paragraph(QStringLiteral("Makes one frame. During a run it pauses the run first. With the frame counter at 0 it "
                               "starts a run as Run does."));

    h.heading(QStringLiteral("control-pause-resume"), QStringLiteral("Pause and Resume"));
    h.paragraph(QStringLiteral("Pause, below the read-outs, stops the frames of a run for a while; Resume lets the "
                               "same neuron go on with the same draws and the same history, as if the run had "
                               "never paused. Ctrl+Space and the Pause key do the same from every control."));
    h.heading(QStringLiteral("control-speed"), QStringLiteral("Slower and Faster"));
    h.paragraph(QStringLiteral("They change the pause between frames while a run goes, from its next frame on; the "
                               "pause is shown below them and written on the Data-in page for the next Run."));
    h.heading(QStringLiteral("control-past-frames"), QStringLiteral("Past frames"));
    h.paragraph(QStringLiteral("While a run is paused, the arrows beside the read-outs (Ctrl+Left and Ctrl+Right; "
                               "Ctrl+Home and Home the first frame, Ctrl+End and End the newest) show the recorded "
                               "frames again, as the scheme and the read-outs showed them, marked “Frame 37 of "
                               "120”; a frame chosen on the History chart is shown too."));
    h.heading(QStringLiteral("control-zoom"), QStringLiteral("Zoom and full screen"));
    h.paragraph(QStringLiteral("The button by the page tabs, the window's context menu, Ctrl++ and Ctrl+- zoom the "
                               "whole window through 100, 125, 150, 175, 200, 250, 300 and 400 %, and Ctrl+0 goes "
                               "back to 100 %; F11 fills the screen, for a projector, and F11 or Esc leaves it. A "
                               "window made larger shows its contents at the largest zoom that fits."));
    // The limit of 10,000,000 frames is typed into the text, so it has to be kept equal to what
    // the history really holds.
    h.heading(QStringLiteral("page-history"), QStringLiteral("The History page"));
    h.paragraph(QStringLiteral("The run so far, as a chart, with the seed of the run and the buttons that work on "
                               "it. The page keeps the newest 10,000,000 frames of a run."));
    h.heading(QStringLiteral("history-chart"), QStringLiteral("The chart"));
    h.paragraph(QStringLiteral(
        "Above: each frame's R (black line) between guides at R_max (dashed) and R_min (dotted), and its a/n (red "
        "where the unit fired, dark blue where not); a green line where the unit became trained. Below: N and Z, "
        "then a row each for Sw and Ob, red where they are 1. The chart follows the newest frame; the wheel, the "
        "scroll bar and PgUp/PgDown scroll back, a click or Left/Right choose a frame, Home and End the first and "
        "the newest, and + and - (or Ctrl+wheel) zoom."));
    // The why-text has a heading apart from the chart's, so that help on the box below the chart
    // opens here and not at the description of the curves.
    h.heading(QStringLiteral("history-why"), QStringLiteral("Why this frame"));
    h.paragraph(QStringLiteral("Below the chart the page says, in numbers, where the chosen frame's R came from and "
                               "why the frame came out as it did. The text is always whole: the box grows with it, "
                               "and where the page has no more room a scroll bar beside it shows that more "
                               "follows. Its context menu copies it."));
    // Links to the chapter on reproducing a run, where the seed and the order of the draws are
    // explained; here it is enough to say what the button does.
    h.heading(QStringLiteral("control-replay"), QStringLiteral("Replay"));
    h.paragraph(QStringLiteral("Runs the run shown again from its seed and its values, frame for frame, whatever the "
                               "Data-in page says now. See %1.")
                    .arg(Html::link("reproducing", QStringLiteral("Reproducing a run"))));
    // Gathers the rules that hold for each kind of file, so that the sections on pictures and
    // lessons below need not repeat them.
    h.heading(QStringLiteral("files"), QStringLiteral("The files"));
    h.paragraph(QStringLiteral("The program reads and writes files only when you ask it to. <b>Save…</b> writes the "
                               "run's frames as CSV (see %1); <b>Save picture…</b> (anchor below) writes a print-sized "
                               "PNG picture of the run; lessons (below) are read and written by Open "
                               "lesson… and Save lesson…. A file is written whole or not at all; a failure is "
                               "reported and leaves nothing behind. Every save asks before it replaces a file, and "
                               "before it writes where a symbolic link points: the question names the place at the "
                               "end of the link's chain, a yes writes there, and the link stays as it is.")
                    .arg(Html::link("csv", QStringLiteral("The CSV's columns"))));
    // The width follows from the print size: 8 inches at 300 dots per inch are 2,400 pixels. The
    // three numbers stand in the text by hand and have to be changed together.
    h.heading(QStringLiteral("control-save-picture"), QStringLiteral("Save picture…"));
    h.paragraph(QStringLiteral(
        "A picture for a report, in a PNG file you choose: 2,400 pixels across (8 inches at 300 dots per inch), "
        "whatever your screen and the window's zoom. On top a title line: the program's name, the run's eight "
        "values, its seed (with “(replay)” for a replay) and the frame chosen on the chart (the newest while the "
        "chart follows the run). Below it the scheme as it stood after that frame, beside the chart of the frames "
        "the page shows, both drawn afresh at the picture's size, with every item of the chart's legend; under "
        "them the frame's why-text, whole. Its numbers are written as the page writes them, with your language's "
        "decimal separator."));
    // Marker %1 is the sole one in this long text and stands for the link to the Experiments
    // chapter, which describes the settings a lesson can carry.
    h.heading(QStringLiteral("lessons"), QStringLiteral("Lessons"));
    h.paragraph(QStringLiteral(
        "A lesson is a small text file (<b>.velmora</b>) with the eight values of the Data-in page, a note for the "
        "class and, if you wish, a seed and the settings of the Experiment page. <b>Save lesson…</b> (Ctrl+S, the "
        "Lesson button on the Data-in page, or the context menu of any page) asks for the note, the seed and "
        "whether the experiment goes along, then for the file. <b>Open lesson…</b> (Ctrl+O), <b>velmora FILE</b> "
        "or a double click in the file manager opens one: the controls take its values, its note is shown, with "
        "its seed every student's Run and Replay show the same frames, and with an experiment the Experiment "
        "page shows what to vary, the runs, the measure and the experiment's seed, so that every student's Start "
        "gives the same table (see %1). A file that is not a lesson, or has a value its control cannot take, is "
        "refused whole with a message that names the line or the key, and nothing changes. <b>Reset</b> puts "
        "every control of the Data-in page back to its start value, empties the seed to run with, and puts the "
        "Experiment page's settings back to those it was first shown with, its seed too; the runs of an "
        "experiment, its chart and its table stay until the next Start.")
                    .arg(Html::link("experiment", QStringLiteral("Experiments"))));
    // The upper limit 4294967295 is 2 to the power of 32, less 1, the largest state of the 32-bit
    // generator described under Reproducing a run.
    h.heading(QStringLiteral("control-run-seed"), QStringLiteral("A seed to run with"));
    h.paragraph(QStringLiteral("The field beside Replay takes a seed from 0 to 4294967295: while it holds one, every "
                               "Run starts the generator from it, so that each Run is the same run (see %1). A "
                               "lesson sets it, or empties it when it has no seed; emptied, each Run draws on.")
                    .arg(Html::link("reproducing", QStringLiteral("Reproducing a run"))));
    // The sheet of keys comes as finished HTML, so it goes in through raw; paragraph would wrap
    // the table in a paragraph. The contents list and the opening text both link to this heading.
    h.heading(QStringLiteral("keys"), QStringLiteral("Every key"));
    h.raw(KeysHtmlTable());
}

// Shows four effects that are easy to miss, and works out the numbers of the first three with the
// program's own arithmetic. The first takes the start values with n = 5 and tries several R_max,
// to show that they ask for the same number of active inputs.
void ThingsToNotice(Html &h)
{
    const SimulationParameters &d = h.v.Designed;
    const QString sep = h.v.DecimalSeparator;
    h.section("things-to-notice");

    // With n = 5 the fraction takes the values 0, 1/5 ... 1: every R above
    // 4/5 asks for all five inputs alike.
    SimulationParameters five = d;
    // Set to 5 here whatever the start value of n is, because the text and the comparison with 4/5
    // are about five inputs.
    five.InputCount = 5;
    QStringList values;
    bool allAbove = true;
    // Counts in whole hundredths, 80, 85, 90 and 95, and turns each into a float in one division.
    // Adding 0.05 again and again as a float would gather rounding errors, and the digits printed
    // below would show them.
    for (int hundredths = 80; hundredths <= 95; hundredths += 5) {
        five.RMax = static_cast<float>(hundredths / 100.0L);
        SimpleNeuron neuron = NeuronFor(five);
        // Starts at 1, the threshold of a fresh unit and the highest there is, so the loop can
        // only lower it.
        float lowest = 1.0f;
        for (int32_t n = 0; n <= five.M; ++n)
            lowest = std::min(lowest, neuron.ThresholdFor(n));
        // The comparison is strict because a fraction equal to R fires: an R of exactly 4/5 would
        // let four inputs through. It is made in extended precision, where a threshold of 0.80f
        // counts as above 0.8; against the float 0.8f the two would be equal and the test would
        // fail.
        allAbove = allAbove && static_cast<long double>(lowest) > 4.0L / 5.0L;
        // Nine digits are needed here: with fewer, the lowest R for 0.80 would read as plain 0.8
        // and seem to contradict the sentence that it lies above 4/5.
        values << QStringLiteral("%1 (lowest R before training %2)")
                      .arg(FractionText(hundredths, sep), FormatGeneral(lowest, FloatDigits, sep));
    }
    // The fractions 0.2 and 0.4 are put together from the separator and a digit passed on its own,
    // as in HowItWorks. The last marker is chosen by allAbove, so the claim printed is the one the
    // loop has just tested.
    h.paragraph(QStringLiteral(
                    "<b>The fraction moves in steps of 1/n.</b> With n = 5, a/n is 0, 0%1%2, 0%1%3 … 1, so every "
                    "threshold between 4/5 and 1 asks for the same thing: all five inputs 1. With R_min = %4 and "
                    "M = %5, R_max = %6: %7 before the unit is trained. Such runs train alike: with the same seed "
                    "they become trained at the same frame.")
                    .arg(sep, QStringLiteral("2"), QStringLiteral("4"), h.number(d.RMin))
                    .arg(d.M)
                    .arg(values.join(QStringLiteral(", ")),
                         allAbove ? QStringLiteral("every R lies above 4/5") : QStringLiteral("not every R lies above "
                                                                                              "4/5")));
    // Prints the float constant itself, without a neuron. 0.75 is 3/4 and has an exact binary
    // form, while 0.8 has none and is rounded up, hence the two different outcomes.
    h.paragraph(QStringLiteral("<b>R_max = 0%1%2 is not quite 0%1%2.</b> As a 32-bit float it is %3: so at N = M four "
                               "inputs of five (exactly 0%1%2) fall short of it, while R_max = 0%1%4 is exact and 3 "
                               "inputs of 4 reach it.")
                    .arg(sep, QStringLiteral("8"), FormatGeneral(0.80f, FloatDigits, sep), QStringLiteral("75")));
    // The chance is turned into "1 in so many": with p = 0.5 and n = 5 it is 1 / 0.03125 = 32. The
    // start value of P(1) must be above 0, or the division has no finite result. Six digits keep
    // larger counts whole for longer than the usual four.
    h.paragraph(QStringLiteral("<b>Training is a matter of luck at first.</b> While N = 0, R = 1 and only a frame "
                               "with every input 1 fires: with n inputs and P(1) = p that is a chance of p<sup>n"
                               "</sup> a frame (1 in %1 with n = %2 and P(1) = %3).")
                    .arg(h.number(1.0 / std::pow(static_cast<double>(d.ProbOne), d.InputCount), 6))
                    .arg(d.InputCount)
                    .arg(h.number(d.ProbOne)));
    // Quotes the History page's wording by hand, so a change of that sentence has to be made here
    // as well.
    h.paragraph(QStringLiteral("<b>Sw wins.</b> In a frame with c = 1 and Sw = 1 the output stays 0: the History "
                               "page says “Sw=1 has priority over c=1”."));
}

// Three exercises for the reader. Their starting values, such as n = 5, M = 5 and P(1) = 0.5, are
// typed into the text and not taken from the start values passed in, so they must be kept in step
// with them by hand. The separator is the one thing read from the values.
void ThingsToTry(Html &h)
{
    const QString sep = h.v.DecimalSeparator;
    h.section("things-to-try");
    h.paragraph(QStringLiteral(
                    "<b>1. How long does training take?</b> Keep the start values (n = 5, M = 5, P(1) = 0%1%2) and "
                    "Run, then look at the History page: the green line marks the frame where the unit became "
                    "trained. Note the frame, press Replay to see the very same run, then set R_max to 0%1%3 and "
                    "compare several runs. Which trains faster, and why does R_max = 0%1%4 train like 0%1%3?")
                    .arg(sep, QStringLiteral("5"), QStringLiteral("95"), QStringLiteral("8")));
    // The exercise rests on how draws are compared. A draw lies in [0, 1) and counts as 1 when it
    // is below the probability, so P(1) = 1 sets each input in each frame and P(Sw) = 0 never
    // raises Sw.
    h.paragraph(QStringLiteral(
                    "<b>2. The latch and the switch.</b> Set P(1) to 1 (every input 1: every frame fires), M = 1, "
                    "L = 20 and P(Sw) to 0: once trained, Ob stays 1. Now set P(Sw) to 0%1%2 and Step through a "
                    "few frames after training: find a frame where c = 1 and Ob = 0, and read why on the History "
                    "page.")
                    .arg(sep, QStringLiteral("5")));
    h.paragraph(QStringLiteral(
                    "<b>3. Counting to Swf.</b> With P(1) = 1 and pause 0, Step one frame at a time with M = 2 and "
                    "L = 3. Predict the frame in which Swf first becomes 1 (M + 1 frames to train, then L + 1 "
                    "trained firings), then check it on the scheme and the chart."));
}

// Describes the CSV with a sample made by running the model and the program's own CSV writer, so
// the sample cannot drift from what Save writes. The table of columns after it is typed by hand
// and has to be edited when the writer's columns change.
void CsvColumns(Html &h)
{
    h.section("csv");
    h.paragraph(QStringLiteral(
        "Save… on the History page writes the run as CSV: UTF-8, records separated by CRLF. Its dialog offers two "
        "types. <b>For programs</b> (pandas, R, Python): “.” as the decimal point and “,” between fields, whatever "
        "the language of the window. <b>For a spreadsheet in your language</b> (LibreOffice Calc, Excel): your "
        "language's decimal separator and “;” between fields, a number with a decimal comma in quotes, so that the "
        "spreadsheet's default import reads every number as a number. The first lines of a run of the start "
        "values, for programs, written by the program itself:"));

    // Declared before the simulation that is given it, so it is also destroyed after it.
    FixedTimeOfDay clock;
    Simulation simulation(clock);
    // The start values are put in place before the neuron is made, and the history follows the
    // simulation before the first frame, so that the sample holds one run of these values from its
    // beginning.
    simulation.Parameters = h.v.Designed;
    simulation.NewNeuron();
    RunHistory history;
    history.Follow(simulation);
    // Each frame is recorded straight after it is made and before the next one replaces it, so
    // frame 1 gives the first record and frame 3 the last.
    for (int i = 0; i < ExampleFrames; ++i) {
        simulation.NextFrame();
        history.Record(simulation);
    }
    // The writer puts its output into memory, so building the handbook creates no file. The buffer
    // has to be open for writing before it is handed over.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteHistoryCsv(buffer, history, {h.v.ProgramName, h.v.ProgramVersion});
    // The bytes are decoded as UTF-8, the encoding the text above promises, and escaped, since the
    // program's name or any other field could hold a character that HTML reads as markup.
    h.raw(QStringLiteral("<pre>%1</pre>\n").arg(QString::fromUtf8(buffer.data()).toHtmlEscaped()));

    h.paragraph(QStringLiteral(
        "The first record names the columns, and every record after it is one frame with the same fields, so that "
        "pandas' read_csv and Python's csv.DictReader read it with their defaults. The run's parameters and seed "
        "are in every record, so that the files of several runs stack into one table:"));
    // Goes in through raw, so entities such as the one for ">" are written out in the cells. The
    // inputs share one row because their number depends on n, and the parameters share another
    // because they repeat in each record.
    h.raw(QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
        "<tr><th align=\"left\">Column</th><th align=\"left\">Meaning</th></tr>"
        "<tr><td>frame</td><td>the frame's number in the run, from 1</td></tr>"
        "<tr><td>input_1 … input_n</td><td>each input of the frame, 0 or 1</td></tr>"
        "<tr><td>ones</td><td>a, how many inputs are 1</td></tr>"
        "<tr><td>fraction</td><td>a/n</td></tr>"
        "<tr><td>R_used</td><td>the threshold this frame compared a/n with (from N before the frame), with 9 "
        "significant digits: the 32-bit float the unit used, 0.800000012 for 0.80</td></tr>"
        "<tr><td>b</td><td>1 where the unit fired</td></tr>"
        "<tr><td>N_after</td><td>the firings after this frame</td></tr>"
        "<tr><td>trained_after</td><td>1 once N &gt; M, after this frame</td></tr>"
        "<tr><td>c</td><td>1 in a trained firing</td></tr>"
        "<tr><td>Z_after</td><td>the trained firings after this frame</td></tr>"
        "<tr><td>Swf</td><td>1 in a trained firing once Z &gt; L</td></tr>"
        "<tr><td>Sw</td><td>the switch signal of the frame</td></tr>"
        "<tr><td>Ob_after</td><td>the latched output after the frame</td></tr>"
        "<tr><td>seed, replay</td><td>the run's seed (empty where it is not known) and 1 for a replay</td></tr>"
        "<tr><td>n, M, L, R_min, R_max, P_one, P_Sw, pause_ms</td><td>the run's parameters</td></tr>"
        "<tr><td>program, version</td><td>the program that wrote the file</td></tr>"
        "</table>\n"));
}

// Gives the rule of the generator and one worked draw, then goes on with the Experiments chapter.
// That chapter has no function of its own and its main heading is written directly, because its
// anchor is not in Sections.
void Reproducing(Html &h)
{
    h.section("reproducing");
    // Uses the same time of day as the CSV sample, so the two examples of the handbook belong
    // together. The time is never negative, so the conversion to unsigned keeps its value.
    LinearCongruentialGenerator generator(static_cast<uint32_t>(ExampleTimeOfDay));
    // The state after one step from the seed, which by the rule printed below is also the
    // numerator of the first draw.
    const uint32_t first = generator.nextRaw();
    // Multiplier and increment are read from the generator class, so the printed rule changes
    // together with the code that draws.
    h.paragraph(QStringLiteral(
                    "Every frame is drawn from a 32-bit linear congruential generator: <b>seed := seed · %1 + %2 "
                    "(mod 2<sup>32</sup>)</b>, and each draw is the new seed divided by 2<sup>32</sup>, a number in "
                    "[0, 1). A frame takes n draws for the inputs, in order (input i is 1 where its draw is below "
                    "P(1)), and then one for Sw (1 where it is below P(Sw)).")
                    .arg(LinearCongruentialGenerator::Multiplier)
                    .arg(LinearCongruentialGenerator::Increment));
    // The first state is passed twice because it fills two markers, once as the state and once as
    // the numerator. Dividing by 4294967296.0, which is 2 to the power of 32, as a floating-point
    // number keeps the fraction; in whole numbers the result would be 0.
    h.paragraph(QStringLiteral(
                    "The program seeds the generator once, at its first draw, with the time of day in milliseconds "
                    "(UTC), and then goes on with the sequence from run to run. A run's <b>seed</b> is the "
                    "generator's state before its first draw; the History page shows it. For example, the seed %1 "
                    "(12:34:56.789) gives %2 as the first draw's state, that is %3 / 2<sup>32</sup> = %4.")
                    .arg(ExampleTimeOfDay)
                    .arg(first)
                    .arg(first)
                    .arg(h.number(first / 4294967296.0, 6)));
    h.paragraph(QStringLiteral("<b>Replay</b> runs the same seed with the same values once more: every frame is the "
                               "original's. The CSV's seed column lets a program repeat the run in the same way."));
    // The experiments' section follows here.
    h.raw(QStringLiteral("<h2><a name=\"experiment\"></a>Experiments</h2>\n"));
    // The headings that follow have an anchor for each group of the page's controls, and all begin
    // with "experiment", which keeps them apart from the anchors of the Data-in and History pages.
    h.paragraph(QStringLiteral("The Experiment page varies one value over a range, runs the model many times for "
                               "each value on every core, and draws the runs beside the exact theory."));
    h.heading(QStringLiteral("experiment-vary"), QStringLiteral("What to vary, from, to and by"));
    h.paragraph(QStringLiteral(
        "Choose what to <b>vary</b> (n, M, L, R_max, R_min, the probability of a 1 or of Sw) with the values it "
        "goes <b>from</b>, <b>to</b> and <b>by</b>; the other values are the Data-in page's. R_max and R_min go in "
        "hundredths, n, M and L in whole numbers. A swept R_max below R_min takes R_min with it, and a swept R_min "
        "above R_max takes R_max, as the sliders keep them in order; a range that ends before it starts is "
        "refused."));
    // The work is the product of the two counts: 10 values with 1,000 runs each are 10,000 runs.
    h.heading(QStringLiteral("experiment-runs"), QStringLiteral("Runs per value"));
    h.paragraph(QStringLiteral("Each value gets the same number of runs, 1 to 1,000. More runs make the box and the "
                               "mean surer; the time an experiment takes grows with the values times the runs."));
    // The cap and F are told together with the measure because the choice of measure decides which
    // of them counts: the two that wait for an event need the cap, the three that count within a
    // fixed stretch need F.
    h.heading(QStringLiteral("experiment-measure"), QStringLiteral("The measure, the cap and F"));
    h.paragraph(QStringLiteral(
        "The <b>measure</b> is what each run counts: the frames until trained or until Swf is first 1, each at most "
        "the <b>cap</b> (a run that reaches it counts at the cap and is drawn apart), or the firings, the trained "
        "firings or the frames with Ob = 1 in the first <b>F</b> frames. The cap serves the first two measures, F "
        "the other three; the one not used is disabled."));
    h.heading(QStringLiteral("experiment-seed"), QStringLiteral("The experiment's seed"));
    h.paragraph(QStringLiteral(
        "The experiment's <b>seed</b>, typed or drawn (<b>Draw</b>): each run's seed is mixed from it, and the same "
        "seed gives the same table, whatever the number of cores."));
    h.heading(QStringLiteral("experiment-start"), QStringLiteral("Start, Cancel and the progress"));
    h.paragraph(QStringLiteral(
        "<b>Start</b> runs the experiment on every core while the other pages go on; the progress below the "
        "buttons says the runs done, the frames per second and the time left. <b>Cancel</b> stops it and keeps "
        "the runs done. <b>Chart</b> and <b>Settings</b> turn the page between the settings and the chart."));
    // Describes the same marks that ExperimentChartPartWhatsThis explains one at a time. The
    // colours and shapes named here and there have to agree when the drawing changes.
    h.heading(QStringLiteral("experiment-chart"), QStringLiteral("The experiment's chart"));
    h.paragraph(QStringLiteral(
        "The chart shows each value's runs as a box (the middle half, the median as a line, the mean as a diamond, "
        "whiskers to the least and the greatest) beside the theory's in grey (its middle half, its median and its "
        "mean as a circle, or “never” where the event never comes); runs that reached the cap are counted in red "
        "above their value, and a red median is among them. Shift+F1 and a click on a mark explain it with its "
        "figures."));
    h.heading(QStringLiteral("experiment-runs-panel"), QStringLiteral("The runs of a value and Replay"));
    h.paragraph(QStringLiteral(
        "A click on a value lists its runs, with their results and seeds, beside the chart (× closes the list, "
        "and the line between them moves); <b>Replay</b>, Enter or a double click shows the chosen run on the "
        "Demonstration page, frame for frame."));
    h.heading(QStringLiteral("experiment-save"), QStringLiteral("Save… and Save picture…"));
    h.paragraph(QStringLiteral("<b>Save…</b> writes every run and each value's summary as CSV, <b>Save picture…</b> "
                               "the chart as a print-sized PNG picture with a title line of the settings and the "
                               "seed."));
    // The key names and the names of the measures are typed here as they stand in a lesson file,
    // so a key that is added or renamed has to be entered by hand.
    h.paragraph(QStringLiteral(
        "A lesson saved with the experiment carries these settings (not the results: every student's Start makes "
        "them again, the same ones). Opened, it sets the page, whether or not the page has been shown yet; a "
        "lesson without an experiment leaves the page as it is. In the file they are the keys experiment_vary "
        "(n, M, L, R_max, R_min, P(1) or P(Sw)), experiment_from, experiment_to and experiment_step (in the "
        "varied value's units, with \".\" as the decimal point), experiment_runs, experiment_measure "
        "(frames_until_trained, frames_until_Swf, firings_in_F, trained_firings_in_F or Ob_frames_in_F), "
        "experiment_cap, experiment_F and experiment_seed, all of them or none."));
}

} // namespace

// Returns the anchors of the table's chapters in their order. The headings "contents",
// "experiment" and "keys" are not in the table, so they are missing from the list although the
// page has them.
QStringList HandbookSectionAnchors()
{
    QStringList anchors;
    for (const Section &s : Sections)
        anchors << QLatin1String(s.Anchor);
    return anchors;
}

// Builds the page anew at each call from the values given, so a changed separator or start value
// shows in the next result. The chapters are called in the order of Sections; a chapter added to
// the table also needs its call here, or its link in the contents leads nowhere.
QString HandbookHtml(const HandbookValues &values)
{
    Html h(values);
    h.raw(QStringLiteral("<html><body>\n"));
    Contents(h);
    WhatItIs(h);
    HowItWorks(h);
    HowToUse(h);
    ThingsToNotice(h);
    ThingsToTry(h);
    CsvColumns(h);
    Reproducing(h);
    h.raw(QStringLiteral("</body></html>\n"));
    // Copying the string out of the writer is cheap, as QString shares its data between copies
    // until one of them is changed.
    return h.text;
}
