/*
 * Runs the new-school screen as a two-state form keyed on the Add button's caption: "&Add" means
 * idle with the entry frames disabled, "&Save" means an entry is open. startEntry fills the hidden
 * number and path boxes from the school list. save checks the entry, builds the school through
 * SchoolCreation and hands over to the super-user screen, while Cancel returns to idle. A school
 * picked for the optional master copy arrives through receiveSchool into txtCompany.
 * core::CompanyPath is shared state: save points it at the new folder and puts the data path back
 * if a step fails.
 */
#include "administration/frmCreateCompany.h"

#include "administration/CompanyRecord.h"
#include "administration/MasterCopy.h"
#include "administration/clsHuffman.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "core/SchoolTasks.h"
#include "core/MenuState.h"
#include "core/ScreenFrame.h"
#include "platform/system/AppError.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ScreenRegistry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace administration {
namespace {

// Shared by the window title and every notice box, so both read the same.
const QString Caption = QStringLiteral("School Info");

// Used by checkedEntry to say which required field is still empty.
void notice(const QString& text) { ui::msgBox(text, ui::OKOnly | ui::Information, Caption); }

// Built as a ui::DateBox but returned as QDateEdit, the type the rest of the screen stores; a date
// shows as, for example, 01-04-2009.
QDateEdit* datePicker(const QString& name, const QDate& date, QWidget* parent) {
    auto* picker = new ui::DateBox(date, parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    picker->setToolTip(QStringLiteral("Click to Choose Date"));
    return picker;
}

}

frmCreateCompany::frmCreateCompany(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 12, 0);
    setObjectName(QStringLiteral("frmCreateCompany"));
    setWindowTitle(Caption);
    auto* columns = new QHBoxLayout(this);
    columns->addWidget(buildDetails(), 1);
    columns->addWidget(buildRightColumn(), 1);
    setMinimumSize(ui::twipsToPixels(11910), ui::twipsToPixels(7260));

    auto* keys = new ui::KeyHelper(this);
    // Enter moves to the next field instead of acting as a button press.
    keys->setEnterAsTab(true);
    keys->setCancelButton(cmdClose);
    // Each box listed takes at most 50 characters and the number box takes 10; txtTinNo and
    // txtCompany get no limit here.
    for (QLineEdit* box : {txtCompanyName, txtDealsIn, txtAddress, txtAddress2, txtCity, txtPhone, txtMobile, txtEmail,
                           txtWebsite, txtCSTNo, txtITPAN, txtSessionName, txtPath})
        keys->setMaxLength(box, 50);
    keys->setMaxLength(txtCompanyID, 10);
    // Lets eventFilter see the name box lose focus, which runs the duplicate-name check.
    txtCompanyName->installEventFilter(this);

    connect(cmdAdd, &QPushButton::clicked, this, &frmCreateCompany::cmdAdd_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCreateCompany::cmdClose_Click);
    connect(cmdSelectCompany, &QPushButton::clicked, this, &frmCreateCompany::cmdSelectCompany_Click);
    // The pick frame is visible only while copying masters is ticked.
    connect(chkCopyMasters, &QCheckBox::toggled, this, [this](bool on) { fraSelectCompany->setVisible(on); });
    connect(dtpStartDate, &QDateEdit::dateChanged, this, [this] { dtpStartDate_Change(); });
    // Called last because it clears and disables the widgets built above.
    Form_Load();
}

