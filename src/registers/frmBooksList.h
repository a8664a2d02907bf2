#pragma once

#include "registers/BooksListQuery.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace ui {
class KeyHelper;
class QueryListModel;
}

namespace registers {

// The session's copies: two prefix filters, fourteen orders, count and total
// cost, the status line of the clicked copy, check marks for the stickers, the
// copy opened on double click, and the list printed.
class frmBooksList : public QWidget {
    Q_OBJECT
public:
    explicit frmBooksList(QWidget* parent = nullptr);

    void cmdOK_Click();
    void cmdPrint_Click();
    void cmdSticker_Click();
    void cmdClose_Click();
    void chkSelectAll_Click();
    void OpenBooksQuery();
    void FillBooksGrid();
    void ShowBookStatusLine(qint64 bookId);
    void LV1_DblClick();
    void lblStatus_DblClick();
    void cmdExport_Click();
    void ExportBooksToExcel();
    void cmdImport_Click();

    ui::QueryListModel* rows() const { return model_; }
    const QString& isbnCaption() const { return isbnCaption_; }

protected:
    QSize sizeHint() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBand();
    void buildSearchBand();
    void buildList();
    void buildBottomBand();
    void buildImportPane();
    void Form_Load();
    void LoadIsbnCaption();
    void LV1_Click();
    qint64 selectedBookId() const;

    QGroupBox* fraTop = nullptr;
    QGroupBox* fraSearchBand = nullptr;
    QGroupBox* fraBottom = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QComboBox* cboSort = nullptr;
    QLineEdit* txtBlank = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdImport = nullptr;
    QComboBox* cboSearch = nullptr;
    QLineEdit* txtSearch = nullptr;
    QComboBox* cboSearch1 = nullptr;
    QLineEdit* txtSearch1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSticker = nullptr;
    QPushButton* cmdClose = nullptr;
    QTreeView* LV1 = nullptr;
    QLabel* lblStatus = nullptr;
    QLineEdit* txtV1 = nullptr;
    QLineEdit* txtNetFees = nullptr;

    // The workbook import pane lies over the middle of the list; Close hides it first.
    QWidget* fraImport = nullptr;
    ui::QueryListModel* model_ = nullptr;
    ui::KeyHelper* keys_ = nullptr;
    QString isbnCaption_;
    std::optional<ui::ListStatement> statement_;
    // The session and filters of the list's copies, for their totals.
    qint64 totalsSession_ = 0;
    PrefixFilter totalsFirst_, totalsSecond_;
    QList<ui::ListOrder> order_;
};

}
