#include "Beeper.h"

#include <QApplication>

void SystemBeeper::Beep()
{
    QApplication::beep();
}
