/*
 * Carries the failures of finding, loading, compiling and running scripts as one error type. A
 * kind selects which of the payload fields are set, so readers check kind() before trusting a
 * field. The others keep their default values: empty texts, an empty URL, an empty dictionary, no
 * method and no number.
 */
#pragma once

#include "platform/apple_events/AppleEventDescriptor.h"
#include "platform/core/Error.h"

#include <QUrl>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace Corvane {

// Failures of locating, loading, compiling and running scripts.
class ScriptError : public Platform::Error {
public:
    // The kind decides both which fields the factories set and the texts that description and
    // failureReason return.
    enum class Kind {
        couldNotLocateResource,
        couldNotLoadScript,
        couldNotExecute,
        couldNotCompileSource,
        executionError
    };

    static ScriptError couldNotLocateResource(QString called);
    static ScriptError couldNotLoadScript(QUrl at, QVariantMap error);
    static ScriptError couldNotExecute(std::optional<QString> method,
                                       std::vector<Platform::AppleEventDescriptor> args, QString script,
                                       QString error, std::optional<qint64> number);
    static ScriptError couldNotCompileSource(QString source);
    static ScriptError executionError(QString error, std::optional<qint64> number, QString source);

    Kind kind() const { return m_kind; }
    // Payloads; each is meaningful for the cases that carry it.
    const QString& called() const { return m_called; }
    const QUrl& at() const { return m_at; }
    const QVariantMap& errorInfo() const { return m_errorInfo; }
    const std::optional<QString>& method() const { return m_method; }
    const std::vector<Platform::AppleEventDescriptor>& args() const { return m_args; }
    const QString& script() const { return m_script; }
    const QString& error() const { return m_error; }
    const std::optional<qint64>& number() const { return m_number; }
    const QString& source() const { return m_source; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override { return QString(); }
    // Description, failure reason and recovery suggestion on three lines.
    QString printableDescription() const;

private:
    // Private, so every error comes from a factory that sets the fields its kind needs.
    explicit ScriptError(Kind kind)
        : m_kind(kind) {}

    Kind m_kind;
    QString m_called;
    QUrl m_at;
    QVariantMap m_errorInfo;
    // No value means the whole script ran rather than a named handler.
    std::optional<QString> m_method;
    std::vector<Platform::AppleEventDescriptor> m_args;
    QString m_script;
    QString m_error;
    // Empty when the error dictionary held no whole number that fits in qint64.
    std::optional<qint64> m_number;
    // Set by couldNotCompileSource and executionError.
    QString m_source;
};

// The printed form of an argument list: "[a, b]" of the descriptors' own forms.
QString describeArguments(const std::vector<Platform::AppleEventDescriptor>& args);

} // namespace Corvane
