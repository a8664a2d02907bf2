/*
 * Declares the new-school screen as a widget that is also a SchoolReceiver, so a school picked
 * elsewhere arrives through receiveSchool. The public click handlers are wired to the buttons. The
 * private helpers split the work into building the two columns, moving between the idle and entry
 * states, checking and reading the entry, saving it and showing the result. Two fields sit beside
 * the widgets: the clsHuffman pointer, null until Form_Load creates it, and checkingName_, which
 * stops the name check from running inside itself.
 */
#pragma once

#include "administration/CompanyRecord.h"
#include "administration/SchoolReceiver.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace administration {

class clsHuffman;

// Sets up a new school: its number, its folder below the data path with a
// database from the template, its list row, its first rows in the main
// database, optionally the masters of another school, then its super user.
class frmCreateCompany : public QWidget, public SchoolReceiver {
    Q_OBJECT
public:
    explicit frmCreateCompany(QWidget* parent = nullptr);

    void receiveSchool(const PickedSchool& school) override;

    void cmdAdd_Click();
    void cmdClose_Click();
    void cmdSelectCompany_Click();

protected:
    // Watches txtCompanyName for losing focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* buildDetails();
    QWidget* buildRightColumn();
    void Form_Load();
    void EnableCompanyFrames();
    void DisableCompanyFrames();
    void setFramesEnabled(bool enabled);
    void ClearTextBoxes();
    void startEntry();
    NewSchool readEntry(qint64 companyId) const;
    // Returns no value when the entry may not be saved yet.
    std::optional<qint64> checkedEntry();
    void save();
    void showCreated(qint64 sessionId, const QString& sessionName);
    void txtCompanyName_LostFocus();
    void dtpStartDate_Change();
    void showIdle();

    QGroupBox* fraCreateCompany;
    QGroupBox* fraFinancialYear;
    QGroupBox* fraSession;
    QGroupBox* fraCopyMasters;
    QGroupBox* fraSelectCompany;
    QGroupBox* fra;
    QLineEdit* txtCompanyName;
    QLineEdit* txtDealsIn;
    QLineEdit* txtAddress;
    QLineEdit* txtAddress2;
    QLineEdit* txtCity;
    QLineEdit* txtPhone;
    QLineEdit* txtMobile;
    QLineEdit* txtEmail;
    QLineEdit* txtWebsite;
    QLineEdit* txtCSTNo;
    QLineEdit* txtITPAN;
    QLineEdit* txtTinNo;
    QLineEdit* txtSessionName;
    QLineEdit* txtCompany;
    QLineEdit* txtCompanyID;
    QLineEdit* txtPath;
    QDateEdit* dtpStartDate;
    QDateEdit* dtpEndDate;
    QCheckBox* chkCopyMasters;
    QPushButton* cmdSelectCompany;
    QPushButton* cmdAdd;
    QPushButton* cmdClose;
    clsHuffman* Huffman = nullptr;
    bool checkingName_ = false;
};

}
