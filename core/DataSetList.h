// The texts of the set list of the "DataLogger" window and of the shown set's rate.
#pragma once

#include <QString>
#include <QStringList>

#include "core/DataSetStore.h"

QStringList DataSetListHeaders();
// Row texts of set k, one per column; the "Type" column stays empty.
QStringList DataSetListRow(const DataSetStore& store, int k);
// "mm:ss" with one leading zero for single digits: 300 s "05:00", 7200 s "120:00". The
// statistics panel shows a set's rate in the same form.
QString SetListRateText(int intervalSeconds);
// "hh:nn:ss" of a TDateTime.
QString TimeOfDayText(TDateTime t);
