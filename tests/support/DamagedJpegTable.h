#pragma once

// JPEGs with restart markers, damaged as disks, transfers and bad sectors damage them, each beside
// the sound file it was made from: bytes of any value in the first row, bytes that overwrite
// restart markers (libjpeg then picks up at a later marker and shows the rest moved along), noise
// in the intervals of the top rows with their markers kept, noise between every marker, noise
// throughout, a cut and a flipped bit far down; Huffman and arithmetic coded, in one scan and
// progressive, and arithmetic coded without markers, as coders write it by default.

#include "support/DamagedImages.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace mosaro::damaged {

struct DamagedJpeg
{
    std::string name;
    QByteArray bytes;
    QByteArray sound;
};

// The JPEG with `length` bytes of its coded data, `offset` bytes in, replaced by random bytes of
// any value: a byte 0xFF among them may read as a marker, as it does in real damage.
inline QByteArray jpegWithRandomBytes(
    const QByteArray& jpeg, qsizetype offset, qsizetype length, quint32 seed)
{
    QByteArray out = jpeg;
    out.replace(jpegScan(jpeg).first + offset, length, fixtures::noise(length, seed));
    return out;
}

// The JPEG with its first `markers` restart markers, and the data around them from 100 bytes into
// the scan, overwritten by bytes without 0xFF: the markers are gone, and no new one comes.
inline QByteArray jpegWithMarkersOverwritten(const QByteArray& jpeg, size_t markers, quint32 seed)
{
    const auto intervals = jpegIntervals(jpeg);
    const qsizetype from = jpegScan(jpeg).first + 100;
    const qsizetype to = intervals.at(markers).first + 20;
    QByteArray out = jpeg;
    out.replace(from, to - from, noiseWithoutMarkers(to - from, seed));
    return out;
}

// Whether the bytes hold a pair 0xFF 0x01 to 0xBF: libjpeg skips it on its way to a restart
// marker, as it skips the bytes around it.
inline bool holdsASkippedPair(const QByteArray& bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        if (quint8(bytes[i]) == 0xFF && quint8(bytes[i + 1]) > 0x00 && quint8(bytes[i + 1]) < 0xC0)
            return true;
    return false;
}

// The JPEG with one bit of the byte `fraction` of the way through its coded data flipped.
inline QByteArray jpegWithABitFlipped(const QByteArray& jpeg, double fraction)
{
    const auto [start, end] = jpegScan(jpeg);
    QByteArray out = jpeg;
    const qsizetype at = start + qsizetype(double(end - start) * fraction);
    // A byte 0xFF stays one, so that no marker comes or goes.
    out[at] = char(quint8(out[at]) == 0xFF || quint8(out[at]) == 0xFE ? out[at] : quint8(out[at]) ^ 0x10);
    return out;
}

// Where the random bytes of the first-row damage go, in the coded data, and how many there are.
constexpr qsizetype firstRowDamageOffset = 100;
constexpr qsizetype firstRowDamageLength = 256;

// The table: a 640 x 480 photograph with a restart marker every row, every block and every three
// blocks (which does not divide its rows of 40), Huffman and arithmetic coded, one two rows of
// blocks high, a progressive one, and arithmetic coded ones without markers, in colour and grey;
// `seeds` seeds of random bytes in the first row of each.
inline std::vector<DamagedJpeg> damagedJpegTable(quint32 seeds)
{
    std::vector<DamagedJpeg> table;
    constexpr size_t all = std::numeric_limits<size_t>::max();
    using fixtures::JpegCoding;
    struct Kind
    {
        const char* name;
        QSize size;
        JpegCoding coding;
        int interval; // MCUs from one marker to the next; 0 without markers
    };
    const Kind kinds[] = {
        {"a marker every row", {640, 480}, {RestartEvery::row}, 40},
        {"a marker every block", {640, 480}, {RestartEvery::block}, 1},
        {"a marker every three blocks", {640, 480}, {RestartEvery::threeBlocks}, 3},
        {"arithmetic coded, a marker every row", {640, 480}, {RestartEvery::row, false, true}, 40},
        {"arithmetic coded, a marker every block", {640, 480}, {RestartEvery::block, false, true}, 1},
        {"arithmetic coded, a marker every three blocks", {640, 480},
            {RestartEvery::threeBlocks, false, true}, 3},
        {"two rows high, a marker every row", {640, 32}, {RestartEvery::row}, 40},
        {"progressive, a marker every row", {640, 480}, {RestartEvery::row, true}, 40},
        {"arithmetic coded, no markers", {640, 480}, {RestartEvery::none, false, true}, 0},
        {"grey, arithmetic coded, no markers", {1001, 777}, {RestartEvery::none, false, true}, 0},
    };
    for (const Kind& kind : kinds) {
        const bool grey = std::string(kind.name).find("grey") == 0;
        const QImage picture = photo(kind.size);
        const QByteArray sound = fixtures::codedJpeg(
            grey ? picture.convertToFormat(QImage::Format_Grayscale8) : picture, kind.coding);
        const int rows = (kind.size.height() + 15) / 16;
        auto add = [&](const std::string& what, QByteArray bytes) {
            table.push_back({std::string(kind.name) + ", " + what, std::move(bytes), sound});
        };
        add("sound", sound);
        for (quint32 seed = 1; seed <= seeds; ++seed)
            add("random bytes in the first row, seed " + std::to_string(seed),
                jpegWithRandomBytes(sound, firstRowDamageOffset, firstRowDamageLength, seed));
        // Far down the first row is whole; libjpeg shows what comes before the damage.
        const auto [start, end] = jpegScan(sound);
        add("cut nine tenths of the way", sound.left(start + (end - start) * 9 / 10));
        add("a bit flipped four fifths of the way", jpegWithABitFlipped(sound, 0.8));
        if (kind.interval == 0)
            continue;
        // Three or more markers gone: libjpeg takes the next it meets for the one it expects and
        // places what follows further back; six gone, it passes over two and is in step again.
        if (rows > 2)
            for (const size_t markers : {3, 4, 6})
                add("its first " + std::to_string(markers) + " markers overwritten",
                    jpegWithMarkersOverwritten(sound, markers, quint32(markers)));
        // The intervals that lie within the top rows; a row of 40 MCUs, as the pictures are 640 wide.
        std::vector<int> tops;
        for (const int top : {1, 5, 6, rows / 2, rows - 1})
            if (top >= 1 && top < rows && std::find(tops.begin(), tops.end(), top) == tops.end())
                tops.push_back(top);
        for (const int top : tops)
            add("the intervals in its top " + std::to_string(top) + " rows noise",
                jpegWithNoisyIntervals(sound, 0, size_t(top * 40 / kind.interval)));
        add("noise between its markers", jpegWithNoisyIntervals(sound, 0, all));
        add("noise throughout", jpegWithNoiseFromTheStart(sound));
    }
    return table;
}

} // namespace mosaro::damaged
