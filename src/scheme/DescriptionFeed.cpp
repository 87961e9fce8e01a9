#include "DescriptionFeed.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

namespace {

// What an assistive technology reads of a fed widget: the widget's own
// interface, with the description made when it is asked for.
class FedWidgetAccessible final : public QAccessibleWidget {
public:
    FedWidgetAccessible(QWidget *widget, DescriptionFeed *feed) : QAccessibleWidget(widget), m_feed(feed) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description && m_feed)
            return m_feed->describe();
        return QAccessibleWidget::text(kind);
    }

private:
    QPointer<DescriptionFeed> m_feed;
};

QAccessibleInterface *fedWidgetFactory(const QString &, QObject *object)
{
    DescriptionFeed *feed = DescriptionFeed::of(object);
    return feed ? new FedWidgetAccessible(static_cast<QWidget *>(object), feed) : nullptr;
}

} // namespace

DescriptionFeed::DescriptionFeed(QWidget &widget) : QObject(&widget), m_widget(widget)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(fedWidgetFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("DescriptionFeed"));
    m_interval.setSingleShot(true);
    m_interval.setTimerType(Qt::PreciseTimer); // never sooner than the interval
    m_interval.setInterval(MinimumIntervalMs);
    connect(&m_interval, &QTimer::timeout, this, &DescriptionFeed::intervalEnded);
    QAccessible::installActivationObserver(this);
}

DescriptionFeed::~DescriptionFeed()
{
    QAccessible::removeActivationObserver(this);
}

DescriptionFeed *DescriptionFeed::of(QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    return object->findChild<DescriptionFeed *>(QStringLiteral("DescriptionFeed"), Qt::FindDirectChildrenOnly);
}

QString DescriptionFeed::describe() const
{
    return m_describe ? m_describe() : QString();
}

void DescriptionFeed::changed()
{
    if (!QAccessible::isActive())
        return;
    if (m_interval.isActive()) {
        m_pending = true;
        return;
    }
    announce();
}

void DescriptionFeed::announce()
{
    m_pending = false;
    QAccessibleEvent event(&m_widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    m_interval.start();
}

void DescriptionFeed::intervalEnded()
{
    if (m_pending && QAccessible::isActive())
        announce();
    m_pending = false;
}

void DescriptionFeed::accessibilityActiveChanged(bool active)
{
    // What was described before is out of date for a technology just started.
    if (active)
        announce();
}
