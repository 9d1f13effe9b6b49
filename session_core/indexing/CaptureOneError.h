#pragma once

#include "platform/core/Error.h"

#include <utility>

namespace Keelstone {

// The errors of the Capture One metadata sources that are not file or parse errors.
class CaptureOneError : public Platform::Error {
public:
    enum class Kind {
        invalidSidecar,     // the RAW file's "CaptureOne" folder holds no settings folder
        invalidEIPManifest, // the manifest of an EIP package names no settings file
    };

    // `fileName`: the RAW file or package the error is about, named in the description when given.
    static CaptureOneError invalidSidecar(QString fileName = {}) {
        return CaptureOneError(Kind::invalidSidecar, std::move(fileName));
    }
    static CaptureOneError invalidEIPManifest(QString fileName = {}) {
        return CaptureOneError(Kind::invalidEIPManifest, std::move(fileName));
    }

    Kind kind() const { return m_kind; }
    const QString& fileName() const { return m_fileName; }

    // What could not be read and why, in plain words.
    QString description() const override;

private:
    CaptureOneError(Kind kind, QString fileName)
        : m_kind(kind)
        , m_fileName(std::move(fileName)) {}

    Kind m_kind;
    QString m_fileName;
};

} // namespace Keelstone
