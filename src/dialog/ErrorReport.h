#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

class QWidget;

// The report of an unexpected failure: the error's message followed by a full
// stop, under the application title, with a stop icon. At most one is open at
// a time; failures while it is open are not reported again.
class ErrorReport {
public:
    explicit ErrorReport(QWidget *parent);

    void show(const QString &message);
    bool isOpen() const { return !m_box.isNull(); }
    QMessageBox *box() const { return m_box; }

private:
    QWidget *m_parent;
    QPointer<QMessageBox> m_box;
};
