#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Tessery {

// The preset store's folder could not be made. The application cannot start
// without the store, so the texts say where and why.
class PresetStoreError : public Platform::Error {
public:
    PresetStoreError(QString folder, QString reason);

    const QString& folder() const { return m_folder; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;

private:
    QString m_folder;
    QString m_reason;
};

} // namespace Tessery