QGroupBox* frmCreateCompany::buildDetails() {
    auto* left = new QGroupBox(this);
    left->setObjectName(QStringLiteral("Frame5"));
    auto* heading = ui::namedLabel(QStringLiteral("Label4"), QStringLiteral("ENTER SCHOOL INFO"), left);
    QFont font = heading->font();
    font.setPointSize(13);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);

    fraCreateCompany = new QGroupBox(left);
    fraCreateCompany->setObjectName(QStringLiteral("fraCreateCompany"));
    auto* form = new QFormLayout(fraCreateCompany);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Sets the member through the reference and adds a captioned row, so rows appear in call
    // order.
    auto add = [&](QLineEdit*& box, const char* name, const char* caption) {
        box = ui::namedBox(QLatin1String(name), fraCreateCompany);
        form->addRow(QLatin1String(caption), box);
    };
    add(txtCompanyName, "txtCompanyName", "School Name");
    add(txtDealsIn, "txtDealsIn", "Affiliated With");
    add(txtAddress, "txtAddress", "Address");
    add(txtAddress2, "txtAddress2", "Address 2");
    add(txtCity, "txtCity", "City");
    add(txtPhone, "txtPhone", "Phone");
    add(txtMobile, "txtMobile", "Mobile");
    add(txtEmail, "txtEmail", "Email");
    add(txtWebsite, "txtWebsite", "Website");
    add(txtCSTNo, "txtCSTNo", "CST No");
    add(txtITPAN, "txtITPAN", "IT PAN");
    add(txtTinNo, "txtTinNo", "TIN No.");

    auto* layout = new QVBoxLayout(left);
    layout->addWidget(heading);
    layout->addWidget(fraCreateCompany);
    layout->addStretch();
    return left;
}

QWidget* frmCreateCompany::buildRightColumn() {
    auto* right = new QWidget(this);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);

    fraFinancialYear = new QGroupBox(right);
    fraFinancialYear->setObjectName(QStringLiteral("fraFinancialYear"));
    // Default financial year is 1 April 2009 to 31 March 2010; changing the start moves the end's
    // year through dtpStartDate_Change.
    dtpStartDate = datePicker(QStringLiteral("dtpStartDate"), QDate(2009, 4, 1), fraFinancialYear);
    dtpEndDate = datePicker(QStringLiteral("dtpEndDate"), QDate(2010, 3, 31), fraFinancialYear);
    auto* years = new QHBoxLayout(fraFinancialYear);
    years->addWidget(new QLabel(QStringLiteral("Financial Year From"), fraFinancialYear));
    years->addWidget(dtpStartDate);
    years->addWidget(new QLabel(QStringLiteral("To"), fraFinancialYear));
    years->addWidget(dtpEndDate);

    fraSession = new QGroupBox(QStringLiteral("Starting Session"), right);
    fraSession->setObjectName(QStringLiteral("fraSession"));
    txtSessionName = ui::namedBox(QStringLiteral("txtSessionName"), fraSession);
    (new QVBoxLayout(fraSession))->addWidget(txtSessionName);

    fraCopyMasters = new QGroupBox(right);
    fraCopyMasters->setObjectName(QStringLiteral("fraCopyMasters"));
    chkCopyMasters = new QCheckBox(QStringLiteral("Copy Masters From An Existing Company"), fraCopyMasters);
    chkCopyMasters->setObjectName(QStringLiteral("chkCopyMasters"));
    (new QVBoxLayout(fraCopyMasters))->addWidget(chkCopyMasters);

    fraSelectCompany = new QGroupBox(right);
    fraSelectCompany->setObjectName(QStringLiteral("fraSelectCompany"));
    cmdSelectCompany = ui::namedButton(QStringLiteral("cmdSelectCompany"), QStringLiteral("&Select Company"), fraSelectCompany);
    txtCompany = ui::namedBox(QStringLiteral("txtCompany"), fraSelectCompany);
    txtCompany->setReadOnly(true);
    // Shown but never tabbed into; only receiveSchool fills it.
    txtCompany->setFocusPolicy(Qt::NoFocus);
    txtCompany->setStyleSheet(QStringLiteral("color: blue;"));
    auto* pick = new QGridLayout(fraSelectCompany);
    pick->addWidget(ui::namedLabel(QStringLiteral("Label1"), QStringLiteral("Select Company To Copy Masters"), fraSelectCompany), 0, 0);
    pick->addWidget(cmdSelectCompany, 0, 1);
    pick->addWidget(txtCompany, 1, 0, 1, 2);
    // Starts hidden to match the unticked box; the toggled handler keeps the two in step after
    // that.
    fraSelectCompany->setVisible(false);

    auto* frame8 = new QGroupBox(right);
    frame8->setObjectName(QStringLiteral("Frame8"));
    cmdAdd = ui::namedButton(QStringLiteral("cmdAdd"), QStringLiteral("&Add"), QStyle::SP_FileIcon, frame8);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), QStyle::SP_DialogCloseButton, frame8);
    auto* buttons = new QHBoxLayout(frame8);
    buttons->addStretch();
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdClose);

    // Never shown: the number and folder of the school being made.
    fra = new QGroupBox(right);
    fra->setObjectName(QStringLiteral("fra"));
    txtCompanyID = ui::namedBox(QStringLiteral("txtCompanyID"), fra);
    txtPath = ui::namedBox(QStringLiteral("txtPath"), fra);
    auto* hidden = new QFormLayout(fra);
    hidden->addRow(QStringLiteral("Company ID"), txtCompanyID);
    hidden->addRow(QStringLiteral("Database Path"), txtPath);
    // Both get their values only from startEntry and save, never from typing.
    for (QLineEdit* box : {txtCompanyID, txtPath}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    fra->setEnabled(false);
    fra->setVisible(false);

    layout->addWidget(fraFinancialYear);
    layout->addWidget(fraSession);
    layout->addWidget(fraCopyMasters);
    layout->addWidget(fraSelectCompany);
    layout->addStretch();
    layout->addWidget(frame8);
    layout->addWidget(fra);
    return right;
}

