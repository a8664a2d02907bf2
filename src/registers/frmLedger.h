#pragma once

#include "circulation/CirculationSeams.h"
#include "registers/LedgerQuery.h"

#include <QWidget>
#include <optional>

namespace ui {
class QueryListModel;
}

class QAbstractButton;
class QDateEdit;
class QFrame;
class QLineEdit;
class QTreeView;

namespace ui {
class KeyHelper;
}

namespace registers {

// One member's issues over a date range with their returns and fines; prints
// report 26. The circulation screens open a window of their own on a card.
class frmLedger : public QWidget {
    Q_OBJECT
public:
    explicit frmLedger(QWidget* parent = nullptr);

    // The card's five member boxes filled, then OK.
    void showMemberLedger(const circulation::LedgerCard& card);
    void cmdOK_Click();
    void cmdPrint_Click();
    void cmdClose_Click();

protected:
    QSize sizeHint() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTitleBand();
    QWidget* buildMemberFrame();
    void buildSearchPanel();
    void fillSearchPanel();
    void setUpKeys();

    void Form_Load();
    void OpenLedgerQuery();
    void FillLedgerGrid();
    void lookUpCard();
    void showSearchPanel();
    void SearchMembers();
    void lvSearch_DblClick();
    void showCard(const LedgerCard& card, bool withNumber);
    void placeSearchPanel();

    QLineEdit* txtCardNo = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtGroupName = nullptr;
    QLineEdit* txtRollNo = nullptr;
    QLineEdit* txtCardID = nullptr;
    QDateEdit* dtpFromDate = nullptr;
    QDateEdit* dtpToDate = nullptr;
    QAbstractButton* cmdOK = nullptr;
    QAbstractButton* cmdPrint = nullptr;
    QAbstractButton* cmdClose = nullptr;
    QTreeView* LV1 = nullptr;
    QFrame* fraSearch = nullptr;
    QLineEdit* txtSrch[5] = {};
    QTreeView* lvSearch = nullptr;
    ui::QueryListModel* hits_ = nullptr;   // the member finder's rows

    ui::QueryListModel* model_ = nullptr;
    ui::KeyHelper* keys_ = nullptr;
    std::optional<ui::ListStatement> statement_;
    // The member line the listed rows belong to, fixed when OK listed them.
    QString memberLine_;
};

}
