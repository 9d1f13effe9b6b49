/*
 * Declares the request and result of a collection validation. Each can be coded as an Apple event
 * descriptor through its decode and encode members, and as a QVariant tree through the Codable
 * specialisations. A result pairs the comparator name with a map from compared collection name to
 * count, and std::map keeps those entries in key order when they are encoded.
 */
#pragma once

#include "capture_one/corvane/DescriptorDecoder.h"
#include "capture_one/corvane/DescriptorEncoder.h"
#include "foundation/extensions/Coding.h"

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
        // Defaults to false, so a default-built request leaves favourites out.
        bool includeFavorites = false;

        static Request decode(Corvane::DescriptorDecoding& decoding);
        void encode(Corvane::DescriptorEncoding& encoding) const;

        friend bool operator==(const Request&, const Request&) = default;
    };

    struct Result {
        QString comparatorCollection;
        // One count per compared collection name.
        std::map<QString, qint64> result;

        static Result decode(Corvane::DescriptorDecoding& decoding);
        void encode(Corvane::DescriptorEncoding& encoding) const;

        friend bool operator==(const Result&, const Result&) = default;
    };
};

} // namespace CaptureOne

template <>
struct TessExtensions::Codable<CaptureOne::CaptureOneValidation::Request> {
    static QVariant encode(const CaptureOne::CaptureOneValidation::Request& request);
    static CaptureOne::CaptureOneValidation::Request decode(const QVariant& tree);
};

template <>
struct TessExtensions::Codable<CaptureOne::CaptureOneValidation::Result> {
    static QVariant encode(const CaptureOne::CaptureOneValidation::Result& result);
    static CaptureOne::CaptureOneValidation::Result decode(const QVariant& tree);
};
