#pragma once

#include "platform/core/Error.h"

namespace CaptureOne {

// The error of the Capture One object's operations (CaptureOne::Error).
class CaptureOneError : public Platform::Error {
public:
    enum class Kind { resultWasNil, unexpectedType, captureOneNotRunning };

    static CaptureOneError resultWasNil(QString method);
    static CaptureOneError unexpectedType(QString method, QString expected);
    static CaptureOneError captureOneNotRunning();

    Kind kind() const { return m_kind; }
    const QString& method() const { return m_method; }
    const QString& expected() const { return m_expected; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;
    // The three texts joined by line feeds.
    QString printableDescription() const;

private:
    explicit CaptureOneError(Kind kind)
        : m_kind(kind) {}

    Kind m_kind;
    QString m_method;
    QString m_expected;
};

} // namespace CaptureOne
