/*
 * Gives one main window its help: shortcut keys, What's This texts and tips for the parts of the
 * scheme. The keys open the handbook or the shortcut sheet, each made when first wanted, or start
 * What's This mode. Help events that reach the window come through eventFilter(), which finds the
 * control under the pointer and asks whatsThisAt() or schemeTipAt() for the text. Both work from
 * the window, drawing, run and history held in m_sources, so these must outlive the controller's
 * use of them.
 */
#include "HelpController.h"

#include "ChartElements.h"
#include "ControlHelp.h"
#include "ExperimentChartElements.h"
#include "HandbookWindow.h"
#include "KeyTable.h"
#include "SchemeElements.h"
#include "ShortcutSheet.h"

#include "experimentpage/ExperimentChart.h"
#include "historypage/HistoryChart.h"
#include "scheme/Scheme.h"
#include "scheme/SchemePaintBox.h"
#include "simulation/Simulation.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeySequence>
#include <QList>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QShortcut>
#include <QString>
#include <QToolTip>
#include <QWhatsThis>
#include <QWidget>

namespace {

const QLatin1String SchemeBoxName("PaintBox1");

// The keys of the table's row that holds `key`.
QList<QKeySequence> ShortcutsOf(const QKeySequence &key)
{
    // The first row holding the key gives all its alternatives, so each of them gets a shortcut; a
    // key in no row is still bound, alone.
    for (const KeyRow &row : ProgramKeys())
        if (row.Shortcuts.contains(key))
            return row.Shortcuts;
    return {key};
}

} // namespace

// The window must not be null: it is the parent, which deletes the controller with itself, and is
// used at once below. Build the controller before the window is shown, since changing a window
// flag hides a visible window.
HelpController::HelpController(Sources sources) : QObject(sources.Window), m_sources(std::move(sources))
{
    QWidget *window = m_sources.Window;
    // The title bar's help button, where the platform shows one.
    window->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    // Help events that no control answers itself reach the window.
    window->installEventFilter(this);
    addKeys(window);
}

HelpController::~HelpController() = default;

HandbookWindow *HelpController::handbook() const
{
    return m_handbook;
}

ShortcutSheet *HelpController::shortcutSheet() const
{
    return m_sheet;
}

// A QShortcut works by default only while its owner's window is active, so each window that should
// answer the keys needs its own call.
void HelpController::addKeys(QWidget *owner)
{
    auto add = [this, owner](const QKeySequence &key, auto action) {
        for (const QKeySequence &sequence : ShortcutsOf(key)) {
            auto *shortcut = new QShortcut(sequence, owner);
            connect(shortcut, &QShortcut::activated, this, action);
            // Two keys of one row may both match a press (Ctrl+? is
            // Ctrl+Shift+? on most keyboards): either does it.
            connect(shortcut, &QShortcut::activatedAmbiguously, this, action);
        }
    };
    // Other owners, such as the handbook, get only the key for the sheet.
    if (owner == m_sources.Window) {
        add(QKeySequence(QKeySequence::HelpContents), &HelpController::openHandbookAtFocus);
        add(QKeySequence(QKeySequence::WhatsThis), &HelpController::whatsThis);
    }
    add(QKeySequence(Qt::CTRL | Qt::Key_Question), &HelpController::showShortcutSheet);
}

QString HelpController::decimalSeparator() const
{
    return QLocale().decimalPoint();
}

void HelpController::openHandbook(const QString &anchor)
{
    if (!m_handbook) {
        // The maker runs later, inside showSection(), so it holds its own copy of the values.
        const HandbookValues values = m_sources.Handbook;
        m_handbook = new HandbookWindow([values] { return HandbookHtml(values); }, [this] { showShortcutSheet(); },
                                        m_sources.Window);
        addKeys(m_handbook);
    }
    m_handbook->showSection(anchor);
}

void HelpController::openHandbookAtFocus()
{
    QWidget *focus = QApplication::focusWidget();
    // With no focus, or focus in another window, the topic is the main window's own.
    if (!focus || focus->window() != m_sources.Window)
        focus = m_sources.Window;
    openHandbook(TopicOf(focus).Anchor);
}

