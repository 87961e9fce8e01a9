#pragma once

#include "TextPlacement.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QVarLengthArray>

#include <cstdint>

// The texts a canvas has written at each corner, as they were placed and
// drawn. A frame writes its texts at the same corners again, each one of
// two or so (an input's 0 or 1, Sw=0 or Sw=1), and a full redraw writes the
// same texts as the one before: a text written again in the same colours
// where its placement still holds is drawn as before, without being
// measured, placed or looked up again.
class WrittenTexts {
public:
    struct Text {
        QPoint corner;
        QString text;
        QColor color;
        QColor background;
        TextPlacement place;
        uint64_t linesRevision = 0; // of the lines it was placed among
        QImage pixels;              // none: drawn directly
        uint64_t used = 0;
    };

    // The text written at `corner` in these colours, or null.
    Text *find(QPoint corner, const QString &text, QColor color, QColor background);
    // A place for the text at `corner` in these colours, valid until the
    // next call; it takes the place of the one used least recently there
    // when the corner has had several.
    Text &add(QPoint corner, const QString &text, QColor color, QColor background);
    void clear() { m_texts.clear(); }

private:
    QVarLengthArray<Text, 32> m_texts;
    uint64_t m_uses = 0;
};
