// The Qt peers of the data-aware controls (grid, navigator), registered on the Qt
// widgetset by the programs that show data: the Qt widgetset itself links no table store.
#pragma once

class TWidgetSet;

void RegisterQtDataPeers(TWidgetSet& widgetset);
