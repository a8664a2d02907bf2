#pragma once

class QBoxLayout;
class QPushButton;
class QWidget;

namespace printing {

// The "&Close" button (cmdClose) at the foot of a report's window, pressed
// by Esc as well: a window shown maximised in the workspace has no title bar
// of its own to be closed by. The caller connects it to its own close.
QPushButton* addViewerClose(QWidget* viewer, QBoxLayout* layout);

// Closes a report's window, with its child window in the workspace.
void closeViewer(QWidget* viewer);

}
