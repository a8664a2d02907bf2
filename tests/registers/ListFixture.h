#pragma once

#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>

class QAbstractItemModel;
class QMdiArea;
class QTreeView;
class QWidget;

// A temporary library with the list screens registered inside a main window's
// MDI area; the entry screens and the report viewer are stand-ins that record
// what they were asked to show.
class ListScreenTest : public ProgramFolderTest {
protected:
    void SetUp() override;

    static constexpr qint64 Session = 1;

    // Rows written straight into the main database; `values` override the defaults.
    qint64 addVoucher(qint64 id, const QString& kind, const QDate& date, qint64 srNo, const QVariantMap& values = {});
    qint64 addBook(const QVariantMap& values = {});
    qint64 addCard(const QVariantMap& values = {});
    qint64 addGroup(const QString& name, int maxDays);

    // Opens a screen (as the menu would) and lets its activation run.
    QWidget* open(const QString& name);
    QWidget* openNew(const QString& name);
    void settle();

    QTreeView* list(QWidget* screen, const QString& name = QStringLiteral("LV1"));
    // The cell texts of one column, top to bottom.
    QStringList column(QWidget* screen, int column, const QString& name = QStringLiteral("LV1"));
    QStringList rowTexts(QWidget* screen, int row, const QString& name = QStringLiteral("LV1"));

    // The print table's rows (main database copy), as column -> value.
    QList<QVariantMap> printed(const QString& database = QStringLiteral("main"));

    QMdiArea* area = nullptr;
    // What the stand-ins were asked to open: "frmBookIssue:12", "frmBook:7", "frmCRViewer:12".
    QStringList opened;
};
