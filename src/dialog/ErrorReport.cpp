/*
 * Shows a failure in a message box without blocking the caller.
 */
#include "ErrorReport.h"

#include <QCoreApplication>

ErrorReport::ErrorReport(QWidget *parent) : m_parent(parent) {}

void ErrorReport::show(const QString &message)
{
    if (isOpen())
        return;
    m_box = new QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(), message + u'.',
                            QMessageBox::Ok, m_parent);
    m_box->setObjectName(QStringLiteral("ErrorReport"));
    // Closing deletes the box, which clears m_box and lets the next failure be shown.
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->setWindowModality(Qt::ApplicationModal);
    m_box->show();
}
