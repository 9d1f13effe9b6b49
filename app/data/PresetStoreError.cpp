/*
 * Supplies the texts of the error raised when the preset folder cannot be made: the description
 * names the folder, the reason is the system's message, and the suggestion is fixed.
 */
#include "app/data/PresetStoreError.h"

namespace Tessery {

PresetStoreError::PresetStoreError(QString folder, QString reason)
    : m_folder(std::move(folder))
    , m_reason(std::move(reason)) {}

QString PresetStoreError::description() const {
    return QStringLiteral("The folder \u201c%1\u201d for the presets could not be created.").arg(m_folder);
}

QString PresetStoreError::failureReason() const {
    return m_reason;
}

QString PresetStoreError::recoverySuggestion() const {
    return QStringLiteral("Make sure the folder can be created and written to, then open Tessery again.");
}

} // namespace Tessery
