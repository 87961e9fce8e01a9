#include "BackgroundSave.h"

#include <QString>
#include <QThread>

BackgroundSave::BackgroundSave(SaveTarget target, Producer produce, QObject *parent)
    : QObject(parent), m_target(std::move(target)), m_produce(std::move(produce))
{
}

BackgroundSave::~BackgroundSave()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

void BackgroundSave::start()
{
    if (m_thread || m_reported)
        return;
    m_running = true;
    m_thread = QThread::create([this] {
        m_outcome = SaveFile(
            m_target, [this](FileSink &sink) { return m_produce(sink, m_progress); }, &m_cancel);
    });
    m_thread->setObjectName(QStringLiteral("Save"));
    // Queued: the thread emits it as it ends.
    connect(m_thread, &QThread::finished, this, &BackgroundSave::threadEnded);
    m_thread->start();
}

void BackgroundSave::cancel()
{
    m_cancel.store(true);
}

void BackgroundSave::wait()
{
    if (m_thread)
        m_thread->wait();
    threadEnded();
}

void BackgroundSave::threadEnded()
{
    if (!m_thread || m_reported)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_running = false;
    m_reported = true;
    emit finished(m_outcome);
}
