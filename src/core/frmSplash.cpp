/*
 * Shows a frameless splash window centred on the primary screen and, one second later, opens the
 * maximised main window and closes itself. The picture comes from the branding row if one is
 * stored, else from a shipped picture file, else from a picture built into the program's
 * resources. prepareMainWindow lets a caller create the main window early, so the tick only has to
 * show it.
 */
#include "core/frmSplash.h"

#include "core/Pictures.h"
#include "core/Procedures.h"
#include "core/Startup.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// The resource initialiser has to be named outside any namespace.
static void loadSplashPictureResource() { Q_INIT_RESOURCE(core); }

namespace core {

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(615, 407);
    face_ = new QLabel(this);
    face_->setObjectName(QStringLiteral("picSplash"));
    face_->setScaledContents(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(face_);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1->start();

    // Moves the window so that its own centre lands on the centre of the screen's usable area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
}

QPixmap frmSplash::builtInPicture() {
    loadSplashPictureResource();
    return QPixmap(QStringLiteral(":/core/splash.png"));
}

void frmSplash::setPicture(const QPixmap& picture) {
    picture_ = picture;
    face_->setPixmap(picture);
}

void frmSplash::Form_Load() {
    try {
        LoadSplashPicture();
    } catch (const AppError& e) {
        // A loading error is reported, and the splash still falls through to the built-in picture.
        ShowErrorInfo(double(e.number()), e.description());
    }
    // Kept as a finished picture rather than drawn: its lettering would load
    // the fonts before the splash could show.
    if (picture_.isNull())
        setPicture(builtInPicture());
}

void frmSplash::LoadSplashPicture() {
    const QString fallback = sys::shippedFile(QStringLiteral("2.jpg"));
    std::optional<BrandingRow> branding;
    if (ReadBrandingRow(branding)) {
        // A stored branding row decides alone: when it has no picture, or one that will not load,
        // the shipped file is not tried, and Form_Load then uses the built-in picture.
        if (branding) {
            if (!branding->splashPicture().isNull()) {
                QPixmap picture;
                if (LoadPictureFromValue(picture, branding->splashPicture()))
                    setPicture(picture);
            }
            return;
        }
    }
    // Reached when ReadBrandingRow returns false or finds no row.
    if (sys::fileExists(fallback))
        setPicture(LoadPictureFile(fallback));
}

void frmSplash::prepareMainWindow() {
    if (!prepared_)
        prepared_ = createMainWindow();
}

void frmSplash::Timer1_Timer() {
    // Stopped first, so the timer fires only once.
    Timer1->stop();
    // prepared_ is a QPointer, so a prepared window that has since been deleted reads as null and
    // a fresh one is created.
    if (QWidget* main = prepared_ ? prepared_.data() : createMainWindow()) {
        main->setWindowTitle(sys::programBaseName());
        // Without a window manager a maximise request is ignored; fill the screen ourselves.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            main->setGeometry(screen->availableGeometry());
        main->showMaximized();
    }
    close();
}

}
