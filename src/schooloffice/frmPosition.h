/*
 * Declares the position master screen. It plugs into MasterScreen by overriding the
 * setEntryEnabled, clearForm and fillList hooks, which forward to its own methods.
 */
#pragma once

#include "schooloffice/MasterScreen.h"
#include "schooloffice/PositionRecords.h"

#include <array>

class QCheckBox;

namespace schooloffice {

// User positions, each with a rights profile for four areas of work.
class frmPosition : public MasterScreen {
    Q_OBJECT
public:
    explicit frmPosition(QWidget* parent = nullptr);

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void LV1_DblClick();

protected:
    void setEntryEnabled(bool on) override;
    void clearForm() override { ClearPositionForm(); }
    void fillList() override { FillPositionList(); }

private:
    QWidget* buildEntryFrames();
    void setUpKeys();
    void Form_Load();
    void savePosition();
    void txtPositionName_LostFocus();
    void LV1_KeyDown(int keyCode);
    void SearchBoxKeyDown(int keyCode);
    void FillPositionList();
    void ShowPositionRights(const Position& position);
    Rights matrix() const;
    void ClearPositionForm();

    QGroupBox* fraPositionInformation = nullptr;
    QGroupBox* fraRights = nullptr;
    QLineEdit* txtPositionName = nullptr;
    QLineEdit* txtPositionID = nullptr;
    // Holds the rights checkboxes indexed [area 0–3][action 0–4]. The pointers are null until
    // buildEntryFrames fills them.
    std::array<std::array<QCheckBox*, 5>, 4> rights_{};
};

}
