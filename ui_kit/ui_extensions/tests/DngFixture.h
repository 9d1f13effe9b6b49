/*
 * Builds the bytes of a small little-endian TIFF-structured DNG in memory for tests. Helpers
 * encode values little-endian, directory lays out one image directory at a known offset, and make
 * places the header, the pixel data and both directories so that every stored offset points where
 * its data lands.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <vector>

// A tiny DNG: a 16 × 8 RGB preview (red left half, blue right half) stored with
// orientation 6 in the main directory, and a 32 × 24 CFA raw image in a sub-directory.
namespace DngFixture {

struct Entry {
    quint16 tag;
    quint16 type; // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG
    quint32 count;
    QByteArray value;
};

inline QByteArray shorts(std::initializer_list<quint16> values) {
    QByteArray bytes;
    for (const quint16 value : values) {
        char buffer[2];
        qToLittleEndian(value, buffer);
        bytes.append(buffer, 2);
    }
    return bytes;
}

inline QByteArray longs(std::initializer_list<quint32> values) {
    QByteArray bytes;
    for (const quint32 value : values) {
        char buffer[4];
        qToLittleEndian(value, buffer);
        bytes.append(buffer, 4);
    }
    return bytes;
}

inline QByteArray ascii(const char* text) {
    // The trailing NUL counts toward the value's size and the entry's count.
    return QByteArray(text) + '\0';
}

// One directory at `offset`, its larger values right after it.
inline QByteArray directory(std::vector<Entry> entries, quint32 offset) {
    // Entries are written in ascending tag order, as TIFF readers expect.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    // A count, 12 bytes per entry, then the next-directory link: 16 entries take 2 + 192 + 4 = 198
    // bytes.
    const quint32 size = 2 + 12 * quint32(entries.size()) + 4;
    QByteArray head = shorts({quint16(entries.size())});
    QByteArray data;
    for (const Entry& entry : entries) {
        head += shorts({entry.tag, entry.type}) + longs({entry.count});
        // Values of four bytes or fewer sit in the entry, zero-padded; longer ones follow the
        // directory, and the entry holds their offset.
        if (entry.value.size() <= 4) {
            head += entry.value.leftJustified(4, '\0');
        } else {
            head += longs({offset + size + quint32(data.size())});
            data += entry.value;
            // Padded to an even length so the next value's offset stays on a word boundary.
            if (data.size() % 2 != 0) {
                data += '\0';
            }
        }
    }
    // A zero next-directory link ends the chain.
    return head + longs({0}) + data;
}

inline QByteArray make() {
    constexpr quint16 previewWidth = 16, previewHeight = 8, rawWidth = 32, rawHeight = 24;
    QByteArray preview;
    for (int y = 0; y < previewHeight; ++y) {
        for (int x = 0; x < previewWidth; ++x) {
            // Three bytes per pixel, so a 16 × 8 preview is 384 bytes.
            preview += x < previewWidth / 2 ? QByteArray("\xff\x00\x00", 3) : QByteArray("\x00\x00\xff", 3);
        }
    }
    QByteArray raw;
    for (int i = 0; i < rawWidth * rawHeight; ++i) {
        // Every raw sample has the same value and takes 2 bytes: 32 × 24 × 2 = 1536 bytes.
        raw += shorts({0x1000});
    }
    const quint32 previewOffset = 8;
    const quint32 rawOffset = previewOffset + quint32(preview.size());
    // The preview sits at 8, after the 8-byte header; the raw data at 8 + 384 = 392; the main
    // directory at 392 + 1536 = 1928.
    const quint32 mainOffset = rawOffset + quint32(raw.size());
    const auto mainDirectory = [&](quint32 subOffset) {
        return directory({{254, 4, 1, longs({1})},
                          {256, 3, 1, shorts({previewWidth})},
                          {257, 3, 1, shorts({previewHeight})},
                          {258, 3, 3, shorts({8, 8, 8})},
                          {259, 3, 1, shorts({1})},
                          {262, 3, 1, shorts({2})},
                          {271, 2, 6, ascii("Tesla")},
                          {272, 2, 4, ascii("EOS")},
                          {273, 4, 1, longs({previewOffset})},
                          {274, 3, 1, shorts({6})},
                          {277, 3, 1, shorts({3})},
                          {278, 3, 1, shorts({previewHeight})},
                          {279, 4, 1, longs({quint32(preview.size())})},
                          {330, 4, 1, longs({subOffset})},
                          {50706, 1, 4, QByteArray("\x01\x04\x00\x00", 4)},
                          {50708, 2, 5, ascii("Test")}},
                         mainOffset);
    };
    // Measured with a placeholder sub offset: that value is a 4-byte inline entry, so the size is
    // the same with the real one, 198 + 18 = 216 bytes, which puts the sub-directory at 2144.
    const quint32 subOffset = mainOffset + quint32(mainDirectory(0).size());
    const QByteArray sub = directory({{254, 4, 1, longs({0})},
                                      {256, 3, 1, shorts({rawWidth})},
                                      {257, 3, 1, shorts({rawHeight})},
                                      {258, 3, 1, shorts({16})},
                                      {259, 3, 1, shorts({1})},
                                      {262, 3, 1, shorts({32803})},
                                      {273, 4, 1, longs({rawOffset})},
                                      {277, 3, 1, shorts({1})},
                                      {278, 3, 1, shorts({rawHeight})},
                                      {279, 4, 1, longs({quint32(raw.size())})},
                                      {33421, 3, 2, shorts({2, 2})},
                                      {33422, 1, 4, QByteArray("\x00\x01\x01\x02", 4)}},
                                     subOffset);
    // The header bytes II*\0 mark little-endian TIFF, followed by the main directory's offset; the
    // parts then follow in the order the offsets assume.
    return QByteArray("II*\0", 4) + longs({mainOffset}) + preview + raw + mainDirectory(subOffset) + sub;
}

} // namespace DngFixture
