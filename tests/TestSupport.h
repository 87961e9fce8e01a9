#pragma once

#include "neuron/OneBasedIntArray.h"
#include "simulation/SimulationParameters.h"

#include <QDir>
#include <QList>
#include <QStringList>

// The parameter set that the dialog's designed texts give.
inline SimulationParameters designedParameters()
{
    SimulationParameters p;
    p.InputCount = 5;
    p.M = 5;
    p.L = 5;
    p.RMin = 0.70f;
    p.RMax = 0.75f;
    p.ProbOne = 0.5f;
    p.ProbSw = 0.2f;
    p.PauseMs = 200;
    return p;
}

inline QList<int> toList(const OneBasedIntArray &values)
{
    QList<int> list;
    for (int32_t i = 1; i <= values.size(); ++i)
        list << values[i];
    return list;
}

// Every entry of a folder, hidden ones included: what a save left behind.
inline QStringList FilesIn(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
