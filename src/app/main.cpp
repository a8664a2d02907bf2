#include "app/AllScreens.h"
#include "core/Startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tomevale"));
    QApplication::setOrganizationName(QStringLiteral("Tomevale"));
    registerAllScreens();
    core::Main();
    return QApplication::exec();
}
