/*
 * Follows the settings row of at most one document, which is identified by its SessionStatus.
 * setDocument replaces the query observer, and the observer's deliveries store the row and emit
 * changed. A connection to the status's destroyed signal drops the observer and settings when that
 * object goes.
 */
#include "app/views/settings/DocumentSettingsFollower.h"

namespace Tessery {

DocumentSettingsFollower::DocumentSettingsFollower(const std::optional<ViewContext>& document,
                                                   QObject* parent)
    : QObject(parent) {
    setDocument(document);
}

DocumentSettingsFollower::~DocumentSettingsFollower() = default;

void DocumentSettingsFollower::setDocument(const std::optional<ViewContext>& document) {
    const SessionStatus* status = document ? document->edits().status() : nullptr;
    // A repeat call with the same observed status, or with none while already without one, does
    // nothing; a matching status with no observer is observed again.
    if (status == m_status && (m_observer || !status)) {
        return;
    }
    // The old status's destroyed connection is cut before a new one is made, so the end of a
    // previous document cannot clear the new one's settings.
    disconnect(m_destroyed);
    m_observer.reset();
    m_status = status;
    const bool hadSettings = m_settings.has_value();
    m_settings.reset();
    if (status) {
        m_observer = std::make_unique<QueryObserver<DocumentSettingsQuery>>(document->queries());
        m_observer->onChange = [this](const Keelstone::DocumentSettings& settings) {
            m_settings = settings;
            emit changed();
        };
        m_observer->setQuery(DocumentSettingsQuery{status->baseURL()});
        // The observation goes with the worker's queue.
        m_destroyed = connect(status, &QObject::destroyed, this, [this] {
            m_observer.reset();
            m_settings.reset();
            emit changed();
        });
    }
    // changed fires here only when settings were cleared; the new observer's first delivery emits
    // again.
    if (hadSettings) {
        emit changed();
    }
}

} // namespace Tessery
