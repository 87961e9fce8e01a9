#include "KeyTable.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

namespace {

QKeySequence Ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

// The platform's keys for a standard action, then `more`, each once.
QList<QKeySequence> Keys(QKeySequence::StandardKey standard, const QList<QKeySequence> &more)
{
    QList<QKeySequence> keys;
    for (const QKeySequence &key : QKeySequence::keyBindings(standard) + more)
        if (!key.isEmpty() && !keys.contains(key))
            keys << key;
    return keys;
}

QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

const QList<KeyRow> &ProgramKeys()
{
    static const QList<KeyRow> rows{
        // Help.
        {{QKeySequence(QKeySequence::HelpContents)},
         {},
         QStringLiteral("Opens the handbook at the part about the control that has the focus"),
         QStringLiteral("Everywhere")},
        {{QKeySequence(QKeySequence::WhatsThis)},
         {},
         QStringLiteral("What's This?: the pointer takes a question mark, and a click on any control or any part of "
                        "the scheme or the chart explains it with its value now; pressed again, explains the control "
                        "that has the focus"),
         QStringLiteral("Everywhere")},
        {{QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Question)},
         {},
         QStringLiteral("Shows this sheet of keys"),
         QStringLiteral("Everywhere, the handbook too")},
        // Pages.
        {{Ctrl(Qt::Key_Tab), Ctrl(Qt::Key_PageDown)},
         {},
         QStringLiteral("Next page: Data-in, Demonstration, History, Experiment, then Data-in again"),
         QStringLiteral("Everywhere")},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          Ctrl(Qt::Key_PageUp)},
         {},
         QStringLiteral("Previous page"),
         QStringLiteral("Everywhere")},
        // Zoom.
        {Keys(QKeySequence::ZoomIn, {Ctrl(Qt::Key_Plus), Ctrl(Qt::Key_Equal)}),
         {},
         QStringLiteral("Zooms the whole window in: 100, 125, 150, 175, 200, 250, 300, 400 %"),
         QStringLiteral("Everywhere")},
        {Keys(QKeySequence::ZoomOut, {Ctrl(Qt::Key_Minus)}),
         {},
         QStringLiteral("Zooms the whole window out"),
         QStringLiteral("Everywhere")},
        {{Ctrl(Qt::Key_0)}, {}, QStringLiteral("Back to 100 %"), QStringLiteral("Everywhere")},
        {Keys(QKeySequence::FullScreen, {QKeySequence(Qt::Key_F11)}),
         {},
         QStringLiteral("Fills the screen with the largest zoom that fits, or leaves full screen (Esc leaves it "
                        "too)"),
         QStringLiteral("Everywhere")},
        // Lessons.
        {{Ctrl(Qt::Key_O)},
         {},
         QStringLiteral("Opens a lesson: the values of the Data-in page, the seed every Run starts from, and the "
                        "teacher's note (Open lesson…)"),
         QStringLiteral("Everywhere")},
        {{Ctrl(Qt::Key_S)},
         {},
         QStringLiteral("Saves the values of the Data-in page as a lesson, with a note and, if you wish, the seed "
                        "(Save lesson…)"),
         QStringLiteral("Everywhere")},
        // A run.
        {{QKeySequence(Qt::CTRL | Qt::Key_Space), QKeySequence(Qt::Key_Pause),
          QKeySequence(Qt::Key_MediaTogglePlayPause)},
         {},
         QStringLiteral("Pauses the run, or lets a paused run go on with the same neuron (Pause/Resume)"),
         QStringLiteral("Everywhere")},
        {{Ctrl(Qt::Key_Left), Ctrl(Qt::Key_Right)},
         {},
         QStringLiteral("Shows the frame before or after, as the scheme showed it (the arrow buttons); the first "
                        "pauses a running demonstration"),
         QStringLiteral("Demonstration page")},
        {{Ctrl(Qt::Key_Home), Ctrl(Qt::Key_End)},
         QStringLiteral("Home, End"),
         QStringLiteral("Shows the first frame of a paused run, or the newest again"),
         QStringLiteral("Demonstration page")},
        // Controls.
        {{},
         QStringLiteral("Tab, Shift+Tab"),
         QStringLiteral("Moves the focus to the next or previous control"),
         QStringLiteral("Everywhere")},
        {{},
         QStringLiteral("Enter"),
         QStringLiteral("Presses Run (or Stop); presses Step while Step has the focus"),
         QStringLiteral("Everywhere")},
        {{},
         QStringLiteral("Space"),
         QStringLiteral("Presses the button that has the focus"),
         QStringLiteral("A focused button")},
        {{},
         QStringLiteral("Left, Right, Up, Down, PgUp, PgDown, Home, End"),
         QStringLiteral("Move the slider that has the focus"),
         QStringLiteral("Data-in page")},
        {{},
         QStringLiteral("Esc"),
         QStringLiteral("Does nothing in the window (it neither closes it nor stops a run); closes the handbook and "
                        "this sheet, and leaves What's This?"),
         QStringLiteral("Everywhere")},
        // The History chart.
        {{},
         QStringLiteral("Left, Right, click"),
         QStringLiteral("Chooses the previous or next frame, or the one clicked: the page says why it came out as it "
                        "did"),
         QStringLiteral("History chart")},
        {{},
         QStringLiteral("Home, End"),
         QStringLiteral("Chooses the first frame kept, or the newest (the chart then follows the run again)"),
         QStringLiteral("History chart")},
        {{},
         QStringLiteral("PgUp, PgDown, wheel"),
         QStringLiteral("Scrolls back or forward through the frames"),
         QStringLiteral("History chart")},
        {{},
         QStringLiteral("+, -, Ctrl+wheel"),
         QStringLiteral("Zooms in or out: more or fewer pixels a frame"),
         QStringLiteral("History chart")},
    };
    return rows;
}

QString KeysText(const KeyRow &row)
{
    QStringList keys;
    for (const QKeySequence &sequence : row.Shortcuts) {
        const QString text = sequence.toString(QKeySequence::NativeText);
        if (!keys.contains(text))
            keys << text;
    }
    if (!row.OtherKeys.isEmpty())
        keys << row.OtherKeys;
    return keys.join(QStringLiteral(", "));
}

QString KeysHtmlTable()
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                                  "<tr><th align=\"left\">Keys</th><th align=\"left\">What they do</th>"
                                  "<th align=\"left\">Where</th></tr>");
    for (const KeyRow &row : ProgramKeys())
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>%3</td></tr>")
                    .arg(Escaped(KeysText(row)), Escaped(row.Action), Escaped(row.Where));
    html += QStringLiteral("</table>");
    return html;
}
