#include "scheme/DescriptionFeed.h"

#include <QAccessible>
#include <QString>
#include <QTest>
#include <QWidget>

// Without an assistive technology (as here, on the offscreen platform) a
// change costs nothing; the description is made when it is asked for.
class TestDescriptionFeed : public QObject {
    Q_OBJECT

private slots:
    void madeOnlyWhenAsked();
    void otherTextsAreTheWidgets();
};

void TestDescriptionFeed::madeOnlyWhenAsked()
{
    QVERIFY(!QAccessible::isActive());
    QWidget widget;
    auto *feed = new DescriptionFeed(widget);
    int made = 0;
    feed->setDescriber([&made] { return QStringLiteral("state %1").arg(++made); });
    for (int i = 0; i < 1000; ++i)
        feed->changed();
    QCOMPARE(made, 0);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("state 1"));
    // Asked again, it is made again: always the latest state.
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("state 2"));
    QCOMPARE(made, 2);
}

void TestDescriptionFeed::otherTextsAreTheWidgets()
{
    // As the dialog's form builds the paint box: the feed first, then the name.
    QWidget widget;
    auto *feed = new DescriptionFeed(widget);
    widget.setAccessibleName(QStringLiteral("Functional scheme of the neuron"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&widget);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Functional scheme of the neuron"));
    QCOMPARE(accessible->text(QAccessible::Description), QString()); // no describer yet
    feed->setDescriber([] { return QStringLiteral("Inputs: none yet."); });
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Inputs: none yet."));
}

QTEST_MAIN(TestDescriptionFeed)
#include "tst_descriptionfeed.moc"
