/*
 * Lays out a logger memory image from a MemoryLayout and reads end offsets back. buildImage first
 * adds up the size, because the image is allocated once and written in place, then makes one pass
 * over the sets, writing each directory entry with its samples. Two running values link the sets:
 * offset, which is one set's end and the next one's beginning, and next, the default start time.
 * Nothing random goes in, so equal layouts give equal bytes.
 */
#include "MemoryImageBuilder.h"

#include <QFile>
#include <cmath>

namespace loggersim {

namespace {

void putLe16(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void putLe32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

const QDateTime& firstSetStart()
{
    static const QDateTime start(QDate(2026, 3, 14), QTime(9, 30, 0));
    return start;
}

}  // namespace

// Each special code equals the low byte of the seconds, sign-extended to 16 bits: 300 is 0x12C and
// gives 0x2C = 44, 1200 is 0x4B0 and gives 0xFFB0. Other intervals are stored as they are and must
// fit 16 bits.
uint16_t intervalCodeFor(int seconds)
{
    switch (seconds) {
    case 300: return 44;
    case 600: return 88;
    case 1200: return 0xFFB0;
    case 1800: return 8;
    case 3600: return 16;
    default: return uint16_t(seconds);
    }
}

// Ramp starts over after 1000 points: point 250 gives 250 and 150, point 1000 gives 0 and -100
// again.
std::pair<int16_t, int16_t> sampleFor(ValuePattern pattern, int i)
{
    switch (pattern) {
    case ValuePattern::Wave: {
        const double a = i * 0.07;
        return {int16_t(std::lround(550 + 200 * std::sin(a))), int16_t(std::lround(215 + 45 * std::cos(a * 0.5)))};
    }
    case ValuePattern::Ramp:
        return {int16_t(i % 1000), int16_t(-100 + i % 1000)};
    case ValuePattern::Constant:
        return {500, 215};
    case ValuePattern::OutOfRange: {
        static const int16_t counts[] = {-2001, -2000, 13700, 13701};
        return {counts[i % 4], counts[(i + 2) % 4]};
    }
    }
    return {0, 0};
}

QByteArray buildImage(const MemoryLayout& layout)
{
    const int setCount = std::min<int>(int(layout.sets.size()), kMaxSets);
    qint64 size = kSamplesOffset;
    // A negative point count is taken as 0 here and in the writing loop; the two must agree, or
    // the samples would not fit the allocated size.
    for (int k = 0; k < setCount; ++k)
        size += qint64(std::max(0, layout.sets[size_t(k)].points)) * kSampleSize;

    QByteArray image(int(size), '\0');
    const QByteArray tag("MX718 SIMULATED ");
    image.replace(0, kHeaderSize, tag.left(kHeaderSize));

    uint32_t offset = kSamplesOffset;
    QDateTime next = firstSetStart();
    for (int k = 0; k < setCount; ++k) {
        const SetLayout& set = layout.sets[size_t(k)];
        // Within an entry, byte 0 is the set number from 1, byte 1 the unit, 2-3 the interval
        // code, 4-9 the date and 12-15 the end offset; 10 and 11 stay zero.
        const int e = kDirectoryOffset + kDirectoryEntrySize * k;
        const QDateTime start = set.start.isValid() ? set.start : next;
        image[e] = char(k + 1);
        image[e + 1] = char(set.fahrenheit ? 1 : 0);
        putLe16(image, e + 2, intervalCodeFor(set.intervalSeconds));
        if (set.rawDate) {
            for (int i = 0; i < 6; ++i)
                image[e + 4 + i] = char((*set.rawDate)[size_t(i)]);
        } else {
            image[e + 4] = char(start.date().year() - 2000);
            image[e + 5] = char(start.date().month());
            image[e + 6] = char(start.date().day());
            image[e + 7] = char(start.time().hour());
            image[e + 8] = char(start.time().minute());
            image[e + 9] = char(start.time().second());
        }
        const int points = std::max(0, set.points);
        for (int i = 0; i < points; ++i) {
            const auto [first, second] = sampleFor(set.pattern, i);
            putLe16(image, int(offset) + kSampleSize * i, uint16_t(first));
            putLe16(image, int(offset) + kSampleSize * i + 2, uint16_t(second));
        }
        offset += uint32_t(points * kSampleSize);
        // A first set of 240 points ends at 320 + 240 * 4 = 1280. A bad end goes only into the
        // entry; offset itself stays right, so later sets keep their places.
        putLe32(image, e + 12, k == layout.badEndSet ? uint32_t(size + layout.badEndBeyond) : offset);
        // The next set starts an hour after this one ended, so the sets never overlap in time.
        next = start.addSecs(qint64(points) * set.intervalSeconds + 3600);
    }
    if (layout.garbageDirectory) {
        for (int k = setCount; k < kMaxSets; ++k) {
            const int e = kDirectoryOffset + kDirectoryEntrySize * k;
            // This pattern is zero only at k = 10, i = 5, so the end offset in bytes 12 to 15 is
            // non-zero in each entry filled here.
            for (int i = 0; i < kDirectoryEntrySize; ++i)
                image[e + i] = char(0xA5 ^ (k * 16 + i));
        }
    }
    return image;
}

std::optional<QByteArray> loadImageFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

uint32_t entryEndOffset(const QByteArray& image, int k)
{
    const int at = kDirectoryOffset + kDirectoryEntrySize * k + 12;
    if (k < 0 || k >= kMaxSets || at + 4 > image.size())
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(image[at + i])) << (8 * i);
    return v;
}

}  // namespace loggersim
