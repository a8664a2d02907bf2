#pragma once

#include "registers/RegisterQuery.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace ui {
class KeyHelper;
class QueryListModel;
}

namespace schooloffice {

// The items of both criteria and the Book column each searches (error 3061
// for any other item).
QStringList bookCheckingItems();
QString bookCheckingColumn(const QString& item);
// The session's copies whose two chosen columns start with the texts (a
// column without a value matches no text), by accession number as text, then title.
ui::ListStatement bookCheckingStatement(qint64 sessionId, const registers::PrefixFilter& first,
                                               const registers::PrefixFilter& second);

// "Book Checking Utility": the session's copies matching two criteria, the
// clicked copy's circulation state, and the list printed as report 29. A
// window of its own, opened through the screen registry only.
class frmBookChecking : public QWidget {
    Q_OBJECT
public:
    explicit frmBookChecking(QWidget* parent = nullptr);

    void cmdOK_Click();
    void OpenBooksQuery();
    void FillBooksGrid();
    void chkSelectAll_Click();
    void ShowBookStatusLine(qint64 bookId);
    void lblStatus_DblClick();
    void cmdPrint_Click();
    void cmdClose_Click();
    void cmdExport_Click();
    void cmdSticker_Click();
    void PrintBarcodeStickers();
    void ExportBooksToExcel();
    void cmdImport_Click();

    ui::QueryListModel* rows() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* buildSearch();
    QHBoxLayout* buildTools();
    QTreeView* buildList();
    QHBoxLayout* buildStatusLine();
    void buildImportPane();
    void connectHandlers();
    void Form_Load();
    void LV1_Click();

    QComboBox* cboSearch = nullptr;
    QLineEdit* txtSearch = nullptr;
    QComboBox* cboSearch1 = nullptr;
    QLineEdit* txtSearch1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdSticker = nullptr;
    QPushButton* cmdClose = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QLineEdit* txtBlank = nullptr;
    QTreeView* LV1 = nullptr;
    QLineEdit* txtNetFees = nullptr;
    QLabel* lblStatus = nullptr;

public:
    // The workbook import pane; Close hides it first once it exists.
    QWidget* fraImport = nullptr;

private:
    ui::QueryListModel* model_ = nullptr;
    ui::KeyHelper* keys_ = nullptr;
    std::optional<ui::ListStatement> statement_;
};

}
