// Graph window: one recording as a two-value time chart with its data-set list, point list,
// cursor lines A and B and statistics. UGraph.cpp builds the form, UGraphData.cpp holds the
// point list, the cursors and the statistics, UGraphPending.cpp the handlers of the view
// options, annotations and files that other areas bring.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Conversions.h"
#include "core/CursorDrag.h"

class PESGraph;
class TStringGrid;
class QLabel;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QPushButton;
class QToolBar;
class QToolButton;
class QTabBar;
class QPixmap;
class QCloseEvent;
class QShowEvent;
class QResizeEvent;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TfrmGraph : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGraph(QWidget* owner = nullptr);
    ~TfrmGraph() override;

    // ---- form events ----
    void FormCreate();
    void FormShow();
    void FormClose(TCloseAction& action);
    void FormCloseQuery(bool& canClose);

    // ---- point list, cursor lines and statistics (UGraphData.cpp) ----
    // between: see TStringGrid::SetRowCount; false when it stopped the work, and then nothing
    // of the window may be touched any more.
    bool FillDataList(const std::function<bool()>& between = {});
    // Widens the "No" column (and the list's panel) to the largest number it holds.
    void FitNumberColumn(int rows);
    // Shows a rate in the Sampling Rate field, widened when the text needs it.
    void ShowSamplingRate(const QString& text);
    // Text of one cell of the point list (row 1 is point 0).
    QString PointCellText(int col, int row) const;
    void ShowPointCursor(int point);
    void Grid3Click();
    void PESGraph1DataHotSpot(bool dblClick, int subsetIndex, int pointIndex);
    void PESGraph1VertLineAnnotHotSpot(bool dblClick, int nIndex);
    void PESGraph1MouseMove();
    void PESGraph1MouseUp();
    // between: see stats::ComputeSubsetStatistics; false when it stopped the work, and then
    // nothing of the window may be touched any more.
    bool UpdateStatistics(const std::function<bool()>& between = {});
    // Points of a slice of the statistics between two calls of between (tests make it small).
    static size_t StatisticsSlice;
    void UpdateCursorStatistics();
    int NearestPointIndex(int cursor);
    // The mouse position in data units; false when it lies outside the graph area.
    bool MousePositionInData(double& x, double& y, int dx = 0, int dy = 0);

    // ---- data-set list (Grid2Click with the data-set store) ----
    void Grid2Click();

    // ---- view options, annotations and cursor modes ----
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton9Click();
    void pnlGraphResize();
    void PESGraph1ZoomIn();
    void UndoZoomClick();
    void Button1Click();
    void PESGraph1CustomizeDlg();
    void Button2Click();
    void chkSplitClick();
    void BitBtn1Click();
    void chkTextListClick();
    void TabControl1Change();
    void PESGraph1Click();
    void PESGraph1GraphHotSpot(bool dblClick, int axisIndex, double xval, double yval);
    void PESGraph1GraphAnnotHotSpot(bool dblClick, int nIndex);

    // ---- the points of the recording ----
    // The points a text file stored in the chart: the chart may hold more (it is set up for
    // at least four, and for every line counted before a Cancel), which belong to no
    // recording. 0 in the "DataLogger" window until it shows a data set. -1: every point of
    // the chart is one of the recording.
    int32_t StoredPoints = -1;
    // The points that are listed, counted and that the cursors stand on.
    int DataPoints() const;

    // ---- cursor state of this window (one set per window, not shared) ----
    int32_t CursorAIndex = 0;
    int32_t CursorBIndex = 0;
    cursor::CursorDrag Drag;
    // The clock the drag reads; tests replace it.
    std::function<TDateTime()> Now;

    // ---- components of the form ----
    QWidget* pnlDataSets = nullptr;
    QLabel* StaticText1 = nullptr;
    TStringGrid* Grid2 = nullptr;
    QWidget* Splitter3 = nullptr;
    QWidget* pnlDataList = nullptr;
    QLabel* StaticText2 = nullptr;
    TStringGrid* Grid3 = nullptr;
    QWidget* Splitter4 = nullptr;
    QWidget* Panel11 = nullptr;
    QWidget* Splitter2 = nullptr;
    QWidget* pnlRight = nullptr;
    QWidget* pnlGraph = nullptr;
    QWidget* ToolBar1 = nullptr;   // the strip of tool buttons above the statistics
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* ToolButton9 = nullptr;
    QPushButton* UndoZoom = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* chkSplit = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QWidget* pnlGraphStatistic = nullptr;
    QLineEdit* txtStartTime = nullptr;
    QComboBox* txtSamplingRate = nullptr;
    QLineEdit* txtDataNo = nullptr;
    QCheckBox* chkTextList = nullptr;
    QWidget* Panel12 = nullptr;
    PESGraph* PESGraph1 = nullptr;
    QWidget* Splitter1 = nullptr;
    QWidget* pnlStatistic = nullptr;
    QTabBar* TabControl1 = nullptr;
    QLineEdit* txtT1Max = nullptr;
    QLineEdit* txtT1Min = nullptr;
    QLineEdit* txtT1Avg = nullptr;
    QLabel* lblCursorA = nullptr;
    QLineEdit* txtCursorA = nullptr;
    QLineEdit* txtCursorATime = nullptr;
    QLabel* lblCursorB = nullptr;
    QLineEdit* txtCursorB = nullptr;
    QLineEdit* txtCursorBTime = nullptr;
    QLineEdit* txtMaxAB = nullptr;
    QLineEdit* txtMaxABTime = nullptr;
    QLineEdit* txtMinAB = nullptr;
    QLineEdit* txtMinABTime = nullptr;
    QLineEdit* txtAvgAB = nullptr;
    std::vector<QPixmap> ImageList1;   // the toolbar's nine glyphs

    // The glyphs of ImageList1, drawn by the program (UGraphGlyphs.cpp).
    static std::vector<QPixmap> DrawToolbarGlyphs();

    // The designed size: cascading and new windows start from it, however small the window may
    // be made (its content scrolls then).
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_shown = false;   // shown once: FormShow has run
    int m_rateWidth = 0;    // the Sampling Rate field as designed, for "60:00"
    void BuildForm();
    QWidget* BuildStatisticStrip();
    QWidget* BuildStatisticTabs();
};

// ---- UGraph globals: one set for every graph window ----
extern int32_t CursorMode;         // -99 normal cursor, 0 text annotation, 2 cross annotation
extern int32_t AnnotationIndex;    // index last given to a graph annotation
extern const double RedrawPeriod;  // least time between two redraws of a dragged line (days)
extern TfrmGraph* frmGraph;        // the single-data-file window created last
void InitializeGraphGlobals();

// The graph window whose chart this is; nullptr for a chart in no graph window.
TfrmGraph* GraphFormOf(const PESGraph* chart);
// The points of the recording a chart shows: its window's DataPoints, or every point of a
// chart that is in no graph window.
int DataPointsOf(const PESGraph* chart);

// The graph window's font. The chart takes its axis texts from the window it sits in.
QFont GraphFormFont();

// Value texts of the statistics: one decimal, three for averages, in the user's locale.
QString ValueText(double v);
QString AverageText(double v);
// A reading as the list, the cursors and the statistics show it: "OL" when out of range.
QString ReadingText(float v);
