// The print command: which graph window it prints, the chooser's three answers, the chart
// and the point list printed to PDF files, and the printer set-up.
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "GraphFixture.h"
#include "UPrintOption.h"
#include "core/TextPageLayout.h"
#include "platform/Printer.h"
#include "platform/StringGrid.h"

namespace {

// Runs the print command from the button handler to the finished output. A test answers the
// chooser through Choose, tells PrinterSeam to write a PDF or to cancel the dialog, and then calls
// btnPrintClick. The PDF is read back with the external programs pdftotext, pdfinfo and pdftoppm,
// which must be installed. The chooser hook and the printer seam are shared by the whole process,
// so they are cleared around each test.
class PrintCommandTest : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test tries to print into
        // a missing folder.
        ASSERT_TRUE(out.isValid());
        platform::PrinterSeam::Reset();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed while the fixture still exists.
        TfrmPrintOption::AnswerForTests = nullptr;
        platform::PrinterSeam::Reset();
        GraphFixture::TearDown();
    }

    void Choose(int result)
    {
        TfrmPrintOption::AnswerForTests = [this, result](TfrmPrintOption& d) {
            EXPECT_EQ(frmPrintOption, &d);
            ++choosers;
            return result;
        };
    }

    static void Activate(QWidget* child)
    {
        // The subwindow is the child's parent, so the child must already have been added to the
        // MDI area. The events are then run to let the activation settle before printing.
        frmMain->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
        QApplication::processEvents();
    }

    // A recording of n points in the window's chart and point list.
    static void Fill(TfrmGraph* g, int n)
    {
        PESGraph* c = g->PESGraph1;
        c->SetPoints(n);
        for (int i = 0; i < n; ++i) {
            for (int s = 0; s < 2; ++s)
                c->SetXDataII(s, i, 46000.0 + i / 1440.0);
            c->SetYData(0, i, 40.0f + float(i % 20));
            c->SetYData(1, i, 20.0f + float(i % 7) / 2);
        }
        c->SetManualScaleControlX(chart::sgManualMinAndMax);
        c->SetManualMinX(46000.0);
        // The X range ends exactly on the last point: 12 points span 11 minutes. A single point
        // would give a range of no width.
        c->SetManualMaxX(46000.0 + (n - 1) / 1440.0);
        // The point list is filled from the chart, so this has to follow the data.
        g->FillDataList();
        c->Redraw();
    }

    static QString Run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        // A program that does not start, takes over 30 seconds or exits with an error gives an
        // empty string, which then shows up as a failed match in the caller.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir out;
    int choosers = 0;
};

TEST_F(PrintCommandTest, TheTargetIsTheActiveGraphWindowElseTheOneFurthestBack)
{
    TfrmGraph* second = AddGraphWindow();
    auto* other = new QWidget;   // a child that is not a graph window, like the compare window
    frmMain->MdiArea->addSubWindow(other)->show();
    Choose(TfrmPrintOption::mrCancel);

    // The order of the rows matters, as each activation restacks the windows. The last row finds
    // second at the back only because graph was activated after it.
    const struct {
        QWidget* active;
        TfrmGraph* target;
    } cases[] = {
        {second, second},
        {graph, graph},
        {other, second},   // stacking after the line above: other, graph, second (back)
    };
    for (const auto& c : cases) {
        // The command sets the print style even when the chooser is cancelled, so clearing it on
        // both charts lets it mark which window was picked.
        graph->PESGraph1->SetPrintStyleControl(0);
        second->PESGraph1->SetPrintStyleControl(0);
        Activate(c.active);
        frmMain->btnPrintClick();
        EXPECT_EQ(c.target->PESGraph1->PrintStyleControl(), chart::sgPrintDefaultMono);
        TfrmGraph* notTarget = c.target == graph ? second : graph;
        EXPECT_EQ(notTarget->PESGraph1->PrintStyleControl(), 0);
    }
    EXPECT_EQ(choosers, 3);
    EXPECT_EQ(platform::PrinterSeam::PrintDialogsRun(), 0);   // Cancel prints nothing
}