void frmCreateCompany::Form_Load() {
    // Set outside the trap, so the task is recorded even if the rest of the load fails.
    core::setSchoolTask(core::SchoolTask::NewSchool);
    ui::errorTrap(
        [this] {
            ClearTextBoxes();
            core::OpenCompanyList();
            Huffman = new clsHuffman(this);
            // Leaves the screen idle: nothing can be typed until Add is pressed.
            DisableCompanyFrames();
        },
        ui::ErrorBox::TrailingBlank);
}

void frmCreateCompany::setFramesEnabled(bool enabled) {
    // Frame8 and fra are not in this list, so Add and Close stay usable while the entry frames are
    // off.
    for (QGroupBox* frame : {fraCreateCompany, fraFinancialYear, fraCopyMasters, fraSelectCompany, fraSession})
        frame->setEnabled(enabled);
}

void frmCreateCompany::EnableCompanyFrames() { setFramesEnabled(true); }
void frmCreateCompany::DisableCompanyFrames() { setFramesEnabled(false); }

void frmCreateCompany::ClearTextBoxes() {
    // Clears every named line edit; the parent check skips the text editors inside the date boxes,
    // so the dates keep their values. Unnamed boxes are also left alone.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (!box->objectName().isEmpty() && !qobject_cast<QDateEdit*>(box->parentWidget()))
            box->clear();
}

void frmCreateCompany::showIdle() {
    // Leaves the frames as they are; callers disable them when needed.
    cmdAdd->setText(QStringLiteral("&Add"));
    cmdAdd->setEnabled(true);
    cmdClose->setText(QStringLiteral("&Close"));
}

void frmCreateCompany::cmdAdd_Click() {
    ui::errorTrap(
        [this] {
            // Checked before either branch, so a refused date blocks starting an entry as well as
            // saving one.
            if (!ui::typedDatesStand(this))
                return;
            // The caption is the screen's state: "&Add" opens an entry and "&Save" commits it.
            if (cmdAdd->text() == QLatin1String("&Add"))
                startEntry();
            else
                save();
        },
        ui::ErrorBox::TrailingBlank);
}

void frmCreateCompany::startEntry() {
    // The number and path are fetched when entry starts, so the hidden boxes already hold what
    // save will use.
    EnableCompanyFrames();
    ClearTextBoxes();
    txtCompanyName->setFocus();
    cmdAdd->setText(QStringLiteral("&Save"));
    cmdClose->setText(QStringLiteral("&Cancel"));
    db::Database& list = core::companyListDb();
    // The next free Company.CompanyID from the school list becomes the new school's number.
    txtCompanyID->setText(QString::number(list.nextKey(QStringLiteral("Company"), QStringLiteral("CompanyID"))));
    // If this yields an empty text, checkedEntry later refuses the save with "Fill up Database
    // Path".
    txtPath->setText(storedDataPath(list).toString());
}

