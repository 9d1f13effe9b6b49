/*
 * Defines the four content types the app writes, each as a function-local static built once on
 * first call and returned by reference. Callers therefore compare and hold the same instances, and
 * operator== compares the identifier, extension and MIME type field by field.
 */
#include "app/data/formatting/ContentType.h"

namespace Tessery {

const ContentType& ContentType::shotlist() {
    static const ContentType type{QStringLiteral("photo.vantmere.tessery.shotlist"),
                                  QStringLiteral("shotlist"),
                                  QStringLiteral("application/x-tessery-shotlist")};
    return type;
}

const ContentType& ContentType::markdown() {
    static const ContentType type{QStringLiteral("net.daringfireball.markdown"), QStringLiteral("md"),
                                  QStringLiteral("text/markdown")};
    return type;
}

const ContentType& ContentType::commaSeparatedText() {
    static const ContentType type{QStringLiteral("public.comma-separated-values-text"), QStringLiteral("csv"),
                                  QStringLiteral("text/csv")};
    return type;
}

const ContentType& ContentType::tabSeparatedText() {
    static const ContentType type{QStringLiteral("public.tab-separated-values-text"), QStringLiteral("tsv"),
                                  QStringLiteral("text/tab-separated-values")};
    return type;
}

} // namespace Tessery
