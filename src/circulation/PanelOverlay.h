#pragma once

class QWidget;

namespace circulation {

// Lays a search panel over an area of its screen instead of beside it: the child
// window keeps its size, so a panel in the layout would crush the frames around it.
// The panel covers `area` whenever it shows and follows it when the screen lays
// itself out again. Both must share the same parent.
void overlayPanel(QWidget* panel, QWidget* area);

}
