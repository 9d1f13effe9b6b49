#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Keelstone {

// A document setting that an indexing or matching operation needs is absent.
// Gives its description only: no failure reason and no recovery suggestion.
class ActionError : public Platform::Error {
public:
    enum class Kind { missingDependency };

    static ActionError missingDependency(QString what);

    Kind kind() const { return m_kind; }
    // Which setting is missing.
    const QString& text() const { return m_text; }

    QString description() const override;

    static inline const QString missingCaptureFolder =
        QStringLiteral("Document settings missing capture folder");
    static inline const QString missingOutputFolder =
        QStringLiteral("Document settings missing output folder");

private:
    ActionError(Kind kind, QString text);

    Kind m_kind;
    QString m_text;
};

} // namespace Keelstone
