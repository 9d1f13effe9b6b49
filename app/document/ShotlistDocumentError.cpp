#include "app/document/ShotlistDocumentError.h"

namespace Tessery {

ShotlistDocumentError::ShotlistDocumentError(Kind kind, QString reason, QString suggestion)
    : m_kind(kind)
    , m_reason(std::move(reason))
    , m_suggestion(std::move(suggestion)) {}

QString ShotlistDocumentError::description() const {
    switch (m_kind) {
    case Kind::notAShotlist:
        return QStringLiteral("The file is not a shotlist document.");
    case Kind::newerVersion:
        return QStringLiteral("The shotlist was made by a newer version of Tessery.");
    case Kind::foreignCode:
        return QStringLiteral("The shotlist was changed outside Tessery.");
    case Kind::incomplete:
        return QStringLiteral("The shotlist is damaged.");
    case Kind::couldNotSave:
        return QStringLiteral("The document couldn’t be saved.");
    }
    return {};
}

QString ShotlistDocumentError::failureReason() const {
    return m_reason;
}

QString ShotlistDocumentError::recoverySuggestion() const {
    if (!m_suggestion.isEmpty()) {
        return m_suggestion;
    }
    switch (m_kind) {
    case Kind::newerVersion:
        return QStringLiteral("Open it with that version, or update Tessery.");
    case Kind::foreignCode:
        return QStringLiteral("Tessery doesn’t open a shotlist that would run SQL of its own. Open a copy "
                              "that Tessery saved.");
    case Kind::notAShotlist:
    case Kind::incomplete:
    case Kind::couldNotSave:
        return {};
    }
    return {};
}

} // namespace Tessery
