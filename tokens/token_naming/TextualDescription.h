#pragma once

#include <QString>
#include <QVariant>

namespace Quillmark {

// How a stored value reads as text when a token shows it: text unchanged, an integer in
// decimal, a truth value as "true" or "false", a date in UTC as "yyyy-MM-dd HH:mm:ss +0000",
// anything else in its usual printed form. An empty variant reads as "".
QString textualDescription(const QVariant& value);

} // namespace Quillmark
