// A main window with its "DataLogger" graph window, shown offscreen so the chart has its
// graph rectangle, and the graph globals at their start values.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "MainFixture.h"
#include "UGraph.h"
#include "core/ChartState.h"
#include "platform/Chart.h"

class GraphFixture : public MainFixture {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        InitializeGraphGlobals();
        CursorMode = -99;
        AnnotationIndex = 3;
        MakeMain();
        window->resize(1200, 900);
        window->show();   // the start-up ends by opening the "DataLogger" window
        ASSERT_TRUE(WaitUntil([] { return LoggerGraph != nullptr; }));
        graph = LoggerGraph;
        // The cases store their recordings in this chart themselves, as a shown data set does.
        graph->StoredPoints = -1;
        QApplication::processEvents();
    }

    // A further graph window, as a single data file opens one.
    TfrmGraph* AddGraphWindow()
    {
        auto* g = new TfrmGraph(nullptr);
        QMdiSubWindow* sub = frmMain->MdiArea->addSubWindow(g);
        g->setWindowTitle(QStringLiteral("file.txt"));
        frmMain->SetupChart(g->PESGraph1, 2, 100.0f, -20.0f, 46000.5, 46000.0, 10);
        sub->resize(900, 600);
        sub->show();
        QApplication::processEvents();
        return g;
    }

    // The manual Y range of one axis; leaves that axis working.
    static void SetRange(PESGraph* g, int axis, double min, double max)
    {
        g->SetWorkingAxis(axis);
        g->SetManualScaleControlY(chart::sgManualMinAndMax);
        g->SetManualMinY(min);
        g->SetManualMaxY(max);
    }
    struct Range {
        int control;
        double min, max;
        bool operator==(const Range&) const = default;
    };
    static Range RangeOf(PESGraph* g, int axis)
    {
        const int keep = g->WorkingAxis();
        g->SetWorkingAxis(axis);
        const Range r{g->ManualScaleControlY(), g->ManualMinY(), g->ManualMaxY()};
        g->SetWorkingAxis(keep);
        return r;
    }

    TfrmGraph* graph = nullptr;
};