void HelpController::showShortcutSheet()
{
    if (!m_sheet) {
        // The sheet belongs to the handbook if that is in front, and to the main window otherwise.
        // The choice is made only when a sheet is created.
        QWidget *owner = m_handbook && m_handbook->isActiveWindow() ? static_cast<QWidget *>(m_handbook)
                                                                     : m_sources.Window;
        m_sheet = new ShortcutSheet(owner);
        // The sheet is deleted on closing, so m_sheet must read null afterwards for the next call
        // to make a new one.
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_sheet->show();
    m_sheet->raise();
    m_sheet->activateWindow();
}

void HelpController::whatsThis()
{
    // The first press starts the mode; a second press, while still in it, explains the focused
    // control, so the keyboard alone is enough.
    if (!QWhatsThis::inWhatsThisMode()) {
        QWhatsThis::enterWhatsThisMode();
        return;
    }
    QWhatsThis::leaveWhatsThisMode();
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_sources.Window)
        focus = m_sources.Window;
    // In the control's own coordinates, as whatsThisAt() expects: for one 100 by 40 this is (49,
    // 19). On a chart or the scheme, the part at the centre is the one explained.
    const QPoint centre = focus->rect().center();
    QWhatsThis::showText(focus->mapToGlobal(centre), whatsThisAt(focus, centre), focus);
}

QString HelpController::schemeTipAt(QPoint point, QRect *area) const
{
    const auto *box = m_sources.Window->findChild<const SchemePaintBox *>(SchemeBoxName);
    if (!box)
        return {};
    // Texts are measured in the box's own font, so that the areas match it. The geometry's
    // function refers to `metrics`, which must live as long as the geometry.
    const QFontMetrics metrics(box->font());
    const SchemeGeometry geometry{m_sources.Drawing.Layout(), m_sources.Drawing.InputY(),
                                  [&metrics](const QString &text) { return metrics.size(0, text); }};
    const SchemePart part = SchemePartAt(geometry, point);
    if (part.Element == SchemeElement::None)
        return {};
    // A part may cover several rectangles; the last one holding the point is given, or a null one
    // if none does.
    if (area) {
        QRect united;
        for (const QRect &r : SchemePartAreas(geometry, part))
            if (r.contains(point))
                united = r;
        *area = united;
    }
    return SchemePartTip(part, {m_sources.Run.State, m_sources.Run.Parameters, decimalSeparator()});
}

// Tries the parts of the scheme and the charts first. A point on no part falls through to the text
// for the whole control, or for the window if `widget` is null.
QString HelpController::whatsThisAt(const QWidget *widget, QPoint point) const
{
    const QString separator = decimalSeparator();
    if (widget && widget->objectName() == SchemeBoxName) {
        const QFontMetrics metrics(widget->font());
        const SchemeGeometry geometry{m_sources.Drawing.Layout(), m_sources.Drawing.InputY(),
                                      [&metrics](const QString &text) { return metrics.size(0, text); }};
        const SchemePart part = SchemePartAt(geometry, point);
        if (part.Element != SchemeElement::None)
            return SchemePartWhatsThis(part, {m_sources.Run.State, m_sources.Run.Parameters, separator});
    }
    if (const auto *chart = qobject_cast<const HistoryChart *>(widget)) {
        const ChartPart part = ChartPartAt(*chart, m_sources.History, point);
        if (part.Element != ChartElement::None)
            return ChartPartWhatsThis(part, m_sources.History, separator);
    }
    if (const auto *chart = qobject_cast<const ExperimentChart *>(widget)) {
        const ExperimentChartPart part = ExperimentChartPartAt(*chart, point);
        if (part.Element != ExperimentChartElement::None)
            return ExperimentChartPartWhatsThis(*chart, part);
    }
    return ControlWhatsThis(widget ? widget : m_sources.Window, m_sources.Window);
}

bool HelpController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched != m_sources.Window
        || (type != QEvent::WhatsThis && type != QEvent::QueryWhatsThis && type != QEvent::ToolTip))
        return QObject::eventFilter(watched, event);

    // Passed on by the control under the pointer, which had no text of its
    // own: found again from the window's point.
    auto *help = static_cast<QHelpEvent *>(event);
    QWidget *window = m_sources.Window;
    QWidget *target = window->childAt(help->pos());
    if (!target)
        target = window;
    // From window to control coordinates: with the control at (100, 50), a pointer at (130, 90)
    // becomes (30, 40).
    const QPoint point = target->mapFrom(window, help->pos());

    switch (type) {
    case QEvent::QueryWhatsThis:
        // Accepting the query tells Qt that there is help here; whatsThisAt() has a fallback for
        // places without a part.
        event->accept();
        return true;
    case QEvent::WhatsThis:
        QWhatsThis::showText(help->globalPos(), whatsThisAt(target, point), target);
        event->accept();
        return true;
    default:
        break;
    }
    // A tip for the parts of the scheme.
    if (target->objectName() != SchemeBoxName)
        return false;
    // Given to the tip below, so that it goes away once the pointer leaves this part.
    QRect area;
    const QString tip = schemeTipAt(point, &area);
    if (tip.isEmpty()) {
        // Between parts, the tip of the part just left must not linger.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), tip, target, area);
    return true;
}
