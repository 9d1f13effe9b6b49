/*
 * Builds the three texts a preset store error shows from its kind, the path it names and the
 * reason it carries. The folder constructor passes Kind::folder on to the general one. description
 * and recoverySuggestion choose their wording by kind and quote the path, while failureReason
 * returns the stored reason unchanged.
 */
#include "app/data/presets/PresetStoreError.h"

namespace Tessery {

PresetStoreError::PresetStoreError(QString folder, QString reason)
    : PresetStoreError(Kind::folder, std::move(folder), std::move(reason)) {}

PresetStoreError::PresetStoreError(Kind kind, QString path, QString reason)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_reason(std::move(reason)) {}

QString PresetStoreError::description() const {
    switch (m_kind) {
    case Kind::folder:
        return QStringLiteral("The folder \u201c%1\u201d for the presets could not be created or written to.")
            .arg(m_path);
    case Kind::damaged:
        return QStringLiteral("The preset store \u201c%1\u201d is damaged.").arg(m_path);
    case Kind::wrongSchema:
        return QStringLiteral("The file \u201c%1\u201d is not a preset store Tessery can use.").arg(m_path);
    }
    // Reached only for a value outside the three kinds, and then the text is empty.
    return {};
}

QString PresetStoreError::failureReason() const {
    return m_reason;
}

QString PresetStoreError::recoverySuggestion() const {
    switch (m_kind) {
    case Kind::folder:
        return QStringLiteral("Make sure the folder can be created and written to, then open Tessery again.");
    case Kind::damaged:
    case Kind::wrongSchema:
        return QStringLiteral("Move the file aside, then open Tessery again.");
    }
    return {};
}

} // namespace Tessery
