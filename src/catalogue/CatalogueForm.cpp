/*
 * Builds and drives a two-tab catalogue screen. The entry tab holds four frames of line edits
 * built from a FieldSpec list, and the list tab holds two search rows above a query-backed list.
 * Boxes are found by object name through boxes_ and by lower-cased column through columnBoxes_, so
 * records move between the database and the screen with showColumns and readColumns, while
 * numberColumns_ decides which values are read as numbers. Hidden boxes in Frame1 carry the key
 * and loan columns. The caption of cmdAdd is the screen's state: "&Add" when idle and "&Save"
 * while a new or pasted record is being entered. LockEntry and UnlockEntry switch the frames and
 * the tab to match.
 */
#include "catalogue/CatalogueForm.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "core/ScreenFrame.h"
#include "catalogue/TypeAhead.h"
#include "platform/system/Stillness.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/InputOrder.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/StandardIcons.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace catalogue {

namespace {

// Scoped guard: beginBatch runs on construction and endBatch on destruction, so the type-ahead's
// batch also ends when an exception leaves the block. Copying is deleted so that endBatch cannot
// run twice.
struct Batch {
    explicit Batch(TypeAhead* t) : typeAhead(t) { typeAhead->beginBatch(); }
    ~Batch() { typeAhead->endBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    TypeAhead* typeAhead;
};

// The hidden boxes that carry the key and the loan columns of the row on the screen.
struct HiddenBox {
    const char* box;
    const char* column;
    // When true, readColumns reads the box text through db::Val instead of storing it as text.
    bool number;
};
// Each entry becomes a box in Frame1 that cannot take focus. It is registered both by its box name
// and by its lower-cased column.
constexpr HiddenBox kHidden[] = {
    {"txtBookID", "BookID", true},  {"txtStatus", "Status", false},   {"txtIssueID", "IssueID", true},
    {"txtName", "Name", false},     {"txtRollNo", "RollNo", true},    {"txtCardID", "CardID", true},
    {"txtCardNo", "CardNo", true},  {"txtIssueDate", "IssueDate", false},
};

// Until the main window has set them, the entry colours are the system's info background and white.
QColor textBackColor() {
    // The setting is stored as text and read with toLongLong, so text that is not a number gives
    // colour 0.
    return core::TextBackColor.isEmpty() ? ui::oleColor(0x80000018) : ui::oleColor(core::TextBackColor.toLongLong());
}
QColor focusBackColor() {
    // Decided by whether TextBackColor is empty, not FocusBackColor, so the focus colour switches
    // to the setting at the same moment as the back colour.
    return core::TextBackColor.isEmpty() ? QColor(Qt::white) : ui::oleColor(core::FocusBackColor);
}

void setBackground(QLineEdit* edit, const QColor& colour) {
    // Setting a palette is not free (it resolves and spreads it again): most
    // boxes already have the colour.
    if (edit->palette().color(QPalette::Base) == colour)
        return;
    // Works on a copy of the box's own palette so that only the Base role changes and the other
    // roles stay as they are.
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, colour);
    edit->setPalette(p);
}

}