TEST_F(PrintCommandTest, WithoutAGraphWindowNothingHappens)
{
    frmMain->MdiArea->closeAllSubWindows();
    // Closed windows may be waiting for a deferred delete, which no event loop is running to
    // deliver, so it is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The answer is one that would print, so zero choosers and zero dialogs show that the command
    // stopped before asking.
    Choose(TfrmPrintOption::mrPrintText);
    frmMain->btnPrintClick();
    EXPECT_EQ(choosers, 0);
    EXPECT_EQ(platform::PrinterSeam::PrintDialogsRun(), 0);
}

TEST_F(PrintCommandTest, PrintTextPrintsThePointListLineByLine)
{
    Fill(graph, 12);
    const QString pdf = out.filePath(QStringLiteral("list.pdf"));
    platform::PrinterSeam::PrintToPdf(pdf);
    Choose(TfrmPrintOption::mrPrintText);
    frmMain->btnPrintClick();
    ASSERT_TRUE(QFileInfo::exists(pdf));

    QStringList printed;
    // With -layout the cells of a row stay on one line, and "-" sends the text to standard output.
    // Blank lines are dropped and runs of spaces collapsed, so column padding does not count.
    for (const QString& line : Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split('\n'))
        if (!line.trimmed().isEmpty())
            printed.append(line.simplified());
    const TStringGrid* grid = graph->Grid3;
    // The sizes must agree before the loop, because it indexes printed by grid row.
    ASSERT_EQ(printed.size(), grid->RowCount());
    for (int r = 0; r < grid->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->ColCount(); ++c)
            cells.append(grid->Cells(c, r));
        EXPECT_EQ(printed[r], printing::LineText(cells).simplified()) << r;
    }
}

TEST_F(PrintCommandTest, CancellingThePrintDialogPrintsNothingButTheStyleIsSet)
{
    const QString pdf = out.filePath(QStringLiteral("none.pdf"));
    platform::PrinterSeam::CancelPrintDialogs();
    Choose(TfrmPrintOption::mrPrintText);
    frmMain->btnPrintClick();
    // The dialog did run once, so it was the cancelled dialog, not the chooser, that stopped the
    // printout.
    EXPECT_EQ(platform::PrinterSeam::PrintDialogsRun(), 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(graph->PESGraph1->PrintStyleControl(), chart::sgPrintDefaultMono);
}

TEST_F(PrintCommandTest, PrintGraphPrintsTheChartThroughItsOwnDialog)
{
    Fill(graph, 200);
    const QString pdf = out.filePath(QStringLiteral("chart.pdf"));
    platform::PrinterSeam::PrintToPdf(pdf);
    Choose(TfrmPrintOption::mrPrintGraph);
    frmMain->btnPrintClick();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The word boundary keeps a count such as 12 from matching as 1.
    EXPECT_TRUE(Run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));

    // Rendered, the page carries the drawing: dark pixels in many rows, in black only
    // (the monochrome print style).
    const QString png = out.filePath(QStringLiteral("chart"));
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    int darkRows = 0;
    bool coloured = false;
    for (int y = 0; y < page.height(); ++y) {
        bool dark = false;
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            dark = dark || c.lightness() < 100;
            // Very dark pixels can have a high saturation from tiny channel differences, so a
            // pixel must also be bright enough to count as coloured.
            coloured = coloured || (c.saturation() > 120 && c.value() > 80);
        }
        darkRows += dark ? 1 : 0;
    }
    EXPECT_GT(darkRows, page.height() / 3);
    EXPECT_FALSE(coloured);
}

