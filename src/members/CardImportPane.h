#pragma once

#include <QGroupBox>
#include <functional>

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
    explicit CardImportPane(Hooks hooks, QWidget* parent = nullptr);

    void cmdBack_Click();
    void cmdSelectExcelFile_Click();
    void cmdImportData_Click();

private:
    bool confirm(double count);
    void runImport(const QString& path, double count);

    Hooks hooks_;
    QPushButton* cmdBack;
    QLineEdit* txtChallanDBPath;
    QPushButton* cmdSelectExcelFile;
    QLineEdit* txtTotalRecords;
    QPushButton* cmdImportData;
    QProgressBar* ProgressBar1;
};

// The export of the card screen: asks where to save the workbook, writes every
// card into it and opens it with the desktop's default application.
void exportCardsToWorkbook();

}
