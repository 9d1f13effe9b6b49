/*
 * Reports a script result that a caller could not use: either nothing readable came back, or it
 * had a different descriptor kind. Failure reason and recovery suggestion are always null texts,
 * so the printed form shows fixed lines for both.
 */
#pragma once

#include "capture_one/corvane/DescriptorType.h"
#include "platform/core/Error.h"

namespace Corvane {

// A script's result that the caller could not use.
class ResultError : public Platform::Error {
public:
    enum class Kind { resultWasNil, unexpectedType };

    static ResultError resultWasNil(QString method);
    static ResultError unexpectedType(QString method, DescriptorType expected, AppleEventDescriptor received);

    Kind kind() const { return m_kind; }
    const QString& method() const { return m_method; }
    DescriptorType expected() const { return m_expected; }
    const AppleEventDescriptor& received() const { return m_received; }

    QString description() const override;
    QString failureReason() const override { return QString(); }
    QString recoverySuggestion() const override { return QString(); }
    QString printableDescription() const;

private:
    // Private, so errors are made only through the two factories.
    ResultError(Kind kind, QString method)
        : m_kind(kind)
        , m_method(std::move(method)) {}

    Kind m_kind;
    QString m_method;
    // resultWasNil leaves this at unknown and m_received as a default descriptor.
    DescriptorType m_expected = DescriptorType::unknown;
    AppleEventDescriptor m_received;
};

} // namespace Corvane