NewSchool frmCreateCompany::readEntry(qint64 companyId) const {
    // Brace-initialised by position, so this order must follow NewSchool's own field order.
    return {companyId,          txtCompanyName->text(), txtDealsIn->text(), txtAddress->text(), txtAddress2->text(),
            txtCity->text(),    txtPhone->text(),       txtMobile->text(),  txtEmail->text(),   txtWebsite->text(),
            txtCSTNo->text(),   txtITPAN->text(),       txtTinNo->text(),   txtSessionName->text(),
            dtpStartDate->date(), dtpEndDate->date()};
}

// The school's number when the entry may be saved; otherwise tells the user
// what is missing.
std::optional<qint64> frmCreateCompany::checkedEntry() {
    // Checks run in a fixed order (name, session, path, number) and the first failure ends the
    // check with one notice.
    if (txtCompanyName->text().isEmpty()) {
        notice(QStringLiteral("Fill up Company Name"));
        txtCompanyName->setFocus();
        return std::nullopt;
    }
    if (txtSessionName->text().isEmpty()) {
        notice(QStringLiteral("Fill up Starting Session"));
        txtSessionName->setFocus();
        return std::nullopt;
    }
    // No focus is moved here, since the path box is never shown.
    if (txtPath->text().isEmpty()) {
        notice(QStringLiteral("Fill up Database Path"));
        return std::nullopt;
    }
    bool numeric = false;
    // For example, "12" gives 12; a non-numeric text gives no value and no notice.
    const qint64 companyId = txtCompanyID->text().toLongLong(&numeric);
    if (!numeric)
        return std::nullopt;
    return companyId;
}

// All of a school or none of it: a step that fails takes back the steps before
// it, and the screen stays as it was for another try under the same number.
void frmCreateCompany::save() {
    const std::optional<qint64> companyId = checkedEntry();
    if (!companyId)
        return;
    const NewSchool school = readEntry(*companyId);
    const QString defaultPath = txtPath->text();
    // Holds the data path while the folder is made; makeFolder's result then replaces it, and the
    // catch restores it.
    core::CompanyPath = defaultPath;
    SchoolCreation creation(defaultPath, *companyId);
    qint64 sessionId = 0;
    try {
        // txtPath then shows the new folder, which CopyMasters and addToSchoolList both read from
        // it.
        core::CompanyPath = creation.makeFolder(*Huffman);
        txtPath->setText(core::CompanyPath);
        if (chkCopyMasters->isChecked()) {
            const CopyOutcome copied = CopyMasters(txtCompany->text(), txtPath->text());
            // An AppError numbered 0 marks a failure already reported; the catch below swallows
            // it.
            if (copied == CopyOutcome::Failed)
                throw AppError(0, QString());   // already reported by the copy
            // Focus goes to the pick box, yet the save carries on without copying masters.
            if (copied == CopyOutcome::NotSelected)
                txtCompany->setFocus();
        }
        creation.addToSchoolList(core::companyListDb(), school, txtPath->text());
        // Opened only once CompanyPath holds the new folder.
        core::OpenMainDatabase();
        sessionId = creation.writeFirstRows(core::mainDb(), school);
        // The last step inside the try, so any throw before it skips it.
        creation.keep();
    } catch (const AppError& e) {
        txtPath->setText(defaultPath);
        core::CompanyPath = defaultPath;
        // Errors other than 0 are rethrown to the errorTrap in cmdAdd_Click, after the path has
        // been restored.
        if (e.number() != 0)
            throw;
        return;
    }
    // Reached only when every step in the try completed.
    showCreated(sessionId, school.sessionName);
}

