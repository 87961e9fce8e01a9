#include "WrittenTexts.h"

namespace {

// Kept per corner: the two texts used last.
constexpr int TextsPerCorner = 2;
// A canvas writes its texts at a few dozen corners; past that, it starts
// again.
constexpr qsizetype MaxTexts = 96;

} // namespace

WrittenTexts::Text *WrittenTexts::find(QPoint corner, const QString &text, QColor color, QColor background)
{
    for (Text &written : m_texts) {
        if (written.corner == corner && written.text == text && written.color == color
            && written.background == background) {
            written.used = ++m_uses;
            return &written;
        }
    }
    return nullptr;
}

WrittenTexts::Text &WrittenTexts::add(QPoint corner, const QString &text, QColor color, QColor background)
{
    Text *oldest = nullptr;
    int atCorner = 0;
    for (Text &written : m_texts) {
        if (written.corner != corner)
            continue;
        ++atCorner;
        if (!oldest || written.used < oldest->used)
            oldest = &written;
    }
    if (atCorner < TextsPerCorner || !oldest) {
        if (m_texts.size() >= MaxTexts)
            m_texts.clear();
        m_texts.append(Text{});
        oldest = &m_texts.last();
    }
    oldest->corner = corner;
    oldest->text = text;
    oldest->color = color;
    oldest->background = background;
    oldest->used = ++m_uses;
    return *oldest;
}
