/*
 * Keeps one printer, made on demand, and the test answers in a single static state that the
 * functions here share. A dialog call is counted first, then answered from the seam's choice if
 * one is set, and shown only otherwise.
 */
#include "platform/Printer.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace platform {

namespace {

enum class SeamChoice { None, Pdf, Cancel };

struct PrinterState {
    std::unique_ptr<QPrinter> printer;
    SeamChoice choice = SeamChoice::None;
    QString pdfPath;
    int printDialogs = 0;
    int setupDialogs = 0;
};

PrinterState& state()
{
    static PrinterState s;
    return s;
}

}  // namespace

QPrinter& Printer()
{
    PrinterState& s = state();
    // Made on first use and again after Reset, which destroys it: a reference kept from before a
    // Reset must not be used.
    if (!s.printer) {
        s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        s.printer->setResolution(kPrinterCanvasResolution);
    }
    return *s.printer;
}

QPagedPaintDevice& PrinterCanvas()
{
    return Printer();
}

void ApplyPrinterSetup(QPrinter& printer)
{
    QPrinter& setup = Printer();
    // Setting a valid name also switches a QPrinter to native output, so a set-up that prints to
    // PDF passes on only its paper size.
    if (setup.outputFormat() == QPrinter::NativeFormat && !setup.printerName().isEmpty())
        printer.setPrinterName(setup.printerName());
    printer.setPageSize(setup.pageLayout().pageSize());
}

bool ExecutePrintDialog(QWidget* parent)
{
    return ExecutePrintDialog(parent, Printer());
}

bool ExecutePrintDialog(QWidget* parent, QPrinter& printer)
{
    PrinterState& s = state();
    ++s.printDialogs;
    switch (s.choice) {
    case SeamChoice::Pdf:
        // With the format set explicitly, the path needs no .pdf ending. Both settings stay on the
        // printer after the job.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(s.pdfPath);
        return true;
    case SeamChoice::Cancel:
        return false;
    case SeamChoice::None:
        break;
    }
    QPrintDialog dlg(&printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

bool ExecutePrinterSetupDialog(QWidget* parent)
{
    PrinterState& s = state();
    ++s.setupDialogs;
    // Pdf counts as accepted here but leaves the printer untouched; Cancel gives false.
    if (s.choice != SeamChoice::None)
        return s.choice == SeamChoice::Pdf;
    QPageSetupDialog dlg(&Printer(), parent);
    return dlg.exec() == QDialog::Accepted;
}

void PrinterSeam::PrintToPdf(const QString& path)
{
    state().choice = SeamChoice::Pdf;
    state().pdfPath = path;
}

void PrinterSeam::CancelPrintDialogs()
{
    state().choice = SeamChoice::Cancel;
}

void PrinterSeam::Reset()
{
    PrinterState& s = state();
    s.choice = SeamChoice::None;
    s.pdfPath.clear();
    s.printDialogs = 0;
    s.setupDialogs = 0;
    // Drops the PDF format and file name along with any set-up choices.
    s.printer.reset();
}

int PrinterSeam::PrintDialogsRun()
{
    return state().printDialogs;
}

int PrinterSeam::SetupDialogsRun()
{
    return state().setupDialogs;
}

}  // namespace platform
