#include "FittedLabels.h"

#include <QLabel>

void FittedLabels::adopt(QLabel *label)
{
    m_designedSizes.insert(label, label->size());
    fit(label);
}

void FittedLabels::setText(QLabel *label, const QString &text)
{
    label->setText(text);
    fit(label);
}

void FittedLabels::fit(QLabel *label)
{
    const QSize designed = m_designedSizes.value(label, label->size());
    label->resize(designed.expandedTo(label->sizeHint()));
}
