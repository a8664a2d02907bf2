/*
 * Drives one parameterized list-and-entry screen by its control names. SetUp prepares the program
 * folder and the screen's rows, and open() shows the screen and stores it in `screen`, which every
 * finder searches under, so open() must come first. The finders use mustFind, so a missing control
 * throws and fails the test.
 */
#include "support/EntryScreen.h"

#include "core/Databases.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"

#include <QApplication>
#include <QTest>

#include <stdexcept>

// The base fixture runs first so that the program folder exists before prepare registers screens
// and stores the rows an entry needs.
void EntryScreenTest::SetUp() {
    ProgramFolderTest::SetUp();
    GetParam().prepare();
}

QWidget* EntryScreenTest::open() {
    screen = ui::showScreen(QLatin1String(GetParam().name));
    // An unregistered name throws here, before any finder searches under a null screen.
    if (!screen)
        throw std::runtime_error(std::string("screen not registered: ") + GetParam().name);
    // Making the screen's window active and then processing events lets focus and key presses
    // reach its controls.
    QApplication::setActiveWindow(screen->window());
    QApplication::processEvents();
    return screen;
}

QLineEdit* EntryScreenTest::box(const QString& name) { return mustFind<QLineEdit>(screen, name); }
QPushButton* EntryScreenTest::button(const QString& name) { return mustFind<QPushButton>(screen, name); }
QTreeView* EntryScreenTest::list() { return mustFind<QTreeView>(screen, QStringLiteral("LV1")); }

void EntryScreenTest::click(const QString& name) {
    button(name)->click();
    QApplication::processEvents();
}

void EntryScreenTest::type(const QString& name, const QString& text) {
    // Focus goes to the box first, so the screen treats it as the current control while the keys
    // arrive.
    box(name)->setFocus();
    QTest::keyClicks(box(name), text);
}

void EntryScreenTest::press(QWidget* control, Qt::Key key) {
    control->setFocus();
    QTest::keyClick(control, key);
    QApplication::processEvents();
}

// Every cell is compared, row by row, so a match in any column counts, and the first matching row
// wins.
int EntryScreenTest::listed(const QString& text) {
    const QAbstractItemModel* model = list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == text)
                return row;
    return -1;
}

void EntryScreenTest::openListed(const QString& text) {
    const int row = listed(text);
    if (row < 0) {
        // ADD_FAILURE records the failure but lets the test go on, so its later expectations still
        // report what the screen shows.
        ADD_FAILURE() << "not listed: " << text.toStdString();
        return;
    }
    const QModelIndex index = list()->model()->index(row, 0);
    list()->setCurrentIndex(index);
    // The signal is emitted directly, so the screen's double-click handler runs without any mouse
    // positioning.
    emit list()->doubleClicked(index);
    QApplication::processEvents();
}

int EntryScreenTest::stored() {
    return core::mainDb().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(GetParam().table)).toInt();
}

bool EntryScreenTest::stillOpen() {
    // A closed screen goes away through deferred deletion; flushing those events first stops
    // openScreen from still finding it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ui::openScreen(QLatin1String(GetParam().name)) != nullptr;
}
