// The printer seam: the print dialog's answer and where the job goes.
#include "platform/Printer.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

TEST(PrinterSeam, PrintToPdfAnswersPrintAndTheJobLandsInTheFile)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    // The seam keeps its answers and counters outside any one test, so both tests reset it first
    // and last.
    PrinterSeam::Reset();
    PrinterSeam::PrintToPdf(pdf);
    ASSERT_TRUE(ExecutePrintDialog(nullptr));
    {
        // The inner block destroys the painter, which ends the job, before the size is read; the
        // PDF is only written out in full once painting ends.
        QPainter p(&PrinterCanvas());
        p.drawText(100, 100, QStringLiteral("x"));
    }
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(PrinterCanvas().logicalDpiY(), kPrinterCanvasResolution);
    EXPECT_TRUE(ExecutePrinterSetupDialog(nullptr));
    EXPECT_EQ(PrinterSeam::PrintDialogsRun(), 1);
    EXPECT_EQ(PrinterSeam::SetupDialogsRun(), 1);
    PrinterSeam::Reset();
}

TEST(PrinterSeam, CancelledDialogsPrintNothing)
{
    PrinterSeam::Reset();
    PrinterSeam::CancelPrintDialogs();
    EXPECT_FALSE(ExecutePrintDialog(nullptr));
    EXPECT_FALSE(ExecutePrinterSetupDialog(nullptr));
    // A cancelled dialog still counts as run, and the setup dialog has its own counter, so two
    // refusals leave 1 here.
    EXPECT_EQ(PrinterSeam::PrintDialogsRun(), 1);
    PrinterSeam::Reset();
    EXPECT_EQ(PrinterSeam::PrintDialogsRun(), 0);
}