// The page is laid out at its own size; the chart on the screen keeps its layout: where a
// click lands, which cursor line the mouse takes and what a redraw shows.
TEST_F(PrintCommandTest, AfterPrintGraphTheScreenChartIsAsBefore)
{
    Fill(graph, 200);
    graph->ShowPointCursor(0);   // the cursor lines A and B at their start points
    PESGraph* c = graph->PESGraph1;
    QApplication::processEvents();
    const auto print = [&](int k) {
        platform::PrinterSeam::PrintToPdf(out.filePath(QStringLiteral("chart%1.pdf").arg(k)));
        Choose(TfrmPrintOption::mrPrintGraph);
        frmMain->btnPrintClick();
        QApplication::processEvents();
    };
    // One printout comes before the reference picture, so the print style it sets on the chart is
    // already in place when the two pictures are compared.
    print(0);
    c->Redraw();
    QApplication::processEvents();

    const QRect rect = c->GraphRect();
    const QPoint lineA(c->DataToPixel(0, c->VertLineAnnotation(1), 0).x(), rect.center().y());
    const QPoint mouse = rect.center() - QPoint(40, 30);
    double crossX = 0, crossY = 0;
    // A click puts the cross 15 pixels right of and below the mouse, so the expected data point is
    // worked out there, with the layout from before the next printout.
    c->PixelToData(0, mouse.x() + 15, mouse.y() + 15, crossX, crossY);
    const QImage shown = c->grab().toImage();

    print(1);
    // This is checked before the redraw, so printing itself must leave the screen layout in place.
    EXPECT_EQ(c->GraphRect(), rect);
    c->Redraw();
    QApplication::processEvents();
    EXPECT_TRUE(c->grab().toImage() == shown) << "the screen shows the chart as before the printout";

    graph->ToolButton5Click();
    // The handler is called without a real mouse event, so the position it works from is set by
    // hand.
    c->SetLastMousePosition(mouse);
    graph->PESGraph1Click();
    ASSERT_EQ(AnnotationIndex, 4);
    EXPECT_DOUBLE_EQ(c->GraphAnnotationX(4), crossX);
    EXPECT_DOUBLE_EQ(c->GraphAnnotationY(4), crossY);
    EXPECT_EQ(c->DataToPixel(0, crossX, crossY), mouse + QPoint(15, 15));
    graph->ToolButton4Click();

    print(2);
    // The mouse events go to the inner widget under that point, so chart coordinates are mapped
    // into it.
    QWidget* surface = c->childAt(rect.center());
    ASSERT_NE(surface, nullptr);
    QTest::mousePress(surface, Qt::LeftButton, {}, surface->mapFrom(c, lineA));
    // The press uses the pixel of line A found before this printout. Hit testing with the page's
    // layout would miss the line.
    EXPECT_EQ(graph->Drag.DraggingCursorA, 1);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, surface->mapFrom(c, lineA));
    EXPECT_EQ(graph->Drag.DraggingCursorA, 0);
}

TEST_F(PrintCommandTest, ThePaperChosenInPrinterSetupHoldsForLaterPrintouts)
{
    platform::PrinterSeam::CancelPrintDialogs();
    frmMain->PrinterSetup1Click();
    EXPECT_EQ(platform::PrinterSeam::SetupDialogsRun(), 1);
    // As if the user had picked A5 there.
    platform::PrinterCanvas().setPageSize(QPageSize(QPageSize::A5));

    const struct {
        int choice;
        const char* file;
        bool landscape;
    } cases[] = {
        {TfrmPrintOption::mrPrintText, "list.pdf", false},
        {TfrmPrintOption::mrPrintGraph, "chart.pdf", true},   // the chart turns the paper
    };
    for (const auto& c : cases) {
        const QString pdf = out.filePath(QString::fromLatin1(c.file));
        platform::PrinterSeam::PrintToPdf(pdf);
        Choose(c.choice);
        frmMain->btnPrintClick();
        const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A5\\)")).match(info);
        ASSERT_TRUE(m.hasMatch()) << c.file << ": " << info.toStdString();
        // A5 is about 420 by 595 points, so a first number larger than the second means the page
        // was turned.
        EXPECT_EQ(m.captured(1).toDouble() > m.captured(2).toDouble(), c.landscape) << c.file;
    }
}

}  // namespace
