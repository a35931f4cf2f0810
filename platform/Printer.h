// The printer: the program's printer object, the standard print and printer set-up
// dialogs, and a seam that lets tests send every print job to a PDF file instead.
// Only this adapter (and the chart's own print dialog) includes the print-support headers.
#pragma once

#include <QString>

class QWidget;
class QPrinter;
class QPagedPaintDevice;

namespace platform {

// Resolution of the printer canvas, in pixels per inch: the text printout measures its
// font and lines in these pixels, as on a common laser printer.
constexpr int kPrinterCanvasResolution = 600;

// The program's printer. The set-up dialog changes it, so its choices hold for later
// printouts; the print dialog starts from it.
QPrinter& Printer();

// The program's printer as a canvas to paint a print job on (QPainter begin = BeginDoc,
// newPage = NewPage, end = EndDoc).
QPagedPaintDevice& PrinterCanvas();

// Takes the printer and paper chosen in the set-up dialog over to another print job's
// printer (the chart prints on a printer of its own, in landscape).
void ApplyPrinterSetup(QPrinter& printer);

// The standard print dialog (default options) on the program's printer, or on `printer`.
// True when the user chose to print.
bool ExecutePrintDialog(QWidget* parent);
bool ExecutePrintDialog(QWidget* parent, QPrinter& printer);

// The standard printer set-up dialog on the program's printer. True when accepted.
bool ExecutePrinterSetupDialog(QWidget* parent);

// Seam for tests: no dialog is shown while a choice is set.
struct PrinterSeam {
    // Every print dialog answers "Print" and the job goes to a PDF file at `path`.
    static void PrintToPdf(const QString& path);
    // Every print dialog answers "Cancel".
    static void CancelPrintDialogs();
    // The real dialogs again; the program's printer goes back to the system's default.
    static void Reset();
    // Dialogs run since the last Reset (seam answers included).
    static int PrintDialogsRun();
    static int SetupDialogsRun();
};

}  // namespace platform
