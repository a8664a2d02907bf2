/*
 * Session master screen. A session has a name, start and end dates, and a Y/N active flag. It
 * follows the same browse, add and edit flow as the other master screens: double-click a row to
 * load it, click Add twice to create, and Update or Delete by the ID box. When the active flag is
 * Y, the user is asked to confirm, and the answer goes to addSession or updateSession as a
 * separate flag. Add and Update stop early unless ui::typedDatesStand(this) holds.
 */
#include "schooloffice/frmSession.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/NamedWidgets.h"
#include "schooloffice/FormHelpers.h"
#include "schooloffice/SessionRecords.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace schooloffice {
namespace {

// Builds a ui::DateBox showing day-month-year, with a calendar popup.
QDateEdit* datePicker(const QString& name, QDate shown, QWidget* parent) {
    auto* picker = new ui::DateBox(shown, parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    picker->setCalendarPopup(true);
    picker->setToolTip(QStringLiteral("Click to Choose Date"));
    return picker;
}

}

frmSession::frmSession(QWidget* parent) : MasterScreen(QStringLiteral("frmSession"), ui::ErrorBox::Standard, parent) {
    setWindowTitle(QStringLiteral("Session"));
    // The five list headers match the five fields FillSessionList puts in each row.
    buildScreen({QStringLiteral("CREATE A NEW SESSION"), buildEntryFrame(), QStringLiteral("Session Name"),
                 {QStringLiteral("SessionID"), QStringLiteral("Session"), QStringLiteral("From"), QStringLiteral("To"),
                  QStringLiteral("Active")},
                 QStringLiteral("txtSessionID"), QStringLiteral("SessionID ")});
    txtSessionID = idBox;
    setUpKeys();
    connect(cmdAdd, &QPushButton::clicked, this, &frmSession::cmdAdd_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmSession::cmdUpdate_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSession::cmdDelete_Click);
    connect(LV1, &QTreeWidget::itemDoubleClicked, this, [this] { LV1_DblClick(); });
    trap([&] { Form_Load(); });
}

QWidget* frmSession::buildEntryFrame() {
    fraSessionInformation = new QGroupBox(QStringLiteral("Session Info"), this);
    fraSessionInformation->setObjectName(QStringLiteral("fraSessionInformation"));
    auto* form = new QFormLayout(fraSessionInformation);
    txtSessionName = ui::namedBox(QStringLiteral("txtSessionName"), fraSessionInformation);
    // These dates show until a session is loaded. ClearSessionForm does not reset the pickers, so
    // they keep the last session's dates.
    dtpStartDate = datePicker(QStringLiteral("dtpStartDate"), QDate(2010, 4, 1), fraSessionInformation);
    dtpEndDate = datePicker(QStringLiteral("dtpEndDate"), QDate(2011, 3, 31), fraSessionInformation);
    txtActive = ui::namedBox(QStringLiteral("txtActive"), fraSessionInformation);
    form->addRow(QStringLiteral("Session Name"), txtSessionName);
    form->addRow(QStringLiteral("Session Starts From"), dtpStartDate);
    form->addRow(QStringLiteral("To"), dtpEndDate);
    form->addRow(QStringLiteral("Is it an Active Session..?"), txtActive);
    return fraSessionInformation;
}

void frmSession::setUpKeys() {
    QWidget* order[] = {txtSessionName, dtpStartDate, dtpEndDate, txtActive, cmdAdd, cmdUpdate,
                        cmdDelete,      cmdClose,     txtSearch,  LV1,       cmdRefresh};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Key presses in the active box go through core::KeyPressYesNo.
    keys_->onKeyPress(txtActive, [](int& k) { core::KeyPressYesNo(k); });
    onFocusIn(txtSessionName, [this] { highlightBox(this, txtSessionName); });
    onFocusIn(txtSearch, [this] { highlightBox(this, txtSearch); });
    onLostFocus(txtSessionName, [this] { txtSessionName_LostFocus(); });
}

void frmSession::Form_Load() {
    ClearSessionForm();
    core::OpenMainDatabase();
    FillSessionList();
    setEntryEnabled(false);
    // Text box colours are reset after loading, so no highlight is left over from the focus
    // handlers.
    ResetTextBoxColors();
}

void frmSession::setEntryEnabled(bool on) { fraSessionInformation->setEnabled(on); }

// Unlike the position list, no row is made current here.
void frmSession::FillSessionList() {
    // Read first: a failed query leaves the list as it was.
    const QVector<Session> sessions = listSessions(core::mainDb(), txtSearch->text());
    LV1->clear();
    QList<QTreeWidgetItem*> rows;
    for (const Session& s : sessions)
        rows << new QTreeWidgetItem({QString::number(s.sessionId), s.sessionName, dateText(s.startDate),
                                     dateText(s.endDate), s.active});
    LV1->addTopLevelItems(rows);
}

void frmSession::ShowSession(const Session& session) {
    txtSessionID->setText(QString::number(session.sessionId));
    txtSessionName->setText(session.sessionName);
    // An invalid stored date leaves the picker showing its previous date instead of clearing it.
    if (session.startDate.isValid())
        dtpStartDate->setDate(session.startDate);
    if (session.endDate.isValid())
        dtpEndDate->setDate(session.endDate);
    txtActive->setText(session.active.toUpper());
}

Session frmSession::WriteSessionFields() const {
    // The active flag is uppercased, so a typed "y" is written as "Y".
    return {qint64(db::Val(txtSessionID->text())), txtSessionName->text(), dtpStartDate->date(), dtpEndDate->date(),
            txtActive->text().toUpper()};
}

void frmSession::ClearSessionForm() {
    // The date pickers are left untouched here.
    for (QLineEdit* box : {txtSessionName, txtActive, txtSessionID, txtSearch})
        box->clear();
}

void frmSession::ResetTextBoxColors() { resetTextBoxColors(this); }

void frmSession::txtSessionName_LostFocus() {
    if (!isAdding())
        return;
    trap([&] {
        if (sessionNameExists(core::mainDb(), txtSessionName->text())) {
            notice(QStringLiteral("Master Already Exists"), QStringLiteral("Can Not Create Session"));
            txtSessionName->setFocus();
        }
        if (txtSessionName->text().isEmpty())
            txtSessionName->setFocus();
    });
}

// Checks the name first, then the active flag. The first one that fails gets a notice and focus,
// and the method returns false.
bool frmSession::checkFields() {
    if (txtSessionName->text().isEmpty()) {
        notice(QStringLiteral("Fill up Session Name"));
        txtSessionName->setFocus();
        return false;
    }
    if (txtActive->text().isEmpty()) {
        notice(QStringLiteral("Specify Active or not"));
        txtActive->setFocus();
        return false;
    }
    return true;
}

bool frmSession::askActive() const {
    // Because of short-circuiting, the question appears only for "Y" or "y". For "N", the result
    // is false with no prompt.
    return txtActive->text().toUpper() == QLatin1String("Y") &&
           ask(QStringLiteral("Do you want to use this session as active session"));
}

void frmSession::cmdAdd_Click() {
    trap([&] {
        // This check runs on both clicks, so it can block even switching into adding.
        if (!ui::typedDatesStand(this))
            return;
        if (!isAdding()) {
            toAdding();
            ClearSessionForm();
            txtSessionName->setFocus();
            ResetTextBoxColors();
            return;
        }
        saveNewSession();
    });
}

void frmSession::saveNewSession() {
    if (!checkFields())
        return;
    ResetTextBoxColors();
    // The user is asked only after validation passes and before the write. For example, "y"
    // answered Yes passes true to addSession.
    const bool onlyActive = askActive();
    txtSessionID->setText(QString::number(addSession(core::mainDb(), WriteSessionFields(), onlyActive)));
    {
        const QSignalBlocker quiet(txtSearch);
        txtSearch->clear();
    }
    FillSessionList();
    notice(QStringLiteral("New Session has been Added."));
    ClearSessionForm();
    toBrowsing();
}

void frmSession::LV1_DblClick() {
    trap([&] {
        // Same flow as the position screen: no row means nothing happens, and an ID with no record
        // throws before anything is shown.
        QTreeWidgetItem* row = rowToEdit();
        if (!row)
            return;
        setEntryEnabled(true);
        const auto session = findSession(core::mainDb(), qint64(db::Val(row->text(0))));
        if (!session)
            throw err::noCurrentRecord();
        ShowSession(*session);
        txtSessionName->setFocus();
        txtSessionName->selectAll();
        toEditing();
    });
}

void frmSession::cmdUpdate_Click() {
    trap([&] {
        // The order is: date check, then an ID must be present, then the fields are checked. Only
        // then comes the active prompt, and the record is written with the ID taken from the box.
        if (!ui::typedDatesStand(this))
            return;
        if (txtSessionID->text().isEmpty()) {
            notice(QStringLiteral("No Session to update"));
            return;
        }
        if (!checkFields())
            return;
        const Session session = WriteSessionFields();
        updateSession(core::mainDb(), session.sessionId, session, askActive());
        ClearSessionForm();
        FillSessionList();
        toBrowsing();
        notice(QStringLiteral("Session Updated"));
    });
}

void frmSession::cmdDelete_Click() {
    trap([&] {
        if (txtSessionID->text().isEmpty()) {
            notice(QStringLiteral("No Session to Delete."));
            return;
        }
        // The record is looked up again by the ID in the box, so the confirmation shows the stored
        // name. deleteSession is given only its ID.
        const auto session = findSession(core::mainDb(), qint64(db::Val(txtSessionID->text())));
        if (!session)
            throw err::noCurrentRecord();
        if (!ask(QStringLiteral("Session Name: ") + session->sessionName +
                 QStringLiteral("\rAre you sure you want to Delete this Session?")))
            return;
        deleteSession(core::mainDb(), session->sessionId);
        ClearSessionForm();
        FillSessionList();
        toBrowsing();
        notice(QStringLiteral("Session Deleted"));
    });
}

}
