// The graph window's form: panels, grids, toolbar, statistics strips and the chart, laid out
// as designed (sizes at 96 dpi, scaled with the screen's text size).
#include "UGraph.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "FlowLayout.h"
#include "UMain.h"
#include "core/Statistics.h"
#include "platform/Chart.h"
#include "platform/StringGrid.h"

int32_t CursorMode = -99;
int32_t AnnotationIndex = 3;
size_t TfrmGraph::StatisticsSlice = stats::kStatisticsSlice;
const double RedrawPeriod = cursor::kRedrawPeriod;
TfrmGraph* frmGraph = nullptr;

void InitializeGraphGlobals() {}

// The form's font "MS Sans Serif" is not on this system; Artwork.cpp names its stand-ins.
QFont GraphFormFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    return f;
}

namespace {

// A panel of a designed height that gives way, down to what its content needs, when the window
// is too short for it (a tiled window), instead of being laid over its neighbours.
class TShrinkPanel : public QWidget {
public:
    TShrinkPanel(int designedHeight, QWidget* parent) : QWidget(parent), m_height(designedHeight)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    void SetDesignedHeight(int h)
    {
        m_height = h;
        updateGeometry();
    }
    int DesignedHeight() const { return m_height; }
    QSize sizeHint() const override { return QSize(QWidget::sizeHint().width(), m_height); }
    QSize minimumSizeHint() const override
    {
        const QSize m = QWidget::minimumSizeHint();
        return QSize(m.width(), std::min(std::max(m.height(), 0), m_height));
    }

private:
    int m_height;
};

// A bar that resizes the control beside it when dragged, like the class library's splitter:
// `target` is the control above (or left of) the bar, or below it when `after` is set.
class TSplitter : public QFrame {
public:
    TSplitter(Qt::Orientation o, int thickness, QWidget* parent) : QFrame(parent), m_o(o)
    {
        setFrameShape(QFrame::NoFrame);
        if (o == Qt::Vertical) {
            setFixedHeight(thickness);
            setCursor(Qt::SizeVerCursor);
        } else {
            setFixedWidth(thickness);
            setCursor(Qt::SizeHorCursor);
        }
    }
    QWidget* target = nullptr;
    bool after = false;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        m_start = e->globalPosition().toPoint();
        m_size = target ? (m_o == Qt::Vertical ? target->height() : target->width()) : 0;
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!target || !(e->buttons() & Qt::LeftButton))
            return;
        const QPoint d = e->globalPosition().toPoint() - m_start;
        int size = m_size + (after ? -1 : 1) * (m_o == Qt::Vertical ? d.y() : d.x());
        size = std::max(20, size);
        if (auto* panel = dynamic_cast<TShrinkPanel*>(target))
            panel->SetDesignedHeight(size);
        else if (m_o == Qt::Vertical)
            target->setFixedHeight(size);
        else
            target->setFixedWidth(size);
    }

private:
    Qt::Orientation m_o;
    QPoint m_start;
    int m_size = 0;
};


// The form scales with the text: its sizes were laid out for a font whose average character
// is 6 pixels wide; a wider font here widens the panels, edits and columns alike.
int S(int designPixels)
{
    static const double scale = std::max(1.0, QFontMetrics(GraphFormFont()).averageCharWidth() / 6.0);
    return int(designPixels * scale + 0.5);
}

// A column as wide as designed, or as wide as its title and the longest text it shows.
int FittedWidth(const TStringGrid& grid, int designWidth, const QString& sample, const QString& title)
{
    const int cell = QFontMetrics(grid.font()).horizontalAdvance(sample) + 10;
    const int head = grid.horizontalHeader()->fontMetrics().horizontalAdvance(title) + 12;
    return std::max({designWidth, cell, head});
}

// The widest moment the fields show: two-digit month, day and hour in every locale.
TDateTime WideMoment() { return conv::EncodeDateTime(2028, 12, 28, 20, 58, 58); }

