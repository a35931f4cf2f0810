/*
 * Generates a large text recording for a requested kind: the dispatcher at the end picks the
 * generator, which turns a running count of seconds into calendar dates and writes the lines in
 * blocks.
 */
#include "LongOpenFiles.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>

namespace {

constexpr int kRecordingLines = 10'000'000;

// Days from 1 January 1970 to the date, proleptic Gregorian (the inverse of the civil-date rule).
void CivilFromDays(long long z, int& y, unsigned& m, unsigned& d)
{
    // Years are counted from 1 March, so a leap day falls last: 20454 becomes 739922, era 5, yoe
    // 25, doy 306, mp 10, hence 1 January 2026.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yoe) + int(era) * 400 + (m <= 2);
}

int MakeRecording(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    const long long start = 20454LL * 86400;  // 1 January 2026
    QByteArray block;
    block.reserve(1 << 22);
    char line[64];
    for (int i = 0; i < kRecordingLines; ++i) {
        const long long t = start + i * 60LL;
        int y;
        unsigned m, d;
        CivilFromDays(t / 86400, y, m, d);
        const int s = int(t % 86400);
        // Integer tenths keep the decimal point independent of the locale: 457 prints as 45.7.
        const int h = 400 + i % 200, c = 200 + i % 100;  // tenths
        const int n = std::snprintf(line, sizeof line, "%02u/%02u/%04d %02d:%02d:%02d\t%d.%d\t%d.%d\r\n", d, m, y,
                                    s / 3600, s / 60 % 60, s % 60, h / 10, h % 10, c / 10, c % 10);
        block.append(line, n);
        // A line takes under 64 bytes, so flushing here keeps the block within 4 MiB.
        if (block.size() > (1 << 22) - 64) {
            if (f.write(block) != block.size())
                return 1;
            block.clear();
        }
    }
    return f.write(block) == block.size() ? 0 : 1;
}

}  // namespace

int MakeLongOpenFile(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("long-recording"))
        return MakeRecording(path);
    // Negative, so that Make goes on to its own kinds.
    return -1;
}