void frmCreateCompany::showCreated(qint64 sessionId, const QString& sessionName) {
    // Makes the new school's first session the current one before the next screen opens.
    core::CurrentSessionID = sessionId;
    core::CurrentSessionName = sessionName;
    ui::msgBox(QStringLiteral("New Company has been successflly created.\r\rIn the next screen you will be prompted to add "
                              "user information"),
               ui::OKOnly | ui::Information, QStringLiteral("Company Created Successfully"));
    // Leaves CompanyPath on the new folder that txtPath now shows.
    core::CompanyPath = txtPath->text();
    ClearTextBoxes();
    showIdle();
    core::SetMenusOpen();
    // The super-user screen is shown before this one unloads; the frames are not disabled since
    // the screen goes away.
    ui::showScreen(QStringLiteral("frmSuperUser"));
    core::unloadScreen(this);
}

bool frmCreateCompany::eventFilter(QObject* watched, QEvent* event) {
    // Reacts only to the name box losing focus; every other event passes straight on.
    if (watched == txtCompanyName && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A box or another window taking the focus is not the user leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtCompanyName_LostFocus();
    }
    // The event is always passed on, so the box still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void frmCreateCompany::txtCompanyName_LostFocus() {
    // Skips the check while one is already running, since its message box and setFocus can cause
    // another FocusOut, and skips it when no entry is open.
    if (checkingName_ || cmdAdd->text() != QLatin1String("&Save"))
        return;
    checkingName_ = true;
    ui::errorTrap(
        [this] {
            // Counts schools whose name matches exactly, with the name bound as a parameter.
            const bool exists = core::companyListDb()
                                    .scalar(QStringLiteral("SELECT Count(*) FROM Company WHERE CompanyName = ?"),
                                            {txtCompanyName->text()})
                                    .toLongLong() > 0;
            // A match only warns and moves focus back; it does not block a later save.
            if (exists) {
                ui::msgBox(QStringLiteral("Master Already Exists"), ui::OKOnly | ui::Information,
                           QStringLiteral("Can Not Create Company"));
                txtCompanyName->setFocus();
            }
            // An empty name also pulls the focus back to the box.
            if (txtCompanyName->text().isEmpty())
                txtCompanyName->setFocus();
        },
        ui::ErrorBox::TrailingBlank);
    // Cleared after the trap returns, so later focus changes are checked again.
    checkingName_ = false;
}

// Only the end's year follows the start; a 29 February that the new year lacks becomes the 28th.
void frmCreateCompany::dtpStartDate_Change() {
    // For example, end 31-03-2010 with the start moved to 01-04-2012 gives year 2013 and end
    // 31-03-2013.
    const QDate end = dtpEndDate->date();
    const int year = dtpStartDate->date().year() + 1;
    QDate moved(year, end.month(), end.day());
    if (!moved.isValid())
        moved = QDate(year, end.month(), 28);
    dtpEndDate->setDate(moved);
}

// Sets no task here; the NewSchool task set in Form_Load stands, and the pick returns through
// receiveSchool.
void frmCreateCompany::cmdSelectCompany_Click() { ui::showScreen(QStringLiteral("frmSelectCompany")); }

void frmCreateCompany::cmdClose_Click() {
    ui::errorTrap(
        [this] {
            // An idle screen just closes.
            if (cmdClose->text() == QLatin1String("&Close")) {
                core::unloadScreen(this);
                return;
            }
            // Any answer but Yes leaves the entry open as it is.
            if (ui::msgBox(QStringLiteral("Do you want to Cancel Transaction?"), ui::YesNo | ui::Question, QStringLiteral("")) !=
                ui::Yes)
                return;
            // Back to idle; the number fetched for this entry is dropped with the cleared boxes.
            showIdle();
            ClearTextBoxes();
            DisableCompanyFrames();
        },
        ui::ErrorBox::TrailingBlank);
}

// Only the name box is filled; the number and second slots are passed as null.
void frmCreateCompany::receiveSchool(const PickedSchool& school) { showPickedSchool(school, nullptr, nullptr, txtCompany); }

}
