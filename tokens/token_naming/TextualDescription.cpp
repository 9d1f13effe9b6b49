/*
 * Renders a variant as text according to its stored meta type. Strings, truth values, integers,
 * reals, date-times, URLs and string lists each have a fixed format. Any other type uses its
 * string conversion, or its type name when it has none.
 */
#include "tokens/token_naming/TextualDescription.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

namespace Quillmark {

QString textualDescription(const QVariant& value) {
    if (!value.isValid()) {
        return {};
    }
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Every signed kind is widened to long long, so the text is plain decimal whatever its
        // width. Char is grouped with the signed kinds here.
        return QString::number(value.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        // Whole numbers keep a ".0" so that a real value never reads like an integer.
        const double number = value.toDouble();
        // Uses the shortest round-trip form. For example, 2.0 prints "2" and becomes "2.0" below,
        // while 1e+20 keeps its exponent and gets no suffix.
        QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
        // The 'n' and 'i' tests keep "nan" and "inf" from gaining ".0".
        if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i')) {
            text += QStringLiteral(".0");
        }
        return text;
    }
    case QMetaType::QDateTime:
        // The value is converted to UTC first, so the fixed +0000 suffix holds whatever zone it
        // was stored in.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
               QStringLiteral(" +0000");
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        if (list.isEmpty()) {
            return QStringLiteral("[]");
        }
        // For example, ["a", "b"] gives ["a", "b"] with the quotes and ", " between the items.
        return QStringLiteral("[\"") + list.join(QStringLiteral("\", \"")) + QStringLiteral("\"]");
    }
    default:
        break;
    }
    if (value.canConvert<QString>()) {
        return value.toString();
    }
    // A type with no string conversion reads as its type name.
    return QString::fromLatin1(value.metaType().name());
}

} // namespace Quillmark
