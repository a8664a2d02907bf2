/*
 * Helpers for the school screen tests. SetUp registers the administration screens and opens the
 * company list, which addSchool and count write to and read from. Screens are shown and looked up
 * through the screen registry, and their widgets are found by object name.
 */
#include "SchoolScreenFixture.h"

#include "administration/AdministrationScreens.h"
#include "core/Databases.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

void SchoolScreenTest::SetUp() {
    ProgramFolderTest::SetUp();
    administration::registerScreens();
    core::OpenCompanyList();
}

QString SchoolScreenTest::addSchool(qint64 id, const QString& name, bool withDatabase) {
    // Each school lives in schools/Data <id> and holds a byte copy of the generated database when
    // withDatabase is set. The list row, with a fixed start date, is added either way.
    const QString folder = file(QStringLiteral("schools/Data %1").arg(id));
    if (withDatabase) {
        QDir().mkpath(folder);
        QFile::copy(file("Vexmoor12.mdb"), folder + "/Vexmoor12.mdb");
    }
    core::companyListDb().execute(
        "INSERT INTO Company (CompanyID, CompanyName, Path, StartDate) VALUES (?, ?, ?, '2019-04-05')", {id, name, folder});
    return folder;
}

QWidget* SchoolScreenTest::show(const QString& name) { return ui::showScreen(name); }

void SchoolScreenTest::pickSchool(QWidget* screen, int row) {
    // The row is picked by making it current and pressing Return in the picker's list; pending
    // events then run so the hand-over can finish.
    click(screen, "cmdSelectCompany");
    QWidget* picker = ui::openScreen("frmSelectCompany");
    ASSERT_NE(picker, nullptr);
    auto* list = mustFind<QTreeWidget>(picker, "LV1");
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(row));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
}

QString SchoolScreenTest::boxText(QWidget* screen, const char* name) { return mustFind<QLineEdit>(screen, name)->text(); }

void SchoolScreenTest::click(QWidget* screen, const char* button) { mustFind<QPushButton>(screen, button)->click(); }

bool SchoolScreenTest::isOpen(const QString& name) {
    // Pending events run first, so a screen closed by the last step is no longer counted as open.
    QApplication::processEvents();
    return ui::openScreen(name) != nullptr;
}

qint64 SchoolScreenTest::count(const QString& sql) { return core::companyListDb().scalar(sql).toLongLong(); }

QByteArray SchoolScreenTest::readFile(const QString& path) {
    QFile f(path);
    // An unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SchoolScreenTest::writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // If the file cannot be opened, nothing is written and no error is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}
