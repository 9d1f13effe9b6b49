#pragma once

#include <QString>
#include <QVariant>

namespace Quillmark {

// One item of a token's menu: the position (id) of the token it belongs to, the title, and
// the value handed to the token's menuAction(); the value holds the type's MenuValue.
struct MenuToken {
    MenuToken(qint64 token, QString title, QVariant value)
        : token(token)
        , title(std::move(title))
        , value(std::move(value)) {}

    qint64 token = 0;
    QString title;
    QVariant value;
};

// The menu value of a token type without a menu.
struct NoMenuValue {
    bool operator==(const NoMenuValue&) const = default;
};

} // namespace Quillmark
