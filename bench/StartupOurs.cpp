// Our side of the start-up bench: the whole program as build/Tomevale runs
// it, but with the splash's fixed second cut out. The start-up path runs as
// it does in the program (files, schema, splash shown and painted); then, at
// the first turn of the event loop, the splash makes its main window and
// shows it, as its second's half-way point and its tick would. The bench
// then compares the work of starting, not the wait that hides it.
// Run by startup_bench: startup_ours --data <data folder>
#include "app/ProgramMain.h"
#include "core/frmSplash.h"
#include "platform/system/ProgramFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

int main(int argc, char* argv[]) {
    // The files the build puts beside the program, one folder up.
    sys::setInstallFolderForTesting(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + QStringLiteral("/.."));
    return runProgram(argc, argv, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* splash = qobject_cast<core::frmSplash*>(w)) {
                splash->timer()->stop();
                QTimer::singleShot(0, splash, [splash] {
                    splash->prepareMainWindow();
                    splash->Timer1_Timer();
                });
            }
    });
}
