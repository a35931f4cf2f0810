// The data-set store in the "DataLogger" window: the set list and the shown set.
#include "UMain.h"

int TfrmMain::ParseMemoryImage() {
    return ::ParseMemoryImage(ImageBytes, ImageSize, DataSetCount, conv::Now(), DataSets);
}

void TfrmMain::ShowDataSet(int) {}

void TfrmMain::ShowFirstDataSet() {}

QWidget* LoggerGraphWidget() { return nullptr; }
