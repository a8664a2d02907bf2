/*
 * Gives report windows a Close button, also pressed by Esc, and one way to close them. closeViewer
 * closes the workspace frame when the viewer sits in one, so the frame goes together with the
 * viewer.
 */
#include "printing/ViewerClose.h"

#include "platform/ui/KeyHelper.h"
#include "platform/ui/NamedWidgets.h"

#include <QBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>

namespace printing {

QPushButton* addViewerClose(QWidget* viewer, QBoxLayout* layout) {
    QPushButton* close = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), viewer);
    layout->addWidget(close, 0, Qt::AlignRight);
    auto* keys = new ui::KeyHelper(viewer);
    keys->setCancelButton(close);
    return close;
}

void closeViewer(QWidget* viewer) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(viewer->parentWidget()))
        frame->close();
    else
        viewer->close();
}

}
