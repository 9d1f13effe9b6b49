#include "app/views/settings/DocumentSettingsFollower.h"

#include "app/document/SessionWorker.h"

namespace Tessery {

DocumentSettingsFollower::DocumentSettingsFollower(SessionWorker* worker, QObject* parent)
    : QObject(parent) {
    setWorker(worker);
}

DocumentSettingsFollower::~DocumentSettingsFollower() = default;

void DocumentSettingsFollower::setWorker(SessionWorker* worker) {
    if (worker == m_worker && (m_observer || !worker)) {
        return;
    }
    disconnect(m_destroyed);
    m_observer.reset();
    m_worker = worker;
    const bool hadSettings = m_settings.has_value();
    m_settings.reset();
    if (worker) {
        m_observer = std::make_unique<QueryObserver<DocumentSettingsQuery>>(worker->queries());
        m_observer->onChange = [this](const Keelstone::DocumentSettings& settings) {
            m_settings = settings;
            emit changed();
        };
        m_observer->setQuery(DocumentSettingsQuery{worker->baseURL()});
        // The observation goes with the worker's queue.
        m_destroyed = connect(worker, &QObject::destroyed, this, [this] {
            m_observer.reset();
            m_settings.reset();
            emit changed();
        });
    }
    if (hadSettings) {
        emit changed();
    }
}

} // namespace Tessery
