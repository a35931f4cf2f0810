// Graph-window handlers whose areas are not built yet. Each area replaces its lines here when
// it brings the real handler (keep the blank lines between them: they keep merges apart).
#include "UGraph.h"

void TfrmGraph::FormShow() {}

void TfrmGraph::ToolButton1Click() {}

void TfrmGraph::ToolButton2Click() {}

void TfrmGraph::ToolButton4Click() {}

void TfrmGraph::ToolButton5Click() {}

void TfrmGraph::ToolButton9Click() {}

void TfrmGraph::PESGraph1ZoomIn() {}

void TfrmGraph::UndoZoomClick() {}

void TfrmGraph::Button1Click() {}

void TfrmGraph::PESGraph1CustomizeDlg() {}

void TfrmGraph::Button2Click() {}

void TfrmGraph::chkSplitClick() {}

void TfrmGraph::BitBtn1Click() {}

void TfrmGraph::chkTextListClick() {}

void TfrmGraph::TabControl1Change() {}

void TfrmGraph::PESGraph1Click() {}

void TfrmGraph::PESGraph1GraphHotSpot(bool, int, double, double) {}

void TfrmGraph::PESGraph1GraphAnnotHotSpot(bool, int) {}
