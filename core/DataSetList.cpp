/*
 * Turns the parallel vectors of a DataSetStore into display texts, one list row per set.
 */
#include "core/DataSetList.h"
#include "core/Statistics.h"

#include <cmath>

QStringList DataSetListHeaders() {
    return {QStringLiteral("Set"), QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("Rate"),
            QStringLiteral("Num."), QStringLiteral("Type"), QStringLiteral("Unit")};
}

QString SetListRateText(int intervalSeconds) { return stats::SamplingRateText(intervalSeconds); }

QString TimeOfDayText(TDateTime t) {
    // Rounding to whole milliseconds first keeps a fraction just below a second from losing it:
    // 3599999.9 ms gives 01:00:00, not 00:59:59.
    long long ms = std::llround(std::fabs(t - std::trunc(t)) * 86400000.0);
    // The remainder wraps a time that rounds up to 24 hours back to 00:00:00.
    long long secs = (ms / 1000) % 86400;
    const int h = int(secs / 3600), n = int(secs / 60 % 60), s = int(secs % 60);
    return QStringLiteral("%1:%2:%3").arg(h, 2, 10, QChar('0')).arg(n, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
}

// k counts from 0 and must be below SetCount(); the row shows it counted from 1.
QStringList DataSetListRow(const DataSetStore& store, int k) {
    const size_t i = size_t(k);
    return {QString::number(k + 1),
            conv::DateToStr(store.SetStartTimes[i]),
            TimeOfDayText(store.SetStartTimes[i]),
            SetListRateText(store.SetIntervals[i]),
            QString::number(store.SetPointCounts[i]),
            QString(),
            (store.SetUnitFlags[i] & 1) ? QStringLiteral("F") : QStringLiteral("C")};
}
