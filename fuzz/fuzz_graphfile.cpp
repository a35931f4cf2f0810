// A graph file as the program opens it: the length header and the block read from the
// file, the state applied to a chart, the chart rebuilt and drawn. A file that is refused
// leaves the chart as it was; one that is taken gives a state the chart writes back and
// reads again.
#include <QBuffer>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzApp.h"
#include "core/ChartState.h"
#include "core/GraphFile.h"
#include "platform/Chart.h"

namespace {

PESGraph& Chart()
{
    fuzzapp::App();
    static PESGraph* chart = new PESGraph();
    return *chart;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PESGraph& chart = Chart();
    const QByteArray before = chart.ExportState();

    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const std::optional<QByteArray> block = graphfile::ReadStateBlock(file);
    if (!block || !chart.ImportState(*block)) {
        if (chart.ExportState() != before)
            std::abort();
        return 0;
    }
    chart.Redraw();
    chart.Grab(QSize(160, 120));
    fuzzapp::RunPendingEvents();
    const QByteArray written = chart.ExportState();
    const auto reread = chart::ReadChartState(written);
    if (!reread || chart::WriteChartState(*reread) != written)
        std::abort();
    return 0;
}
