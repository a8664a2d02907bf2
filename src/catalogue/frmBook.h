/*
 * Declares the book-entry screen: CatalogueForm's showRow, clearForm and fillList hooks forward to
 * ShowBook, ClearBookForm and FillBookList, and the three labels hold the status, the holder line
 * and the barcode picture.
 */
#pragma once

#include "catalogue/CatalogueForm.h"

class QLabel;

namespace catalogue {

// The catalogue of book copies: one row of Book per physical copy.
class frmBook : public CatalogueForm {
    Q_OBJECT
public:
    frmBook();

private:
    bool deleteRefused(qint64 key) override;
    void cmdClose_Click();
    void cmdPaste_Click();
    void addNew() override;
    void saveOrUpdate() override;
    void ShowBook(const Record& row);
    void ClearBookForm();
    void FillBookList();
    void ShowBarcodePicture();
    void ApplyIsbnCaption();
    void txtAccessionNo_KeyDown(int& keyCode, int shift);

    void applySettings() override;
    void showRow(const Record& row) override { ShowBook(row); }
    void clearForm() override { ClearBookForm(); }
    void fillList() override { FillBookList(); }
    void LV1_DblClick() override;
    QString searchColumn(const QString& item) const override;

    // The constructor creates these labels; until then they are null.
    QLabel* lblStatus = nullptr;
    QLabel* lblName = nullptr;
    QLabel* picBarcodeImage = nullptr;
};

}
