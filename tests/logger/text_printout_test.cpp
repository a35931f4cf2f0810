// The point list printed to a PDF file through the printer seam, read back with pdftotext.
#include <QFontInfo>
#include <QPageSize>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TextPrintout.h"
#include "core/TextPageLayout.h"
#include "platform/Printer.h"

namespace {

// Returns points + 1 rows: rows[0] is the header and rows[i] is point i. Minutes wrap at 60 and
// the other values repeat too, so only the number in the first cell keeps rows distinct. Point 61
// reads 61, 11:01:00, 41.5 and 21.0.
QList<QStringList> PointRows(int points)
{
    QList<QStringList> rows{{"No", "DATE", "TIME", "HUMIDITY", "Temp"}};
    for (int i = 1; i <= points; ++i)
        rows.append({QString::number(i), QStringLiteral("2026/12/17"), QStringLiteral("11:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                     QStringLiteral("%1.5").arg(40 + i % 30), QStringLiteral("2%1.0").arg(i % 10)});
    return rows;
}

// The non-empty lines of each page of a PDF, leading and trailing blanks dropped.
QList<QStringList> PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A pdftotext that is missing, hangs for 30 seconds or fails gives an empty list, so the
    // callers' page count assertions stop the test before any page is indexed.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page. Only that piece goes; a blank page further forward still counts, as an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QList<QStringList> out;
    for (const QString& page : pages) {
        QStringList lines;
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines.append(line.simplified());
        out.append(lines);
    }
    return out;
}

// A printed row as read back: pdftotext keeps the cells apart but not the exact count of
// blanks between them (the core tests check the six blanks).
QString Printed(const QStringList& cells)
{
    // Collapses blanks just as PdfPages does for the lines it reads, so both sides compare equal.
    return printing::LineText(cells).simplified();
}

class TextPrintoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("list.pdf"));
        // The seam is static and outlives a test, so it is reset here and again in TearDown. The
        // target file is set before the dialog runs, and the canvas is used only after that.
        platform::PrinterSeam::Reset();
        platform::PrinterSeam::PrintToPdf(pdf);
        ASSERT_TRUE(platform::ExecutePrintDialog(nullptr));
    }
    void TearDown() override { platform::PrinterSeam::Reset(); }

    QTemporaryDir dir;
    QString pdf;
};

TEST_F(TextPrintoutTest, PagesHoldWholeTensOfLinesAndTheHeaderOnlyOnce)
{
    // Measured with no rows just to learn L, from which the row count below is built; the real
    // print must then arrive at the same L.
    const TextPrintoutLayout measured = MeasureTextPrintout(platform::PrinterCanvas(), 0);
    ASSERT_GT(measured.pitch, 0);
    ASSERT_EQ(measured.linesPerPage % 10, 0);
    const int L = measured.linesPerPage;
    // With L = 40 this makes 84 points and a header, 85 rows, which fill pages of 40, 40 and 5
    // lines.
    const QList<QStringList> rows = PointRows(2 * L + 4);   // header + 2L + 4 rows: three pages

    const TextPrintoutLayout used = PrintTextRows(platform::PrinterCanvas(), rows);
    EXPECT_EQ(used.linesPerPage, L);
    EXPECT_EQ(used.pages, 3);

    const QList<QStringList> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].size(), L);
    EXPECT_EQ(pages[1].size(), L);
    EXPECT_EQ(pages[2].size(), 5);
    EXPECT_EQ(pages[0].first(), Printed(rows[0]));
    // The header takes one line of the first page, so that page ends with point L - 1.
    EXPECT_EQ(pages[0].last(), Printed(rows[L - 1]));
    EXPECT_EQ(pages[1].first(), Printed(rows[L]));   // row L starts the second page, no header
    EXPECT_EQ(pages[2].last(), Printed(rows.last()));
    EXPECT_FALSE(pages[1].contains(Printed(rows[0])));
    EXPECT_FALSE(pages[2].contains(Printed(rows[0])));
}

TEST_F(TextPrintoutTest, HeaderAloneIsOneLineOnOnePage)
{
    PrintTextRows(platform::PrinterCanvas(), PointRows(0));
    const QList<QStringList> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], QStringList{Printed({"No", "DATE", "TIME", "HUMIDITY", "Temp"})});
}

TEST_F(TextPrintoutTest, APageTooShortForTenLinesStillPrintsEveryRow)
{
    QPagedPaintDevice& canvas = platform::PrinterCanvas();
    // A label-sized page: only a few lines fit.
    canvas.setPageSize(QPageSize(QSizeF(200, 60), QPageSize::Point));
    canvas.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    const TextPrintoutLayout layout = PrintTextRows(platform::PrinterCanvas(), PointRows(11));
    // These bounds prove the page really is shorter than ten lines, where rounding down to whole
    // tens would leave none.
    ASSERT_GE(layout.linesPerPage, 1);
    ASSERT_LT(layout.linesPerPage, 10);
    const QList<QStringList> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), layout.pages);
    int lines = 0;
    for (const QStringList& page : pages)
        lines += int(page.size());
    EXPECT_EQ(lines, 12);
}

TEST_F(TextPrintoutTest, FontIsFixedPitchAndPitchIsOneAndAHalfLines)
{
    EXPECT_TRUE(QFontInfo(TextPrintoutFont()).fixedPitch());
    // Metrics are taken for the printer device, since its resolution differs from the screen's.
    // The cast drops the fraction: a height of 33 gives a pitch of 49.
    const QFontMetrics fm(TextPrintoutFont(), &platform::PrinterCanvas());
    EXPECT_EQ(MeasureTextPrintout(platform::PrinterCanvas(), 1).pitch, int(fm.height() * 1.5));
}

// Stands outside the fixture, whose SetUp would choose a writable file, and so resets the seam
// itself. The dialog still succeeds with the bad path; the error appears only when printing
// starts.
TEST(TextPrintoutFailure, AJobThatCannotStartIsAnError)
{
    platform::PrinterSeam::Reset();
    platform::PrinterSeam::PrintToPdf(QStringLiteral("/nonexistent-folder/x/list.pdf"));
    ASSERT_TRUE(platform::ExecutePrintDialog(nullptr));
    EXPECT_THROW(PrintTextRows(platform::PrinterCanvas(), PointRows(3)), std::runtime_error);
    platform::PrinterSeam::Reset();
}

}  // namespace
