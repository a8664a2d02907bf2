#pragma once

#include "members/CardScreenHooks.h"

#include <QDate>
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
namespace ui {
class DateBox;
}
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;

namespace ui {
class KeyHelper;
class QueryListModel;
}

namespace members {

struct Card;
struct Group;

// Library cards: the entry side (one card with its group, validity and photo),
// the card list with its search and validity pane, and the group pick-list.
class frmLibraryCard : public QWidget {
    Q_OBJECT
public:
    explicit frmLibraryCard(QWidget* parent = nullptr);

    // Entry side.
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void imgPhoto_Click();
    void ShowCard(const Card& card);
    void ClearCardForm();
    void LockEntry();
    void UnlockEntry();
    void ShowPhoto(const QString& path);

    // List side.
    void FillCardList(const QDate& validFrom = {}, const QDate& validTo = {});
    void ShowRecordCounts();
    void cmdSearch_Click();
    void cmdValidity_Click();
    void lblClose_Click();
    void cmdSearch1_Click();
    void chkSelectAll_Click();
    void LV1_DblClick();

    // Group pick-list.
    void txtGroupName_Change();
    void lvwTemp_DblClick();

    // Seams of the SMS panel and the two print buttons.
    void LoadSmsTemplates();
    // The new-member message of the card the screen showed before it emptied;
    // the gateway's answer (or empty text) reaches `reply` when it comes.
    void SendNewMemberSms(const NewMember& member, const SmsReply& reply);
    void SendToPrinting();
    void SendToPrinting1();

    // Workbook export and the import pane.
    void cmdExport_Click();
    void cmdImport_Click();

    // The checked rows of the card list, in list order: the selection of the
    // print and SMS actions.
    struct CheckedRow {
        qint64 cardId = 0;
        QString contact1, contact2;
    };
    QList<CheckedRow> checkedRows() const;
    QList<qint64> checkedCardIds() const;

    QGroupBox* smsPanel() const { return fraSMS; }
    QPushButton* smsButton() const { return cmdSMS; }
    QTreeView* listView() const { return LV1; }
    QGroupBox* importPane() const { return fraImport; }

private:
    void buildForm();
    QWidget* buildEntryFrame();
    QWidget* buildButtons();
    QWidget* buildListFrame();
    QWidget* buildValidityPane();
    void buildHiddenFrame();
    void connectEntry();
    void connectList();
    void setUpEntryKeys();
    void setUpListKeys();

    void Form_Load();
    bool entryChecksPass();
    void saveNewCard();
    void updateShownCard();
    void backToIdle();
    Card WriteCardFields() const;
    void resetTextBoxColors();
    void txtSearch_GotFocus();
    void LV1_KeyDown(int& keyCode);
    void TypeAheadKeyDown(int& keyCode);
    // A name typed without a pick that is a group's own: that group is taken.
    bool takeGroupNamedInBox();
    void lvwTemp_KeyDown(int& keyCode);
    void ShowSuggestions(const QList<Group>& groups);

    ui::KeyHelper* keys_ = nullptr;

    QGroupBox* fraForm;
    QLineEdit* txtCardNo;
    QLineEdit* txtGroupName;
    QLineEdit* txtRollNo;
    QLineEdit* txtName;
    QLineEdit* txtFatherName;
    QLineEdit* txtAddress;
    QLineEdit* txtCity;
    QLineEdit* txtDistt;
    QLineEdit* txtContact1;
    QLineEdit* txtContact2;
    QLineEdit* txtRemarks;
    ui::DateBox* dtpDate;
    QLabel* imgPhoto;
    QTreeWidget* lvwTemp;

    QLineEdit* txtCardID;
    QLineEdit* txtGroupID;
    QLineEdit* txtPhoto;
    QLabel* imgHappy;

    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;
    QPushButton* cmdValidity;
    QPushButton* cmdIdentityCard;
    QPushButton* cmdPrintList;
    QPushButton* cmdExport;
    QPushButton* cmdImport;
    QPushButton* cmdSMS;

    QComboBox* cboSearch;
    QLineEdit* txtSearch;
    QComboBox* cboSearch1;
    QLineEdit* txtSearch1;
    QPushButton* cmdSearch;
    QTreeView* LV1;
    ui::QueryListModel* cards_;
    bool validityListed_ = false;   // the list shows the cards expiring in a range
    QString unreadValidity_;        // the shown card's Valid Upto as stored, when no date the box can show
    QLabel* lblV1;
    QLabel* lblV2;
    QCheckBox* chkSelectAll;

    QGroupBox* fraValidity;
    QLabel* lblClose;
    QDateEdit* dtpFromDate;
    QDateEdit* dtpToDate;
    QPushButton* cmdSearch1;

    QGroupBox* fraSMS;
    QGroupBox* fraImport;
};

}
