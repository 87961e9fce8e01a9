#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

class QWidget;

// The accessible description of a widget that changes often (the scheme, at
// every frame). Its text is made only when an assistive technology asks for
// it. While one is active, the technology is told that the description has
// changed at most once per MinimumIntervalMs, the last time after the last
// change, so that it can keep up and ends on the latest state; while none is,
// a change costs nothing. A technology that becomes active is told at once.
class DescriptionFeed final : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    static constexpr int MinimumIntervalMs = 500;

    // Feeds the description of `widget`, as a child of it.
    explicit DescriptionFeed(QWidget &widget);
    ~DescriptionFeed() override;

    void setDescriber(std::function<QString()> describe) { m_describe = std::move(describe); }
    // The description as it is now; empty without a describer.
    QString describe() const;
    // What the widget shows has changed.
    void changed();

    // The feed of `object`, if it has one.
    static DescriptionFeed *of(QObject *object);

private:
    void accessibilityActiveChanged(bool active) override;
    void announce();
    void intervalEnded();

    QWidget &m_widget;
    std::function<QString()> m_describe;
    QTimer m_interval;
    bool m_pending = false;
};
