#pragma once

#include <QString>
#include <QStringList>

namespace Quillmark {

// What a token's write routine produces: its parameter texts in write order. Shared by the
// writer and every nested writer made from it, so nested values land at the current place.
struct TokenParamCollector {
    QString prefix;
    QStringList params;

    // "{" prefix " " params joined by U+001E "}" (the blank is there even without params).
    QString description() const;
};

} // namespace Quillmark