CatalogueForm::CatalogueForm(Kind kind, const QString& heading, const std::vector<FieldSpec>& fields,
                             const QStringList& frameTitles, const QStringList& searchItems)
    : kind_(kind) {
    setWindowTitle(QString());
    // The sizes are in twips and are converted to pixels for this display.
    resize(ui::twipsToPixels(15210), ui::twipsToPixels(9615));
    keys_ = new ui::KeyHelper(this);
    // Enter moves the focus like Tab across the whole screen.
    keys_->setEnterAsTab(true);

    lblHeading = new QLabel(heading, this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont headingFont(QStringLiteral("Courier New"), 18, QFont::Bold);
    lblHeading->setFont(headingFont);

    // The buttons come first because buildEntryTab ends the tab order on cmdAdd and cmdClose, so
    // both must already exist.
    buildButtons();
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Both pages in their places before they are filled, and the list (where
    // the screen opens) in front: adding or turning to a full page lays it out.
    auto* entryPage = new QWidget;
    entryPage->setObjectName(QStringLiteral("tabDetails"));
    SSTab1->addTab(entryPage, QStringLiteral("Book Details"));
    auto* listPage = new QWidget;
    listPage->setObjectName(QStringLiteral("tabList"));
    SSTab1->addTab(listPage, QStringLiteral("List Of Books"));
    SSTab1->setCurrentIndex(1);
    buildEntryTab(entryPage, fields, frameTitles);
    buildListTab(listPage, searchItems);
    // Built after both tabs. Its boxes join boxes_ and columnBoxes_ next to the entry boxes, so
    // the key and loan columns read and show like any other field.
    buildHiddenFrame();

    lvwTemp = new QTreeView(this);
    lvwTemp->setObjectName(QStringLiteral("lvwTemp"));
    lvwTemp->setRootIsDecorated(false);
    lvwTemp->setHeaderHidden(true);
    lvwTemp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvwTemp->setFont(QFont(QStringLiteral("Trebuchet MS"), 12, QFont::Bold));
    lvwTemp->setFixedWidth(ui::twipsToPixels(3780));
    lvwTemp->hide();
    // The type-ahead takes the already-built pop-up list and key helper, so both must exist before
    // this line.
    typeAhead_ = new TypeAhead(kind, lvwTemp, keys_, this);

    auto* right = new QVBoxLayout;
    right->addWidget(buttonFrame_);
    // The pop-up list takes the spare height of the right column, below the buttons.
    right->addWidget(lvwTemp, 1);
    right->addStretch(0);
    headingRow_ = new QHBoxLayout;
    headingRow_->addWidget(lblHeading);
    headingRow_->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(SSTab1, 1);
    body->addLayout(right);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(headingRow_);
    outer->addLayout(body, 1);

    // The boxes' own colour, also when the screen opens straight on a record.
    ResetTextBoxColors();
    keys_->setCancelButton(cmdClose);
    connect(cmdAdd, &QPushButton::clicked, this, &CatalogueForm::cmdAdd_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &CatalogueForm::cmdCopy_Click);
    // LV1 and txtSearch are made in buildListTab, so their keys can only be wired after it has
    // run.
    connectListKeys();
    txtSearch->installEventFilter(this);
    // The fields must include a txtAccessionNo box, because box() returns null for a name it does
    // not know.
    box(QStringLiteral("txtAccessionNo"))->installEventFilter(this);
}

CatalogueForm::~CatalogueForm() = default;

// Lays the buttons out on a six-column grid: Add, Delete and Close take two columns each on the
// first row, and Copy and Paste take three each on the second.
void CatalogueForm::buildButtons() {
    buttonFrame_ = new QWidget(this);
    buttonFrame_->setObjectName(QStringLiteral("fraButtons"));
    auto make = [this](const char* name, const QString& caption) {
        return ui::namedButton(QString::fromLatin1(name), caption, buttonFrame_);
    };
    cmdAdd = make("cmdAdd", QStringLiteral("&Add"));
    cmdDelete = make("cmdDelete", QStringLiteral("&Delete"));
    cmdClose = make("cmdClose", QStringLiteral("&Close"));
    cmdCopy = make("cmdCopy", QStringLiteral("Copy"));
    cmdPaste = make("cmdPaste", QStringLiteral("Paste"));
    cmdAdd->setIcon(ui::standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdDelete->setIcon(ui::standardIcon(QStyle::SP_TrashIcon));
    cmdClose->setIcon(ui::standardIcon(QStyle::SP_DialogCloseButton));
    // Delete takes focus only by a click, so Tab and Enter-as-Tab pass over it.
    cmdDelete->setFocusPolicy(Qt::ClickFocus);
    auto* grid = new QGridLayout(buttonFrame_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(cmdAdd, 0, 0, 1, 2);
    grid->addWidget(cmdDelete, 0, 2, 1, 2);
    grid->addWidget(cmdClose, 0, 4, 1, 2);
    grid->addWidget(cmdCopy, 1, 0, 1, 3);
    grid->addWidget(cmdPaste, 1, 3, 1, 3);
}

// Made once for all the boxes of a page.
struct CatalogueForm::FieldLook {
    QFont boxFont;
    QFont captionFont;
    QPalette boxColours;   // text and back colour only: the rest still comes from the box's parents
};

void CatalogueForm::buildEntryTab(QWidget* page, const std::vector<FieldSpec>& fields, const QStringList& frameTitles) {
    // FieldSpec.frame indexes these four frames in this order, and frames_.at throws for any index
    // outside 0 to 3.
    const char* names[] = {"fraForm", "Frame6", "Frame9", "Frame7"};
    QFont titleFont(QStringLiteral("Trebuchet MS"), 10, QFont::Bold);
    for (int i = 0; i < 4; ++i) {
        // frameTitles.value gives an empty title when fewer than four titles are passed.
        auto* frame = new QGroupBox(frameTitles.value(i), page);
        frame->setObjectName(QString::fromLatin1(names[i]));
        // Locked while still empty: the screen opens locked, and locking a
        // filled frame sends a change to each of its boxes.
        frame->setEnabled(false);
        frame->setFont(titleFont);
        auto* grid = new QGridLayout(frame);
        // Each field column uses two grid columns, a caption at the even one and a box at the odd
        // one. Only the box columns stretch.
        for (int c = 0; c < 12; c += 2)
            grid->setColumnStretch(c + 1, 1);
        frames_.push_back(frame);
        frameGrids_.push_back(grid);
    }
    // One look is made for the whole page and passed to every addField call, so fonts and palette
    // are built only once.
    FieldLook look{QFont(QStringLiteral("Calibri"), 12, QFont::Bold), QFont(QStringLiteral("Tahoma"), 8, QFont::Bold),
                   QPalette()};
    look.boxColours.setColor(QPalette::Text, QColor(0, 0, 128));
    look.boxColours.setColor(QPalette::Base, textBackColor());
    for (const FieldSpec& f : fields)
        addField(f, look);
    auto* lower = new QHBoxLayout;
    // Frame 0 sits on top, frames 1 and 2 share the middle row side by side, and frame 3 sits
    // below them.
    lower->addWidget(frames_[1], 1);
    lower->addWidget(frames_[2], 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frames_[0]);
    layout->addLayout(lower);
    layout->addWidget(frames_[3]);
    layout->addStretch(1);

    // The tab order follows the order of the fields list, not their places in the grids, and then
    // goes on to cmdAdd and cmdClose.
    QWidget* previous = nullptr;
    for (const FieldSpec& f : fields) {
        QWidget* current = box(QString::fromLatin1(f.box));
        if (previous)
            setTabOrder(previous, current);
        previous = current;
    }
    if (previous)
        setTabOrder(previous, cmdAdd);
    setTabOrder(cmdAdd, cmdClose);
}

// Puts one caption and box pair into the grid of its frame and registers the box under its name
// and column, with its length limit and key filter.
void CatalogueForm::addField(const FieldSpec& f, const FieldLook& look) {
    QGroupBox* frame = frames_.at(f.frame);
    const QString name = QString::fromLatin1(f.box);
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(name);
    edit->setFont(look.boxFont);
    edit->setPalette(look.boxColours);
    // With its box as buddy, a doubled ampersand in the caption shows as one.
    auto* label = new QLabel(QString::fromUtf8(f.caption), frame);
    // The caption's name is "lbl" plus the box name without its first three letters: "txtTitle"
    // gives "lblTitle".
    label->setObjectName(QStringLiteral("lbl") + name.mid(3));
    label->setFont(look.captionFont);
    label->setBuddy(edit);
    frameGrids_.at(f.frame)->addWidget(label, f.row, f.col * 2, Qt::AlignRight | Qt::AlignVCenter);
    // With col 2 and span 2, the caption goes in grid column 4 and the box spans three columns
    // from 5 to 7, covering the place of one more caption and box pair.
    frameGrids_.at(f.frame)->addWidget(edit, f.row, f.col * 2 + 1, 1, f.span * 2 - 1);

    keys_->setMaxLength(edit, f.maxLength);
    if (f.selectOnFocus)
        keys_->setSelectOnFocus(edit);
    switch (f.filter) {
    case KeyFilter::Decimal: keys_->onKeyPress(edit, [](int& k) { core::KeyPressDecimal(k); }); break;
    case KeyFilter::NumberList: keys_->onKeyPress(edit, [](int& k) { core::KeyPressNumberList(k); }); break;
    case KeyFilter::None: break;
    }
    boxes_.insert(name, edit);
    // A later field with the same column, in any letter case, replaces the earlier box in both
    // column maps.
    columnBoxes_.insert(QString::fromLatin1(f.column).toLower(), edit);
    numberColumns_.insert(QString::fromLatin1(f.column).toLower(), f.number);
}

void CatalogueForm::buildListTab(QWidget* page, const QStringList& searchItems) {
    auto* search = new QGroupBox(QStringLiteral("Search"), page);
    search->setObjectName(QStringLiteral("fraSearch"));
    // Both combos get the same items, so a search row can choose any search column.
    auto makeCombo = [&](const char* name) {
        auto* c = new QComboBox(search);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        c->addItems(searchItems);
        return c;
    };
    auto makeText = [&](const char* name) {
        auto* e = new QLineEdit(search);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(QFont(QStringLiteral("Trebuchet MS"), 12, QFont::Bold));
        keys_->setMaxLength(e, 50);
        // The search boxes join boxes_, so clearBoxes clears them too; it then puts their text
        // back.
        boxes_.insert(e->objectName(), e);
        return e;
    };
    cboSearch = makeCombo("cboSearch");
    txtSearch = makeText("txtSearch");
    cboSearch1 = makeCombo("cboSearch1");
    txtSearch1 = makeText("txtSearch1");
    cmdSearch = new QPushButton(QStringLiteral("S&earch"), search);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    // Not auto-default, so giving it focus does not make it the button that Enter presses.
    cmdSearch->setAutoDefault(false);
    auto* grid = new QGridLayout(search);
    grid->addWidget(cboSearch, 0, 0);
    grid->addWidget(txtSearch, 0, 1);
    grid->addWidget(cboSearch1, 1, 0);
    grid->addWidget(txtSearch1, 1, 1);
    grid->addWidget(cmdSearch, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);

    auto* display = new QGroupBox(QStringLiteral("Display Section"), page);
    display->setObjectName(QStringLiteral("fraDisplay"));
    LV1 = new ui::PagedTreeView(display);
    LV1->setObjectName(QStringLiteral("LV1"));
    // The model is a child of LV1 and is destroyed with it.
    listModel_ = new ui::QueryListModel(LV1);
    LV1->setModel(listModel_);
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setAllColumnsShowFocus(true);
    auto* displayLayout = new QVBoxLayout(display);
    displayLayout->addWidget(LV1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(search);
    layout->addWidget(display, 1);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { fillList(); });
}

// Frame1 is never shown, and its boxes cannot take focus, so they only hold values for the code.
void CatalogueForm::buildHiddenFrame() {
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* layout = new QHBoxLayout(Frame1);
    for (const HiddenBox& h : kHidden) {
        auto* edit = new QLineEdit(Frame1);
        edit->setObjectName(QString::fromLatin1(h.box));
        edit->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(edit);
        boxes_.insert(edit->objectName(), edit);
        columnBoxes_.insert(QString::fromLatin1(h.column).toLower(), edit);
        numberColumns_.insert(QString::fromLatin1(h.column).toLower(), h.number);
    }
    Frame1->hide();
}

void CatalogueForm::setListColumns(const QList<ui::ListColumn>& columns) {
    QList<ui::ListColumn> shown = columns;
    // Every column is shown through displayText, whatever format the caller gave.
    for (ui::ListColumn& c : shown)
        c.format = displayText;
    listModel_->setColumns(shown);
    for (int i = 0; i < columns.size(); ++i) {
        const int width = ui::twipsToPixels(columns[i].twips);
        LV1->setColumnWidth(i, width);
        // Widths come from the columns as given. A column whose twips convert to 1 pixel or less,
        // such as 0 twips, is hidden but keeps its field in the query.
        LV1->setColumnHidden(i, width <= 1);
    }
}

void CatalogueForm::connectListKeys() {
    connect(LV1, &QTreeView::doubleClicked, this, [this] { LV1_DblClick(); });
    // Return and Space open the current row as a double-click does, and Backspace goes back to the
    // search box.
    keys_->onKeyDown(LV1, [this](int& key, int) {
        if (key == ui::vbKeyReturn || key == ui::vbKeySpace)
            LV1_DblClick();
        else if (key == ui::vbKeyBack)
            txtSearch->setFocus();
    });
    // Down in the first search box moves into the list, so searching and picking a row need only
    // the keyboard.
    keys_->onKeyDown(txtSearch, [this](int& key, int) {
        if (key == ui::vbKeyDown)
            LV1->setFocus();
    });
}

// Always hands the event on to the base filter, so the boxes still get their own focus handling.
bool CatalogueForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtSearch && event->type() == QEvent::FocusIn)
        txtSearch_GotFocus();
    if (watched == box(QStringLiteral("txtAccessionNo")) && event->type() == QEvent::FocusOut) {
        // Switching to another window or a popup is no leaving of the box.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // closing_ is set by closeScreen, so the check is skipped while the screen is being
        // unloaded.
        if (!closing_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtAccessionNo_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void CatalogueForm::txtAccessionNo_LostFocus() {
    ui::errorTrap([&] {
        QLineEdit* accession = box(QStringLiteral("txtAccessionNo"));
        // Checked only in the Save state, both for a new record and for a pasted one. An Update or
        // idle state, or a number not yet in the catalogue, passes silently.
        if (state() != QLatin1String("&Save") || !accessionNoExists(core::mainDb(), kind_, accession->text()))
            return;
        ui::msgBox(QStringLiteral("Accession No. already Exists"), ui::Information);
        // Back once the focus change in progress has finished, and before any
        // key typed meanwhile.
        ui::afterInput(accession, [accession] { accession->setFocus(); });
    });
}

void CatalogueForm::txtSearch_GotFocus() {
    // Every box gets the normal back colour again, so the focus colour stays only on the search
    // box.
    ResetTextBoxColors();
    setBackground(txtSearch, focusBackColor());
    // Selects the text only if the box still has the focus once the input already pending has run.
    ui::afterInput(txtSearch, [edit = txtSearch] {
        if (edit->window()->focusWidget() == edit)
            edit->selectAll();
    });
}

// The caption of cmdAdd carries the mode, so comparisons must include the ampersand, as in "&Add"
// and "&Save".
QString CatalogueForm::state() const { return cmdAdd->text(); }

void CatalogueForm::setCaptions(const QString& add, const QString& close) {
    cmdAdd->setText(add);
    cmdClose->setText(close);
}

void CatalogueForm::Form_Load() {
    // Placement waits until the event loop is idle, after the loading below.
    sys::later(this, [this] { ui::placeScreen(this, 12, 0); });
    bool locked = false;
    ui::errorTrap([&] {
        core::OpenMainDatabase();
        cboSearch->setCurrentIndex(0);
        // The second search row starts on the second item, so at least two search items are
        // expected.
        cboSearch1->setCurrentIndex(1);
        fillList();
        applySettings();
        LockEntry();
        locked = true;
        // Mode 1 with a record ID opens straight on that record. Mode 1 with an ID of 0 neither
        // shows a record nor clears the form.
        if (core::ModifyMode == 1 && core::ModifyRecordID != 0) {
            const auto row = readRow(core::mainDb(), kind_, core::ModifyRecordID);
            // The entry is already locked at this point, so a record that cannot be read leaves
            // the screen locked on the list.
            if (!row)
                throw err::noCurrentRecord();
            showRow(*row);  // refreshes Copy and Paste itself
            return;
        }
        if (core::ModifyMode != 1)
            clearForm();
        UpdateCopyPasteButtons();
    });
    // A load that failed before locking leaves the entry open and in front.
    if (!locked) {
        for (QGroupBox* f : frames_)
            f->setEnabled(true);
        SSTab1->setCurrentIndex(0);
    }
}

// Back to the idle state: empty boxes, the Add and Close captions, both buttons enabled, and the
// list in front.
void CatalogueForm::returnToIdle() {
    clearForm();
    setCaptions(QStringLiteral("&Add"), QStringLiteral("&Close"));
    cmdAdd->setEnabled(true);
    cmdDelete->setEnabled(true);
    LockEntry();
}

void CatalogueForm::beginNewEntry() {
    // Unlocked before the focus is set, because a box inside a disabled frame cannot take the
    // focus.
    UnlockEntry();
    cmdDelete->setEnabled(false);
    clearForm();
    box(QStringLiteral("txtAccessionNo"))->setFocus();
    setCaptions(QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    // Set after clearForm, which would otherwise empty it; a new copy always starts as Available.
    box(QStringLiteral("txtStatus"))->setText(QStringLiteral("Available"));
}

void CatalogueForm::finishSave(bool saving, const QString& noun) {
    // Refreshed before returnToIdle, which clears txtBookID and so would turn keyValue into 0.
    listModel_->refreshKey(keyValue());
    ui::msgBox(saving ? QStringLiteral("New ") + noun + QStringLiteral(" has been Added.")
                      : noun + QStringLiteral(" has been Updated Successfully"),
               ui::Information, captionTitle());
    returnToIdle();
    // Copy and Paste are refreshed only in mode 0.
    if (core::ModifyMode == 0)
        UpdateCopyPasteButtons();
}

void CatalogueForm::LockEntry() {
    for (QGroupBox* f : frames_)
        f->setEnabled(false);
    // Locking always turns to the list tab, and unlocking always turns to the entry tab.
    SSTab1->setCurrentIndex(1);
}

void CatalogueForm::UnlockEntry() {
    for (QGroupBox* f : frames_)
        f->setEnabled(true);
    SSTab1->setCurrentIndex(0);
}

void CatalogueForm::ResetTextBoxColors() {
    const QColor colour = textBackColor();
    // Covers every line edit on the screen, including the search boxes and the hidden ones.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        setBackground(edit, colour);
}

void CatalogueForm::UpdateCopyPasteButtons() {
    // Copy is offered only while a record is shown. Paste is offered only while no record is shown
    // and a key can be read from the clipboard.
    if (keyValue() != 0) {
        cmdCopy->setEnabled(true);
        cmdPaste->setEnabled(false);
    } else {
        cmdCopy->setEnabled(false);
        cmdPaste->setEnabled(clipboardKey(core::mainDb(), kind_).has_value());
    }
}

QLineEdit* CatalogueForm::box(const QString& name) const { return boxes_.value(name); }

// The hidden txtBookID box read through db::Val. Copy, paste and the button refresh treat 0 as no
// record shown.
qint64 CatalogueForm::keyValue() const { return qint64(db::Val(box(QStringLiteral("txtBookID"))->text())); }

void CatalogueForm::clearBoxes() {
    Batch batch(typeAhead_);
    const QString search = txtSearch->text();
    const QString search1 = txtSearch1->text();
    for (QLineEdit* edit : boxes_)
        edit->clear();
    txtSearch->setText(search);
    txtSearch1->setText(search1);
}

// Columns are matched without regard to letter case, and a column with no box is skipped.
void CatalogueForm::showColumns(const Record& row, const QStringList& columns) {
    Batch batch(typeAhead_);
    for (const QString& column : columns)
        if (QLineEdit* edit = columnBoxes_.value(column.toLower()))
            edit->setText(displayText(row.value(column)));
}

// Columns with no box are left out of the result. The others keep the caller's spelling as the
// key, with a number or the text as the value.
Record CatalogueForm::readColumns(const QStringList& columns) const {
    Record values;
    for (const QString& column : columns) {
        const QString key = column.toLower();
        QLineEdit* edit = columnBoxes_.value(key);
        if (!edit)
            continue;
        if (numberColumns_.value(key))
            values.insert(column, db::Val(edit->text()));
        else
            values.insert(column, edit->text());
    }
    return values;
}

void CatalogueForm::showList(const ListSearch& search) {
    QStringList fields;
    for (const ui::ListColumn& c : listModel_->columns())
        fields << c.field;
    // Uses the fields of the columns the list already has, so setListColumns must run before the
    // first search.
    const ListQuery list = listQuery(core::mainDb(), kind_, search, fields);
    QList<ui::ListOrder> order;
    for (const QString& field : list.order)
        order << ui::ListOrder{field, Qt::AscendingOrder, list.sorted};
    listModel_->setQuery(core::mainDb(), list.select, list.params, QStringLiteral("BookID"), order);
    // The first row becomes current, so Return in the list opens it without a click first.
    if (listModel_->rowCount() > 0)
        LV1->setCurrentIndex(listModel_->index(0, 0));
}

ListSearch CatalogueForm::listSearch() const {
    ListSearch s;
    s.sessionId = core::CurrentSessionID;
    // The combo captions are turned into column names by searchColumn.
    s.field1 = searchColumn(cboSearch->currentText());
    s.text1 = txtSearch->text();
    s.field2 = searchColumn(cboSearch1->currentText());
    s.text2 = txtSearch1->text();
    return s;
}

void CatalogueForm::selectFocusedText() {
    // Acts only on a line edit inside this screen, never on one in another window.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit))
        edit->selectAll();
}

void CatalogueForm::cmdAdd_Click() {
    ui::errorTrap([&] {
        // The Add caption starts a new entry; any other caption, such as Save or Update, stores
        // the entry.
        if (state() == QLatin1String("&Add"))
            addNew();
        else
            saveOrUpdate();
    });
}

void CatalogueForm::cmdCopy_Click() {
    ui::errorTrap([&] {
        // 0 means no record is shown, and then nothing goes to the clipboard.
        if (keyValue() == 0) {
            ui::msgBox(QStringLiteral("No Entry to Copy"));
            return;
        }
        copyToClipboard(core::mainDb(), kind_, keyValue());
        ui::msgBox(QStringLiteral("1 Record Copied...!"), ui::Exclamation);
    });
}

std::optional<Record> CatalogueForm::clipboardRecord(db::Database& db) {
    const auto key = clipboardKey(db, kind_);
    // Empty both when the clipboard has no key and when the row it names no longer reads; the same
    // message is shown in either case.
    const auto source = key ? readRow(db, kind_, *key) : std::nullopt;
    if (!source)
        ui::msgBox(QStringLiteral("No Entry to Paste"));
    return source;
}

void CatalogueForm::showPasted(const Record& source, const QString& number, const QStringList& columns) {
    // Puts the screen into the Save state with the new accession number, then fills in the pasted
    // columns around it.
    UnlockEntry();
    cmdAdd->setText(QStringLiteral("&Save"));
    cmdDelete->setEnabled(false);
    cmdClose->setText(QStringLiteral("&Cancel"));
    box(QStringLiteral("txtAccessionNo"))->setText(number);
    showColumns(source, columns);
}

void CatalogueForm::clearLoanBoxes() {
    // The number boxes get "0" and the text boxes are left empty.
    for (const char* name : {"txtIssueID", "txtCardID", "txtCardNo"})
        box(QString::fromLatin1(name))->setText(QStringLiteral("0"));
    for (const char* name : {"txtName", "txtRollNo", "txtIssueDate"})
        box(QString::fromLatin1(name))->clear();
}

std::optional<Record> CatalogueForm::currentListRow() {
    const QModelIndex current = LV1->currentIndex();
    // Empty when the list has no current row. A row whose key no longer reads throws instead.
    if (!current.isValid())
        return std::nullopt;
    const qint64 key = listModel_->keyAt(current.row());
    auto row = readRow(core::mainDb(), kind_, key, core::CurrentSessionID);
    if (!row)
        throw err::noCurrentRecord();
    return row;
}

bool CatalogueForm::titleFilled() {
    if (!box(QStringLiteral("txtTitle"))->text().isEmpty())
        return true;
    ui::msgBox(QStringLiteral("Fill up Title"), ui::Information, captionTitle());
    box(QStringLiteral("txtTitle"))->setFocus();
    return false;
}

void CatalogueForm::cmdDelete_Click(const QString& noun) {
    ui::errorTrap([&] {
        // An empty key box stops here with a message, before any reading or question.
        if (box(QStringLiteral("txtBookID"))->text().isEmpty()) {
            ui::msgBox(QStringLiteral("No ") + noun + QStringLiteral(" to delete."), ui::Information, captionTitle());
            return;
        }
        const qint64 key = keyValue();
        // Checked before the question, and again below when the delete itself fails, so the reason
        // is shown in both cases.
        if (deleteRefused(key))
            return;
        const auto row = readRow(core::mainDb(), kind_, key);
        if (!row)
            throw err::noCurrentRecord();
        // "\r" breaks the lines of the question into title, author and then the question itself.
        const QString question = QStringLiteral("Title: ") + displayText(row->value(QStringLiteral("Title"))) +
                                 QStringLiteral("\rAuthor: ") + displayText(row->value(QStringLiteral("Author"))) +
                                 QStringLiteral("\r\rAre you sure you want to Delete this ") + noun + QLatin1Char('?');
        if (ui::msgBox(question, ui::YesNo | ui::Question, captionTitle()) == ui::Yes) {
            // Another desk may have issued the copy since the question.
            if (!deleteRow(core::mainDb(), kind_, key)) {
                deleteRefused(key);
                return;
            }
            listModel_->removeKey(key);
            returnToIdle();
            ui::msgBox(noun + QStringLiteral(" deleted."), ui::Information, captionTitle());
        }
        // Runs after a No answer as well as after a delete.
        UpdateCopyPasteButtons();
    });
}

void CatalogueForm::closeScreen() {
    // Set before unloading, so the focus leaving txtAccessionNo while the screen closes starts no
    // duplicate check.
    closing_ = true;
    core::unloadScreen(this);
}

}