// An edit as wide as designed, or as wide as the longest text it shows in this font and
// locale. Its width follows the text, not the form's scale: scaled design widths would push
// the cursor fields of one row past the panel's edge.
QLineEdit* StatEdit(QWidget* parent, int width, const QString& sample, const QString& text = {},
                    const QColor& color = Qt::black)
{
    auto* e = new QLineEdit(text, parent);
    e->setReadOnly(true);   // the edits sit on disabled panels: shown, never typed into
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(std::max(width, e->fontMetrics().horizontalAdvance(sample) + 12));
    QPalette p = e->palette();
    p.setColor(QPalette::Text, color);
    e->setPalette(p);
    return e;
}

QLabel* ColoredLabel(const QString& text, QWidget* parent, const QColor& color = Qt::black)
{
    auto* l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// Widgets kept side by side as one unit: a caption with its field(s), which wrap together.
QWidget* Group(QWidget* parent, std::initializer_list<QWidget*> parts, int spacing = 4)
{
    auto* g = new QWidget(parent);
    auto* h = new QHBoxLayout(g);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(spacing);
    for (QWidget* w : parts) {
        w->setParent(g);
        h->addWidget(w);
    }
    g->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return g;
}

QWidget* Divider(int width, QWidget* parent)
{
    auto* w = new QFrame(parent);
    w->setFixedWidth(width);
    return w;
}

}  // namespace

TfrmGraph::TfrmGraph(QWidget* owner) : QWidget(owner), Now(&conv::Now)
{
    ImageList1 = DrawToolbarGlyphs();
    BuildForm();
    FormCreate();
}

TfrmGraph::~TfrmGraph()
{
    // No global may keep pointing at a window that is gone.
    if (LoggerGraph == this)
        LoggerGraph = nullptr;
    if (frmGraph == this)
        frmGraph = nullptr;
}

