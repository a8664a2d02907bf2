#pragma once

#include "members/CardWorkbook.h"
#include "members/SheetLayouts.h"
#include "platform/workbook/WorkbookReader.h"

#include <QGroupBox>
#include <functional>
#include <optional>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace members {

// The import pane of the library card screen: pick a workbook, say how many
// rows it holds, confirm, and the cards are read in.
class CardImportPane : public QGroupBox {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> clearList;    // empties the card list while the import runs
        std::function<void()> refillList;   // fills it again afterwards
    };
    // Reads the rows of another workbook layout into its table and tells
    // what it stored; without one the pane reads cards. The pane hands it the
    // sheet whose header row is `layout`'s (see runImport); `words` say what
    // it does while it runs ("Importing the books").
    using RowImport = std::function<ImportOutcome(const wb::Sheet& sheet, double count, const std::function<void(int done)>& progress)>;
    void setRowImport(const SheetLayout& layout, RowImport import, const QString& words) {
        layout_ = &layout;
        importRows_ = std::move(import);
        importWords_ = words;
    }
    explicit CardImportPane(Hooks hooks, QWidget* parent = nullptr);

    void cmdBack_Click();
    void cmdSelectExcelFile_Click();
    void cmdImportData_Click();

private:
    // The path box names a workbook file that is there; otherwise says what is wrong.
    bool pathNamesAFile();
    bool confirm(double count);
    // Asks whether rows that add cards under Card Nos. the library already
    // holds add them all the same; No unless the person says Yes.
    static bool addHeldCardNos(const QStringList& rows);
    void runImport(const QString& path, double count);
    // Nothing when the workbook holds no sheet of this layout (said in a box).
    std::optional<ImportOutcome> importRows(const QString& path, double count);

    // The sheet of a workbook it reads: the active one, or the first whose
    // header row is this layout's when the active one's is not.
    wb::NamedSheet chooseSheet(const QString& path) const;

    Hooks hooks_;
    const SheetLayout* layout_;
    RowImport importRows_;
    int heldAdded_ = 0;     // rows of the last import added under a Card No. already held
    int heldRefused_ = 0;   // and those not stored for it
    QString importWords_ = QStringLiteral("Importing the cards");
    QPushButton* cmdBack;
    QLineEdit* txtChallanDBPath;
    QPushButton* cmdSelectExcelFile;
    QLineEdit* txtTotalRecords;
    QPushButton* cmdImportData;
    QProgressBar* ProgressBar1;
};

// Runs a workbook handler: an error shows the "Info No. : " box (number,
// line break, description; titled with the number; OK, no icon).
void workbookInfoTrap(const std::function<void()>& body);

// A screen's workbook export: asks where to save it (proposing `title` and
// today's date; ".xlsx" added when missing), has `write` fill it, opens it
// with the desktop's default application and says where it was saved and
// which cells it had to cut, all inside workbookInfoTrap.
void exportWorkbook(const std::function<ExportOutcome(const QString& path)>& write, const QString& title = {});

// The export of the card screen: asks where to save the workbook, writes every
// card into it and opens it with the desktop's default application.
void exportCardsToWorkbook();

}
