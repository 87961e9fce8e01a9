/*
 * Routes a lesson's experiment settings to the page, or holds them until pageBuilt() supplies one.
 * Once a page exists, toSave() reads its controls and no longer the kept copy.
 */
#include "ExperimentSettings.h"

#include "experimentpage/ExperimentPage.h"

void ExperimentSettings::apply(const ExperimentDefinition &settings)
{
    if (m_page)
        m_page->setDefinition(settings);
    else
        m_kept = settings;
}

void ExperimentSettings::pageBuilt(ExperimentPage *page)
{
    m_page = page;
    // Kept settings are handed over once and then dropped, so they cannot later overwrite edits
    // made on the page.
    if (m_page && m_kept) {
        m_page->setDefinition(*m_kept);
        m_kept.reset();
    }
}

void ExperimentSettings::reset()
{
    m_kept.reset();
    if (m_page)
        m_page->resetSettings();
}

ExperimentSettings::ToSave ExperimentSettings::toSave() const
{
    if (!m_page) {
        if (m_kept)
            return {m_kept, QString()};
        return {std::nullopt, QStringLiteral("the Experiment page has not been opened")};
    }
    // Checked before the controls are read: settings with a problem yield the reason instead of a
    // definition.
    const QString problem = m_page->settingsProblem();
    if (!problem.isEmpty())
        return {std::nullopt, QStringLiteral("the experiment cannot run: %1").arg(problem)};
    ExperimentDefinition settings = m_page->definitionFromControls();
    // The Data-in values go in the lesson on their own.
    settings.Base = SimulationParameters{};
    return {settings, QString()};
}