void TfrmGraph::BuildForm()
{
    setWindowTitle(QStringLiteral("Graph"));
    setFont(GraphFormFont());
    setWindowIcon(QIcon(ImageList1[4]));
    resize(S(1011), S(615));

    // A window shorter or narrower than its panels need (several tiled windows, a small screen)
    // scrolls its content instead of laying the panels over each other.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("FormScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setMinimumSize(1, 1);   // a tile may be as small as the user makes it
    outer->addWidget(scroller);
    auto* content = new QWidget(scroller);
    content->setObjectName(QStringLiteral("FormContent"));
    auto* root = new QHBoxLayout(content);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Left: the data sets and the point list.
    pnlDataSets = new QWidget(this);
    pnlDataSets->setObjectName(QStringLiteral("pnlDataSets"));
    pnlDataSets->setFixedWidth(S(356));
    auto* left = new QVBoxLayout(pnlDataSets);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    QFont headFont(QStringLiteral("MS Sans Serif"));
    headFont.setPixelSize(15);
    StaticText1 = new QLabel(QStringLiteral("Data Sets"), pnlDataSets);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticText1->setFont(headFont);
    StaticText1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    left->addWidget(StaticText1);
    auto* grid2Panel = new TShrinkPanel(S(235), pnlDataSets);
    auto* grid2Layout = new QVBoxLayout(grid2Panel);
    grid2Layout->setContentsMargins(0, 0, 0, 0);
    Grid2 = new TStringGrid(grid2Panel);
    Grid2->setObjectName(QStringLiteral("Grid2"));
    Grid2->SetColCount(7);
    Grid2->SetRowCount(2);
    // However short the window, the list keeps its header and one row.
    Grid2->setMinimumHeight(S(44));
    grid2Layout->addWidget(Grid2);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    Grid2->setFont(arial);
    Grid2->setCursor(Qt::PointingHandCursor);
    Grid2->OnClick = [this] { Grid2Click(); };
    Grid2->installEventFilter(this);   // its panel shows and hides with it
    left->addWidget(grid2Panel);
    auto* split3 = new TSplitter(Qt::Vertical, 4, pnlDataSets);
    split3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    split3->target = grid2Panel;
    Splitter3 = split3;
    left->addWidget(Splitter3);

    pnlDataList = new QWidget(pnlDataSets);
    pnlDataList->setObjectName(QStringLiteral("pnlDataList"));
    auto* list = new QVBoxLayout(pnlDataList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    StaticText2 = new QLabel(QStringLiteral("Data List"), pnlDataList);
    StaticText2->setAlignment(Qt::AlignCenter);
    StaticText2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticText2->setFont(headFont);
    list->addWidget(StaticText2);
    Grid3 = new TStringGrid(pnlDataList);
    Grid3->setObjectName(QStringLiteral("Grid3"));
    Grid3->SetColCount(4);
    Grid3->SetRowCount(50);
    Grid3->SetDefaultColWidth(S(48));
    Grid3->SetDefaultRowHeight(S(16));
    Grid3->OnClick = [this] { Grid3Click(); };
    // In a short window the set list gives way before the point list drops below a few rows.
    Grid3->setMinimumHeight(S(100));
    list->addWidget(Grid3, 1);
    auto* split4 = new TSplitter(Qt::Vertical, 3, pnlDataList);
    Splitter4 = split4;
    list->addWidget(Splitter4);
    Panel11 = new TShrinkPanel(S(149), pnlDataList);
    split4->target = Panel11;
    split4->after = true;
    list->addWidget(Panel11);
    left->addWidget(pnlDataList, 1);
    // With the point list hidden the freed space stays empty below the set list.
    left->addStretch(0);
    pnlDataList->hide();
    pnlDataSets->hide();
    root->addWidget(pnlDataSets);

    auto* split2 = new TSplitter(Qt::Horizontal, 1, this);
    split2->target = pnlDataSets;
    Splitter2 = split2;
    root->addWidget(Splitter2);

    // Right: the chart with its toolbar and the statistics.
    pnlRight = new QWidget(this);
    auto* right = new QVBoxLayout(pnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    pnlGraph = new QWidget(pnlRight);
    pnlGraph->setObjectName(QStringLiteral("pnlGraph"));
    pnlGraph->installEventFilter(this);
    auto* graph = new QVBoxLayout(pnlGraph);
    graph->setContentsMargins(0, 0, 0, 0);
    graph->setSpacing(0);

    // One row of 29 pixels as designed; a window too narrow for it (tiled, a small screen) wraps
    // the rest onto a second row rather than hiding Range, Split and Auto Scale.
    auto* bar = new QFrame(pnlGraph);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFrameStyle(QFrame::Box | QFrame::Plain);
    bar->setLineWidth(1);
    bar->setForegroundRole(QPalette::Mid);
    auto* barFlow = new FlowLayout(bar, 0, 2);
    barFlow->SetHeightForWidth(false);
    barFlow->SetMinimumHeight(S(29));
    barFlow->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = bar;
    auto add = [barFlow](QWidget* w) { barFlow->addWidget(w); };
    auto toolButton = [this, add](const QString& hint, int glyph, bool down) {
        auto* b = new QToolButton(ToolBar1);
        b->setCheckable(true);
        b->setChecked(down);
        b->setToolTip(hint);
        b->setIcon(QIcon(ImageList1[size_t(glyph)]));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        add(b);
        return b;
    };
    ToolButton1 = toolButton(QStringLiteral("Toggle Statistic 1"), 0, true);
    ToolButton2 = toolButton(QStringLiteral("Toggle Statistic 2"), 1, true);
    add(Divider(S(14), ToolBar1));
    ToolButton4 = toolButton(QStringLiteral("Normal Cursor"), 2, true);
    ToolButton5 = toolButton(QStringLiteral("Draw A Cross On Graph"), 3, false);
    ToolButton9 = toolButton(QStringLiteral("Text"), 6, false);
    auto* cursorGroup = new QButtonGroup(this);
    cursorGroup->setExclusive(true);
    for (QToolButton* b : {ToolButton4, ToolButton5, ToolButton9})
        cursorGroup->addButton(b);
    add(Divider(S(15), ToolBar1));
    // Buttons as wide as designed, or as their caption needs in this font.
    auto pushButton = [this, add](const QString& caption, int w) {
        auto* b = new QPushButton(caption, ToolBar1);
        b->setFixedSize(std::max(w, b->fontMetrics().horizontalAdvance(caption) + 16), S(22));
        add(b);
        return b;
    };
    UndoZoom = pushButton(QStringLiteral("Undo Zoom"), 93);
    UndoZoom->setEnabled(false);
    add(Divider(S(8), ToolBar1));
    Button1 = pushButton(QStringLiteral("Graph Option"), 101);
    Button1->setToolTip(QStringLiteral("Graph Customization"));
    add(Divider(S(8), ToolBar1));
    Button2 = pushButton(QStringLiteral("Range"), 75);
    chkSplit = new QCheckBox(QStringLiteral("Split"), ToolBar1);
    chkSplit->setFixedSize(std::max(66, chkSplit->sizeHint().width()), S(22));
    chkSplit->setChecked(true);
    add(chkSplit);
    BitBtn1 = pushButton(QStringLiteral("Auto Scale"), 75);
    graph->addWidget(ToolBar1);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
    connect(ToolButton9, &QToolButton::clicked, this, [this] { ToolButton9Click(); });
    connect(UndoZoom, &QPushButton::clicked, this, [this] { UndoZoomClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(chkSplit, &QCheckBox::clicked, this, [this] { chkSplitClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    pnlGraphStatistic = BuildStatisticStrip();
    graph->addWidget(pnlGraphStatistic);

    PESGraph1 = new PESGraph(pnlGraph);
    PESGraph1->setObjectName(QStringLiteral("PESGraph1"));
    PESGraph1->SetAllowCustomization(true);
    PESGraph1->SetAllowExporting(true);
    PESGraph1->SetAllowMaximization(true);
    PESGraph1->SetAllowPopup(true);
    PESGraph1->SetAllowZooming(0);
    PESGraph1->SetAllowGraphAnnotHotSpots(false);
    PESGraph1->SetAllowDataHotSpots(false);
    PESGraph1->SetShowVertLineAnnotations(false);
    PESGraph1->OnClick = [this] { PESGraph1Click(); };
    PESGraph1->OnGraphHotSpot = [this](bool dbl, int axis, double x, double y) { PESGraph1GraphHotSpot(dbl, axis, x, y); };
    PESGraph1->OnGraphAnnotHotSpot = [this](bool dbl, int i) { PESGraph1GraphAnnotHotSpot(dbl, i); };
    PESGraph1->OnMouseMove = [this](Qt::KeyboardModifiers, int, int) { PESGraph1MouseMove(); };
    PESGraph1->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { PESGraph1MouseUp(); };
    PESGraph1->OnDataHotSpot = [this](bool dbl, int s, int p) { PESGraph1DataHotSpot(dbl, s, p); };
    PESGraph1->OnVertLineAnnotHotSpot = [this](bool dbl, int i) { PESGraph1VertLineAnnotHotSpot(dbl, i); };
    PESGraph1->OnZoomIn = [this] { PESGraph1ZoomIn(); };
    PESGraph1->OnCustomizeDlg = [this] { PESGraph1CustomizeDlg(); };
    PESGraph1->installEventFilter(this);
    // The chart takes what the strips leave; in a short window it gives way first, but stops
    // where its time texts and legend would leave too flat a graph, and the statistics scroll.
    PESGraph1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    PESGraph1->setMinimumHeight(S(170));
    graph->addWidget(PESGraph1, 1);

    auto* split1 = new TSplitter(Qt::Vertical, 2, pnlGraph);
    split1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Splitter1 = split1;
    graph->addWidget(Splitter1);

    Panel12 = new QWidget(pnlGraph);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    Panel12->setFixedSize(S(167), S(21));
    Panel12->raise();

    right->addWidget(pnlGraph, 1);
    pnlStatistic = BuildStatisticTabs();
    split1->target = pnlStatistic;
    split1->after = true;
    right->addWidget(pnlStatistic);
    root->addWidget(pnlRight, 1);
    scroller->setWidget(content);
}

QWidget* TfrmGraph::BuildStatisticStrip()
{
    auto* strip = new QWidget(pnlGraph);
    strip->setObjectName(QStringLiteral("pnlGraphStatistic"));
    // Designed as one row of 39 pixels; a narrow window wraps the groups onto more rows.
    auto* flow = new FlowLayout(strip, 14, 4);
    flow->SetHeightForWidth(false);
    flow->SetMinimumHeight(S(39));
    flow->setContentsMargins(6, 6, 6, 4);
    const QString wideTime = conv::DateTimeToStr(WideMoment());
    txtStartTime = StatEdit(strip, 155, wideTime);
    flow->addWidget(Group(strip, {new QLabel(QStringLiteral("Start Time"), strip), txtStartTime}));
    txtSamplingRate = new QComboBox(strip);
    txtSamplingRate->setEditable(true);
    txtSamplingRate->addItems({QStringLiteral("00:01"), QStringLiteral("00:02"), QStringLiteral("00:05"),
                               QStringLiteral("00:10"), QStringLiteral("00:15"), QStringLiteral("00:30"),
                               QStringLiteral("01:00"), QStringLiteral("02:00"), QStringLiteral("05:00"),
                               QStringLiteral("10:00"), QStringLiteral("15:00"), QStringLiteral("30:00"),
                               QStringLiteral("60:00")});
    txtSamplingRate->setEditText(QStringLiteral("00:02"));
    txtSamplingRate->lineEdit()->setReadOnly(true);
    // Its panel is disabled: shown as it is, never opened or typed into.
    txtSamplingRate->setAttribute(Qt::WA_TransparentForMouseEvents);
    txtSamplingRate->setFocusPolicy(Qt::NoFocus);
    // Room for the text beside the arrow.
    const int arrow = txtSamplingRate->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 14;
    m_rateWidth = std::max(S(56) + 14, txtSamplingRate->fontMetrics().horizontalAdvance(QStringLiteral("60:00")) + arrow);
    txtSamplingRate->setFixedWidth(m_rateWidth);
    txtSamplingRate->setToolTip(QStringLiteral("Click Start Recording Real Time Data button to change sampling rate !"));
    flow->addWidget(Group(strip, {new QLabel(QStringLiteral("Sampling Rate"), strip), txtSamplingRate,
                                  new QLabel(QStringLiteral("mm:ss"), strip)}));
    txtDataNo = StatEdit(strip, 58, QStringLiteral("99999999"), QStringLiteral("0"));
    flow->addWidget(Group(strip, {new QLabel(QStringLiteral("Data No."), strip), txtDataNo}));
    chkTextList = new QCheckBox(QStringLiteral("Text List"), strip);
    chkTextList->setChecked(true);
    connect(chkTextList, &QCheckBox::clicked, this, [this] { chkTextListClick(); });
    flow->addWidget(chkTextList);
    return strip;
}

QWidget* TfrmGraph::BuildStatisticTabs()
{
    auto* panel = new TShrinkPanel(S(179), pnlRight);
    panel->setObjectName(QStringLiteral("pnlStatistic"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);
    TabControl1 = new QTabBar(panel);
    TabControl1->addTab(QStringLiteral("Humidity"));
    TabControl1->addTab(QStringLiteral("Temperature"));
    TabControl1->setCurrentIndex(0);
    TabControl1->setExpanding(false);
    connect(TabControl1, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });
    v->addWidget(TabControl1);

    // The page scrolls when a short window cannot hold its rows; in a narrow one the groups
    // of a row wrap, so no field ever lies on another.
    auto* scroller = new QScrollArea(panel);
    scroller->setObjectName(QStringLiteral("StatisticScroller"));
    scroller->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* page = new QWidget(scroller);
    page->setObjectName(QStringLiteral("StatisticPage"));
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(8, 4, 8, 4);
    rows->setSpacing(2);
    const QColor blue(0, 0, 255), green(0, 128, 0);
    const QString wideTime = conv::DateTimeToStr(WideMoment());
    const QString wideValue = ValueText(-9999.9);
    const QString wideAt = wideValue + QStringLiteral("@") + wideTime;
    auto label = [page](const QString& text, const QColor& color = Qt::black) { return ColoredLabel(text, page, color); };
    auto at = [page] { return new QLabel(QStringLiteral("@"), page); };
    auto flowRow = [&](std::initializer_list<QWidget*> groups) {
        auto* flow = new FlowLayout(nullptr, 16, 2);
        for (QWidget* g : groups)
            flow->addWidget(g);
        rows->addLayout(flow);
    };

    txtT1Max = StatEdit(page, 192, wideAt);
    txtT1Min = StatEdit(page, 194, wideAt);
    txtT1Avg = StatEdit(page, 88, AverageText(-2999.999), QStringLiteral("***.* "));
    flowRow({Group(page, {label(QStringLiteral("T1 MAX ")), txtT1Max}), Group(page, {label(QStringLiteral("MIN")), txtT1Min}),
             Group(page, {label(QStringLiteral("AVG")), txtT1Avg})});

    // The captions of the rows between A and B share one width, so their fields line up.
    lblCursorA = label(QStringLiteral("Cursor A"), blue);
    QLabel* lblMax = label(QStringLiteral("Max.Between A and B"));
    QLabel* lblMin = label(QStringLiteral("Min.Between A and B"));
    QLabel* lblAvg = label(QStringLiteral("Avg Between A and B"));
    int captionWidth = 0;
    for (QLabel* l : {lblMax, lblMin, lblAvg})
        captionWidth = std::max(captionWidth, l->sizeHint().width());
    for (QLabel* l : {lblMax, lblMin, lblAvg})
        l->setFixedWidth(captionWidth);

    txtCursorA = StatEdit(page, 48, wideValue, {}, blue);
    txtCursorATime = StatEdit(page, 185, wideTime, {}, blue);
    lblCursorB = label(QStringLiteral("Cursor B"), green);
    txtCursorB = StatEdit(page, 44, wideValue, {}, green);
    txtCursorBTime = StatEdit(page, 184, wideTime, {}, green);
    flowRow({Group(page, {lblCursorA, txtCursorA, at(), txtCursorATime}),
             Group(page, {lblCursorB, txtCursorB, at(), txtCursorBTime})});

    txtMaxAB = StatEdit(page, 48, wideValue);
    txtMaxABTime = StatEdit(page, 185, wideTime);
    txtMinAB = StatEdit(page, 48, wideValue);
    txtMinABTime = StatEdit(page, 185, wideTime);
    txtAvgAB = StatEdit(page, 48, wideValue);
    flowRow({Group(page, {lblMax, txtMaxAB, at(), txtMaxABTime})});
    flowRow({Group(page, {lblMin, txtMinAB, at(), txtMinABTime})});
    flowRow({Group(page, {lblAvg, txtAvgAB})});
    rows->addStretch(1);
    scroller->setWidget(page);
    v->addWidget(scroller, 1);
    return panel;
}

QSize TfrmGraph::sizeHint() const { return QSize(S(1011), S(615)); }

void TfrmGraph::FormCreate()
{
    const QStringList sets = {QStringLiteral("Set"), QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("Rate"),
                              QStringLiteral("Num."), QStringLiteral("Type"), QStringLiteral("Unit")};
    const int setWidths[] = {25, 60, 60, 65, 40, 40, 40};
    // Columns at least as wide as designed, and wide enough for what they show in this locale.
    const TDateTime wide = WideMoment();
    const QString setSamples[] = {QStringLiteral("15"), conv::DateToStr(wide), conv::TimeToStr(wide),
                                  QStringLiteral("60:00"), QStringLiteral("99999"), QStringLiteral("RH/T"),
                                  QStringLiteral("\u00b0F")};
    for (int c = 0; c < 7; ++c) {
        Grid2->SetCells(c, 0, sets[c]);
        Grid2->SetColWidths(c, FittedWidth(*Grid2, S(setWidths[c]), setSamples[c], sets[c]));
    }
    int setsWidth = 0;
    for (int c = 0; c < 7; ++c)
        setsWidth += Grid2->ColWidths(c);
    Grid3->SetCells(0, 0, QStringLiteral("No"));
    Grid3->SetCells(1, 0, QStringLiteral("DATE"));
    Grid3->SetCells(2, 0, QStringLiteral("TIME"));
    Grid3->SetColCount(5);
    Grid3->SetCells(3, 0, QStringLiteral("HUMIDITY"));
    Grid3->SetCells(4, 0, QStringLiteral("Temp"));
    const int pointWidths[] = {35, 60, 70, 60, 60};
    const QString pointSamples[] = {QStringLiteral("99999"), conv::DateToStr(wide), conv::TimeToStr(wide),
                                    QStringLiteral("HUMIDITY"), QStringLiteral("-999.9")};
    int listWidth = 0;
    for (int c = 0; c < 5; ++c) {
        Grid3->SetColWidths(c, FittedWidth(*Grid3, S(pointWidths[c]), pointSamples[c], Grid3->Cells(c, 0)));
        listWidth += Grid3->ColWidths(c);
    }
    // The left panel shows the whole point list and the whole set list, each beside its scroll bar.
    pnlDataSets->setFixedWidth(std::max({pnlDataSets->maximumWidth(), listWidth + 24, setsWidth + 24}));
    for (int c = 0; c < Grid2->ColCount(); ++c)
        Grid2->SetCells(c, 1, QString());
}

void TfrmGraph::FitNumberColumn(int rows)
{
    const QString widest(QString::number(std::max(rows, 0)).size(), QLatin1Char('9'));
    const int designed = FittedWidth(*Grid3, S(35), QStringLiteral("99999"), Grid3->Cells(0, 0));
    const int need = std::max(designed, FittedWidth(*Grid3, S(35), widest, Grid3->Cells(0, 0)));
    const int grow = need - Grid3->ColWidths(0);
    if (grow == 0)
        return;
    Grid3->SetColWidths(0, need);
    pnlDataSets->setFixedWidth(pnlDataSets->width() + grow);
}

void TfrmGraph::ShowSamplingRate(const QString& text)
{
    const int arrow = txtSamplingRate->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 14;
    txtSamplingRate->setFixedWidth(std::max(m_rateWidth, txtSamplingRate->fontMetrics().horizontalAdvance(text) + arrow));
    txtSamplingRate->setEditText(text);
}

void TfrmGraph::FormClose(TCloseAction& action)
{
    action = caFree;
    // Only the "DataLogger" window holds the download; a file's window closing must not
    // drop the question that guards it.
    if (windowTitle() == QStringLiteral("DataLogger")) {
        DataUnsaved = 0;
        LoggerGraph = nullptr;
    }
}

void TfrmGraph::closeEvent(QCloseEvent* e)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    TCloseAction action = caHide;
    FormClose(action);
    if (action == caFree) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->setAttribute(Qt::WA_DeleteOnClose);
        else
            setAttribute(Qt::WA_DeleteOnClose);
    }
    e->accept();
}

void TfrmGraph::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The main area hides a minimised window's contents and shows them again on restore:
    // only the window's first showing is the showing of a window.
    if (!e->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TfrmGraph::eventFilter(QObject* watched, QEvent* event)
{
    // A window without a set list (a single data file) leaves no empty room where it was.
    if (watched == Grid2 && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        Grid2->parentWidget()->setVisible(event->type() == QEvent::ShowToParent);
    // The chart's corner moves when the panel resizes or a strip above the chart hides.
    if ((watched == pnlGraph && event->type() == QEvent::Resize) ||
        (watched == PESGraph1 && (event->type() == QEvent::Move || event->type() == QEvent::Resize)))
        pnlGraphResize();
    return QWidget::eventFilter(watched, event);
}

void TfrmGraph::pnlGraphResize()
{
    Panel12->move(PESGraph1->pos());
    Panel12->raise();
}

QString ValueText(double v) { return conv::FloatToStrF(v, TFloatFormat::ffFixed, 7, 1); }
QString AverageText(double v) { return conv::FloatToStrF(v, TFloatFormat::ffFixed, 7, 3); }
QString ReadingText(float v) { return stats::IsOverLimit(v) ? QStringLiteral("OL") : ValueText(v); }

#include "moc_UGraph.cpp"
