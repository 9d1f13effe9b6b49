#pragma once

#include "platform/core/Error.h"

namespace Keelstone {

// The errors of the Capture One metadata sources that carry no text of their own.
class CaptureOneError : public Platform::Error {
public:
    enum class Kind {
        invalidSidecar,     // the RAW file's "CaptureOne" folder holds no settings folder
        invalidEIPManifest, // the manifest of an EIP package names no settings file
    };

    static CaptureOneError invalidSidecar() { return CaptureOneError(Kind::invalidSidecar); }
    static CaptureOneError invalidEIPManifest() { return CaptureOneError(Kind::invalidEIPManifest); }

    Kind kind() const { return m_kind; }

    // The generic text of an error of this type and case.
    QString description() const override;

private:
    explicit CaptureOneError(Kind kind)
        : m_kind(kind) {}

    Kind m_kind;
};

} // namespace Keelstone
