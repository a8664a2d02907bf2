/*
 * Declares the screen that keeps the school's sessions on top of MasterScreen: the base's
 * clearForm and fillList hooks are answered by this screen's own ClearSessionForm and
 * FillSessionList, and setEntryEnabled is replaced as well.
 */
#pragma once

#include "schooloffice/MasterScreen.h"

class QDateEdit;

namespace schooloffice {

// Only declared here: ShowSession takes it by reference and WriteSessionFields returns it by
// value, so the file defining those methods needs the full type.
struct Session;

// The school's sessions: one of them is marked active.
class frmSession : public MasterScreen {
    Q_OBJECT
public:
    explicit frmSession(QWidget* parent = nullptr);

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void LV1_DblClick();

protected:
    void setEntryEnabled(bool on) override;
    void clearForm() override { ClearSessionForm(); }
    void fillList() override { FillSessionList(); }

private:
    QWidget* buildEntryFrame();
    void setUpKeys();
    void Form_Load();
    void saveNewSession();
    void txtSessionName_LostFocus();
    void FillSessionList();
    void ShowSession(const Session& session);
    Session WriteSessionFields() const;
    void ClearSessionForm();
    void ResetTextBoxColors();
    bool checkFields();
    bool askActive() const;

    QGroupBox* fraSessionInformation = nullptr;
    QLineEdit* txtSessionName = nullptr;
    QDateEdit* dtpStartDate = nullptr;
    QDateEdit* dtpEndDate = nullptr;
    QLineEdit* txtActive = nullptr;
    QLineEdit* txtSessionID = nullptr;
};

}
