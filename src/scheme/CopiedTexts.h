#pragma once

#include <QRect>
#include <QVarLengthArray>
#include <QtGlobal>

#include <algorithm>

// The texts' pixels copied onto a canvas, by the place they went to, for as
// long as nothing has been drawn over them: the same pixels copied to the
// same place again would change nothing, and need not even be compared with
// what the canvas shows there. Places are device pixels; pixels are known by
// their image's cache key, which changes with every change of the image.
class CopiedTexts {
public:
    // Whether `pixels` were the last copied to `place` and lie there still.
    bool holds(const QRect &place, qint64 pixels) const
    {
        return std::any_of(m_copies.cbegin(), m_copies.cend(),
                           [&](const Copy &copy) { return copy.place == place && copy.pixels == pixels; });
    }

    // `pixels` have been copied to `place`, over whatever lay there.
    void copied(const QRect &place, qint64 pixels)
    {
        if (m_resting)
            return;
        drawn(place);
        if (m_copies.size() == MaxCopies)
            m_copies.erase(m_copies.begin());
        m_copies.append({place, pixels});
    }

    // Something else has been drawn over `area`.
    void drawn(const QRect &area)
    {
        if (m_copies.isEmpty())
            return;
        m_copies.erase(std::remove_if(m_copies.begin(), m_copies.end(),
                                      [&](const Copy &copy) { return copy.place.intersects(area); }),
                       m_copies.end());
    }

    void clear() { m_copies.clear(); }

    // A whole drawing writes each text once among a few hundred fills, each
    // of which would be checked against every text so far: nothing is
    // remembered from rest() until resume().
    void rest()
    {
        m_copies.clear();
        m_resting = true;
    }
    void resume() { m_resting = false; }

private:
    struct Copy {
        QRect place;
        qint64 pixels;
    };
    // More than the scheme writes in a frame.
    static constexpr qsizetype MaxCopies = 64;
    QVarLengthArray<Copy, MaxCopies> m_copies;
    bool m_resting = false;
};
