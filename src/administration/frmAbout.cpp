/*
 * Builds the about box at a fixed size given in twips. It paints a picture from the resources over
 * a coloured background and closes through the close button, the key helper's cancel button, or a
 * double-click. Once it is first shown, it centres itself in the main window's MDI area or on its
 * screen.
 */
#include "administration/frmAbout.h"

#include "core/ScreenFrame.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/NamedWidgets.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

// The resource initialiser has to be named outside any namespace.
static void loadAboutPictures() { Q_INIT_RESOURCE(administration); }

namespace administration {

frmAbout::frmAbout(QWidget* parent) : QWidget(parent) {
    // Centred in the space the window opens in: the main window's client area, or the screen.
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 0, 0, [this] {
        // Inside an MDI subwindow it is the subwindow that must move. The subwindow's parent is
        // the area's viewport, so the area is found as that viewport's parent.
        QWidget* window = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        QRect space;
        if (auto* area = window != this ? qobject_cast<QMdiArea*>(window->parentWidget()->parentWidget()) : nullptr)
            space = area->viewport()->rect();
        else if (QScreen* screen = this->screen())
            space = screen->availableGeometry();
        // With neither an MDI area nor a screen, the rectangle stays invalid and the window is
        // left where it opened.
        if (space.isValid())
            window->move(space.x() + (space.width() - window->width()) / 2,
                         space.y() + (space.height() - window->height()) / 2);
    });
    // The resources must be registered before the pixmap and icon paths below can load.
    loadAboutPictures();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QString());
    setFixedSize(ui::twipsToPixels(7020), ui::twipsToPixels(4425));
    // If the picture cannot be loaded, the pixmap stays null and only the palette colour set in
    // Form_Load shows.
    background_ = QPixmap(QStringLiteral(":/administration/about-background.png"));
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("Close"), this);
    cmdClose->setIcon(QIcon(QStringLiteral(":/administration/about-close.png")));
    cmdClose->adjustSize();
    // adjustSize comes first so the button's real size is known; this puts it 12 pixels in from
    // the bottom-right corner.
    cmdClose->move(width() - cmdClose->width() - 12, height() - cmdClose->height() - 12);
    auto* keys = new ui::KeyHelper(this);
    keys->setCancelButton(cmdClose);
    connect(cmdClose, &QPushButton::clicked, this, &frmAbout::cmdClose_Click);
    Form_Load();
}

void frmAbout::Form_Load() {
    ui::errorTrap([this] {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(90, 120, 175));
        setPalette(p);
    });
}

void frmAbout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawPixmap(rect(), background_);
}

void frmAbout::mouseDoubleClickEvent(QMouseEvent*) { cmdClose_Click(); }

// Any error while unloading is passed to errorTrap rather than escaping the click handler.
void frmAbout::cmdClose_Click() { ui::errorTrap([this] { core::unloadScreen(this); }); }

}
