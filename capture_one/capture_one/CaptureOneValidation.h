#pragma once

#include <QString>
#include <QStringList>
#include <map>

namespace CaptureOne {

// A comparison of collections: how many variants of a comparator collection begin
// with each compared collection's name.
struct CaptureOneValidation {
    struct Request {
        QString comparatorCollection;
        QStringList collections;
        bool includeFavorites = false;

        friend bool operator==(const Request&, const Request&) = default;
    };

    struct Result {
        QString comparatorCollection;
        std::map<QString, qint64> result;

        friend bool operator==(const Result&, const Result&) = default;
    };
};

} // namespace CaptureOne
