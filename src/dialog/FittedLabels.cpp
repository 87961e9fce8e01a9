#include "FittedLabels.h"

#include <QLabel>
#include <QStringList>

void FittedLabels::addRow(QLabel *caption, int end)
{
    m_rows.addRow(caption, end);
}

void FittedLabels::addRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end)
{
    m_rows.addRow(caption, value, valueTexts, end);
}

void FittedLabels::adopt(QLabel *label)
{
    if (m_rows.contains(label))
        return;
    m_designedSizes.insert(label, label->size());
    fit(label);
}

void FittedLabels::setText(QLabel *label, const QString &text)
{
    label->setText(text);
    if (m_rows.contains(label))
        m_rows.textChanged(label);
    else
        fit(label);
}

void FittedLabels::fit(QLabel *label)
{
    const QSize designed = m_designedSizes.value(label, label->size());
    label->resize(designed.expandedTo(label->sizeHint()));
}
