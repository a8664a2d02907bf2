#pragma once

#include "circulation/VoucherNavigation.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ui {
class KeyHelper;
}

namespace circulation {

class ClickLabel;
class MemberSearchPanel;
struct CopyInfo;
struct VoucherBoxes;
struct VoucherResult;

// What the issue and receipt screens share: the entry row, the member and book
// frames, the hidden keys, the buttons, and the handlers that act alike on both.
// Each screen builds itself with the pieces below and calls Form_Load last.
class VoucherScreen : public QWidget {
    Q_OBJECT
public:
    void Form_Load();
    void cmdAdd_Click();
    void LockEntry();
    void UnlockEntry();
    void lblLedger_Click();
    void cmdBookIssueRegister_Click();
    void cmdBookReceiptRegister_Click();
    void cmdFirst_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    // The member pick of the search panel (by the row's key).
    void memberPicked(const QString& key);

protected:
    // `kind` is the voucher type the screen writes and steps through.
    VoucherScreen(const QString& kind, QWidget* parent);

    // The Add, Save and Update steps of the cmdAdd button.
    virtual void startNewVoucher() = 0;
    virtual void saveVoucher() = 0;
    virtual void updateVoucher() = 0;
    // The screen's own form clearing and showing of ModifyVoucherRecordset.
    virtual void clearVoucherForm() = 0;
    virtual void showModifiedVoucher() = 0;
    // The screen's own part of Form_Load, before the member search hides.
    virtual void loadSearchPanels() {}
    // The look-ups Return makes on the screen: of the card the Card No. box
    // names, and of the copy the Accession No. box names, with the screen's
    // checks of it.
    virtual void lookUpCard() = 0;
    virtual void lookUpCopy() = 0;

    // fraForm with the date, Sr No., Card No. (with its search and ledger links)
    // and Accession No. boxes; the Accession No. caption (row 0, column 3) and
    // anything below row 1 are the screen's.
    QGridLayout* buildEntryGrid(const QString& dateCaption);
    // Frame2 and Frame3 under `row`, with their boxes.
    void buildMemberAndBookFrames(QWidget* row);
    // The hidden Frame1 holding the keys of the voucher, card, group and copy.
    QGroupBox* buildKeyFrame(QWidget* row);
    // The buttons both screens have, under `bar`; the screen lays them out.
    void buildSharedButtons(QWidget* bar);
    void connectSharedHandlers();
    // The key helper with the key filters both screens share.
    void setUpSharedKeys();
    static void chainTabOrder(const QList<QWidget*>& order);

    // Looks up the Card No. box and shows its card; false after saying it is not valid.
    bool showCardOfBox();
    // Looks up the Accession No. box (or a barcode) and shows the copy; none
    // after saying it is not valid.
    std::optional<CopyInfo> showCopyOfBox();
    // Looks up, as Return would, what was typed into the Card No. box (and
    // the Accession No. box) since its last look-up: leaving the box or saving
    // finds what was typed. False when a look-up said something; a save stops there.
    bool lookUpWhatWasTyped(bool card = true, bool copy = true);
    // The boxes hold what the program put there: nothing typed waits for a look-up.
    void forgetTyping();
    // Another card is shown on a new voucher: the copy in the box is looked up again with it.
    void copyToCheckAgain();
    // A scanner's burst is a card or a copy: it goes to the box that awaits
    // one, the entry begun as Add begins it when the screen is idle; where
    // none is awaited it is refused, naming the control it went into.
    // False when the scan stands as typed: in the box that takes it.
    bool takeScan(QWidget* control, const QString& scanned, const std::function<void()>& undo);
    QLineEdit* boxForScan(QWidget* control);
    // What the screen calls a new voucher of its kind in its notices ("issue").
    QString entryWord() const;
    // A voucher dated other than today, or a return dated before its issue
    // (`issuedOn`, when known), is named with both dates at the save and
    // stored only when the person says Yes; on No the date takes the keyboard.
    bool datesAgreed(const QDate& issuedOn = {});
    // F4 in the Card No. box: the member search, its first box focused.
    void openMemberSearch();
    // Asks before deleting the voucher on the screen with `remove`; true once deleted.
    bool deleteShownVoucher(void (*remove)(db::Database&, qint64));
    // Fills the boxes from ModifyVoucherRecordset (pairs of box and column) and
    // unlocks the entry; error 3021 when there is no such row.
    void showStoredVoucher(std::initializer_list<std::pair<const char*, const char*>> boxColumns);
    void navigate(VoucherMove move);
    // Proposes the next serial of the screen's kind in the Sr No. box.
    void proposeSrNo();
    // The boxes as they stand, with the serial proposed when the voucher was begun.
    VoucherBoxes voucherBoxes() const;
    // A new voucher is stored: the boxes show its key and the serial it took.
    void showSavedVoucher(const VoucherResult& saved);

    static qint64 num(const QLineEdit* box);

    const QString kind_;
    QString dateCaption_;
    QString proposedSrNo_;
    bool cardTyped_ = false, copyTyped_ = false;
    // The captions a refused scan names its control by, beyond the shared boxes.
    QHash<QWidget*, QString> scanCaptions_;
    // The frames the user types in while a voucher is open.
    QList<QGroupBox*> entryFrames_;

    ui::KeyHelper* keys_ = nullptr;
    QGroupBox *fraForm = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame1 = nullptr;
    QDateEdit* dtpDate = nullptr;
    QLineEdit *txtSrNo = nullptr, *txtCardNo = nullptr, *txtAccessionNo = nullptr;
    ClickLabel *lblLedger = nullptr, *Label15 = nullptr;
    QLineEdit *txtName = nullptr, *txtGroupName = nullptr, *txtRollNo = nullptr, *txtContact1 = nullptr,
              *txtContact2 = nullptr, *txtRemarks = nullptr;
    QLineEdit *txtTitle = nullptr, *txtAuthor = nullptr, *txtSubject = nullptr, *txtPublisher = nullptr,
              *txtEdition = nullptr, *txtYear = nullptr, *txtPages = nullptr, *txtVol = nullptr;
    QLineEdit *txtVoucherId = nullptr, *txtCardID = nullptr, *txtGroupID = nullptr, *txtBookID = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdDelete = nullptr, *cmdClose = nullptr;
    QPushButton *cmdFirst = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr, *cmdLast = nullptr;
    QPushButton *cmdBookIssueRegister = nullptr, *cmdBookReceiptRegister = nullptr;
    MemberSearchPanel* fraSearch = nullptr;
};

}
