#pragma once

#include "experiment/ExperimentDefinition.h"

#include <QPointer>
#include <QString>

#include <optional>

class ExperimentPage;

// The Experiment page's settings as lessons carry them. The page is built
// the first time it is shown: the settings of a lesson opened before then
// are kept here and given to the page as it is built, so that a lesson never
// builds the page itself.
class ExperimentSettings {
public:
    // What a lesson saved now carries of the experiment: the page's
    // settings, or none and why.
    struct ToSave {
        std::optional<ExperimentDefinition> settings;
        QString whyNone;
    };

    // The lesson's settings, on the page if it is built, or for it.
    void apply(const ExperimentDefinition &settings);
    // The page, just built: it takes the settings kept for it.
    void pageBuilt(ExperimentPage *page);
    // Reset: the page's settings back to those it showed when it was built,
    // its results kept; a page not built yet drops the settings kept for it
    // and starts with its own.
    void reset();
    ToSave toSave() const;
    // The settings kept for a page not yet built.
    const std::optional<ExperimentDefinition> &kept() const { return m_kept; }

private:
    QPointer<ExperimentPage> m_page;
    std::optional<ExperimentDefinition> m_kept;
};
