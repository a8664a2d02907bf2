#pragma once

#include "support/ProgramFolderFixture.h"

#include <QString>

class QWidget;

// A program folder with the school screens registered and schools on the list,
// each with a folder holding a copy of the freshly made database.
class SchoolScreenTest : public ProgramFolderTest {
protected:
    void SetUp() override;

    // Adds a school row and, when `withDatabase`, its folder and database.
    QString addSchool(qint64 id, const QString& name, bool withDatabase = true);
    // Shows the screen through the registry.
    QWidget* show(const QString& name);
    // Presses the screen's Select Company and picks the school in that row of the picker.
    void pickSchool(QWidget* screen, int row);
    QString boxText(QWidget* screen, const char* name);
    void click(QWidget* screen, const char* button);
    bool isOpen(const QString& name);
    qint64 count(const QString& sql);

    static QByteArray readFile(const QString& path);
    static void writeFile(const QString& path, const QByteArray& bytes);
};
