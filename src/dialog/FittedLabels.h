#pragma once

#include <QHash>
#include <QSize>

class QLabel;
class QString;

// Labels that keep their designed top-left corner and grow to fit their text,
// never below their designed size.
class FittedLabels {
public:
    // Takes the label's present size as its designed size and fits it.
    void adopt(QLabel *label);
    // Writes `text` into the label and fits the label to it.
    void setText(QLabel *label, const QString &text);

private:
    void fit(QLabel *label);

    QHash<QLabel *, QSize> m_designedSizes;
};
