#pragma once

#include "catalogue/CatalogueForm.h"

namespace catalogue {

// The register of periodicals: one row of Magazine per subscription or issue
// received. Its columns carry the book table's names under periodical captions.
class frmMagazine : public CatalogueForm {
    Q_OBJECT
public:
    frmMagazine();

private:
    void cmdClose_Click();
    void cmdPaste_Click();
    void addNew() override;
    void saveOrUpdate() override;
    void ShowMagazine(const Record& row);
    void ClearMagazineForm();
    void FillMagazineList();

    void showRow(const Record& row) override { ShowMagazine(row); }
    void clearForm() override { ClearMagazineForm(); }
    void fillList() override { FillMagazineList(); }
    void LV1_DblClick() override;
};

}
