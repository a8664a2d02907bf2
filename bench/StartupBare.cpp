// The bare side of the start-up bench: a plain Qt program as a competent
// engineer writes it for the same start on the same data folder. It opens the
// main database and the company list with Qt SQL, reads the branding
// database's first row for the splash picture (else the picture file given),
// shows the splash and paints it at once; at the next turn of its event loop
// (the splash's fixed second is cut, as startup_ours cuts ours) it shows a
// maximised main window with an MDI area (the background picture given,
// centred) and a menu bar of seven menus,
// holding a login form of the same controls as ours, whose clock ticks every
// second and whose time-out bar steps every tenth of a second. It reports
// nothing itself: startup_bench watches its windows' flushes exactly as it
// watches ours.
// Run by startup_bench: startup_bare <data folder> <splash picture> <background picture>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

QSqlDatabase open(const QString& folder, const char* file) {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(file));
    c.setDatabaseName(folder + QLatin1Char('/') + QLatin1String(file));
    c.open();
    return c;
}

// The MDI area with a picture centred on its background.
class PictureArea : public QMdiArea {
public:
    explicit PictureArea(const QPixmap& picture) : picture_(picture) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QMdiArea::paintEvent(event);
        QPainter p(viewport());
        p.drawPixmap((viewport()->width() - picture_.width()) / 2, (viewport()->height() - picture_.height()) / 2, picture_);
    }

private:
    QPixmap picture_;
};

// The login form: the same controls as the program's, two timers running.
QWidget* loginForm() {
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("frmLogin"));
    form->setWindowTitle(QStringLiteral("Login"));
    auto* layout = new QVBoxLayout(form);
    auto* top = new QGroupBox;
    auto* topGrid = new QGridLayout(top);
    topGrid->addWidget(new QLabel(QStringLiteral("Login No.")), 0, 0);
    topGrid->addWidget(new QLineEdit, 0, 1);
    topGrid->addWidget(new QLabel(QStringLiteral("User Name")), 1, 0);
    topGrid->addWidget(new QLineEdit, 1, 1);
    topGrid->addWidget(new QLabel(QStringLiteral("Password")), 2, 0);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    topGrid->addWidget(password, 2, 1);
    topGrid->addWidget(new QComboBox, 3, 1);
    auto* date = new QLineEdit;
    auto* time = new QLineEdit;
    topGrid->addWidget(new QLabel(QStringLiteral("Date")), 0, 2);
    topGrid->addWidget(date, 0, 3);
    topGrid->addWidget(new QLabel(QStringLiteral("Time")), 1, 2);
    topGrid->addWidget(time, 1, 3);
    topGrid->addWidget(new QPushButton(QStringLiteral("OK")), 3, 2);
    topGrid->addWidget(new QPushButton(QStringLiteral("Cancel")), 3, 3);
    layout->addWidget(top);
    auto* bottom = new QGroupBox;
    auto* bar = new QProgressBar;
    bar->setRange(0, 600);
    (new QVBoxLayout(bottom))->addWidget(bar);
    layout->addWidget(bottom);
    auto* clock = new QTimer(form);
    QObject::connect(clock, &QTimer::timeout, form, [date, time] {
        const QDateTime now = QDateTime::currentDateTime();
        date->setText(now.toString(QStringLiteral("dd-MM-yyyy")));
        time->setText(now.toString(QStringLiteral("hh:mm:ss")));
    });
    clock->start(1000);
    auto* step = new QTimer(form);
    QObject::connect(step, &QTimer::timeout, bar, [bar] { bar->setValue(std::min(bar->maximum(), bar->value() + 1)); });
    step->start(100);
    return form;
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString pictureFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString backgroundFile = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    open(folder, "Vexmoor12.mdb");
    open(folder, "Companies12.mdb");

    QPixmap picture;
    {
        QSqlDatabase branding = open(folder, "Package.mdb");
        QSqlQuery q(branding);
        if (q.exec(QStringLiteral("SELECT SplashPicture FROM Develop LIMIT 1")) && q.next() && !q.isNull(0))
            picture.loadFromData(q.value(0).toByteArray());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("Package.mdb"));
    if (picture.isNull())
        picture.load(pictureFile);
    QSplashScreen splash(picture);
    splash.show();
    splash.repaint();

    std::unique_ptr<QMainWindow> main;
    QTimer::singleShot(0, [&] {
        main = std::make_unique<QMainWindow>();
        main->setObjectName(QStringLiteral("MdiMain"));
        main->setWindowTitle(QStringLiteral("startup_bare"));
        for (const char* title : {"File", "Masters", "Transactions", "Reports", "Utilities", "Window", "Help"}) {
            QMenu* menu = main->menuBar()->addMenu(QLatin1String(title));
            for (int i = 0; i < 10; ++i)
                menu->addAction(QStringLiteral("%1 item %2").arg(QLatin1String(title)).arg(i))->setEnabled(i == 0);
        }
        auto* area = new PictureArea(QPixmap(backgroundFile));
        main->setCentralWidget(area);
        area->addSubWindow(loginForm())->show();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            main->setGeometry(screen->availableGeometry());
        main->showMaximized();
        splash.finish(main.get());
    });
    return app.exec();
}
