/*
 * Builds and runs the screen that moves pupils of one class and session to another. Four
 * type-ahead boxes pick the current session, the source class, the target session and the target
 * class, each pairing a visible name box with a hidden number box. One shared suggestion list
 * serves all four; SuggestionSource records which box last filled it, so a pick lands there. Go
 * lists the source class's pupils as checkable rows, and Transfer sends the ticked ones to
 * transferStudents and copies them into the second list. The boxes must be set up before Form_Load
 * runs, since clearing the form uses the suggestion list.
 */
#include "schooloffice/frmSessionTransfer.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/ScreenFrame.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SuggestionList.h"
#include "schooloffice/FormHelpers.h"
#include "schooloffice/StudentRecords.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace schooloffice {
namespace {

// Makes a flat two-column list; uniform row heights let a long pupil list scroll without measuring
// every row.
QTreeWidget* reportList(const QString& name, const QString& first, const QString& second, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels({first, second});
    // The second column only carries the row's number.
    list->setColumnHidden(1, true);
    return list;
}

// The refusals of this screen show only their text, under the program's title.
void refuse(const QString& text) { ui::msgBox(text, ui::OKOnly); }

}

frmSessionTransfer::frmSessionTransfer(QWidget* parent) : QWidget(parent) {
    // The first showing frames the screen without a title bar and grows it to at least 900 by 560,
    // keeping a larger hint; e.g. a 700 by 600 hint becomes 900 by 600.
    core::frameWhenFirstShown(this, core::FrameStyle::NoTitleBar, 12, 0,
                              [this] { resize(sizeHint().expandedTo(QSize(900, 560))); });
    setObjectName(QStringLiteral("frmSessionTransfer"));
    setWindowTitle(QStringLiteral("Session Transfer"));

    auto* top = new QHBoxLayout;
    top->addWidget(buildCurrentFrame());
    top->addWidget(buildNewFrame());
    auto* lower = new QHBoxLayout;
    lower->addWidget(buildClassesFrame(), 1);
    lower->addWidget(buildCategoryFrame(), 1);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(lower, 1);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addWidget(buildRightColumn());

    // The four number boxes live in a hidden group: they hold the ids picked in the visible name
    // boxes and are read through numberIn.
    auto* hidden = new QGroupBox(this);
    auto* hiddenForm = new QFormLayout(hidden);
    txtSessionID = ui::namedBox(QStringLiteral("txtSessionID"), hidden);
    txtClassID = ui::namedBox(QStringLiteral("txtClassID"), hidden);
    txtSessionID1 = ui::namedBox(QStringLiteral("txtSessionID1"), hidden);
    txtClassID1 = ui::namedBox(QStringLiteral("txtClassID1"), hidden);
    for (QLineEdit* b : {txtSessionID, txtClassID, txtSessionID1, txtClassID1})
        hiddenForm->addRow(b->objectName(), b);
    hidden->hide();

    // setUpBoxes must come before Form_Load, whose clearing of the form calls into the suggestion
    // list that setUpBoxes creates.
    setUpBoxes();
    connect(cmdGo, &QPushButton::clicked, this, &frmSessionTransfer::cmdGo_Click);
    connect(chkSelectAll, &QCheckBox::clicked, this, &frmSessionTransfer::chkSelectAll_Click);
    connect(txtTransfer, &QPushButton::clicked, this, &frmSessionTransfer::txtTransfer_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSessionTransfer::cmdClose_Click);
    ui::errorTrap([&] { Form_Load(); });
}

QWidget* frmSessionTransfer::buildCurrentFrame() {
    fraFeesInformation = new QGroupBox(QStringLiteral("Current Session Info"), this);
    fraFeesInformation->setObjectName(QStringLiteral("fraFeesInformation"));
    auto* form = new QFormLayout(fraFeesInformation);
    txtSessionName = ui::namedBox(QStringLiteral("txtSessionName"), fraFeesInformation);
    txtClassName = ui::namedBox(QStringLiteral("txtClassName"), fraFeesInformation);
    cmdGo = ui::namedButton(QStringLiteral("cmdGo"), QStringLiteral("&Go"), fraFeesInformation);
    form->addRow(QStringLiteral("Current Session"), txtSessionName);
    form->addRow(QStringLiteral("From Class"), txtClassName);
    form->addRow(QString(), cmdGo);
    return fraFeesInformation;
}

QWidget* frmSessionTransfer::buildNewFrame() {
    fraNewSession = new QGroupBox(QStringLiteral("New Session Info"), this);
    fraNewSession->setObjectName(QStringLiteral("fraNewSession"));
    auto* form = new QFormLayout(fraNewSession);
    txtSessionName1 = ui::namedBox(QStringLiteral("txtSessionName1"), fraNewSession);
    txtClassName1 = ui::namedBox(QStringLiteral("txtClassName1"), fraNewSession);
    form->addRow(QStringLiteral("Transfer to Session"), txtSessionName1);
    form->addRow(QStringLiteral("To new class"), txtClassName1);
    return fraNewSession;
}

QWidget* frmSessionTransfer::buildRightColumn() {
    auto* column = new QWidget(this);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), column);
    lblHeading = ui::namedLabel(QStringLiteral("lblHeading"), QStringLiteral("SESSION TRANSFER"), column);
    QFont f = lblHeading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    lblHeading->setFont(f);
    lblHeading->setAlignment(Qt::AlignCenter);
    lvwTemp = new QTreeView(column);
    lvwTemp->setObjectName(QStringLiteral("lvwTemp"));
    lvwTemp->setRootIsDecorated(false);
    lvwTemp->setFixedWidth(220);
    v->addWidget(cmdClose);
    v->addWidget(lblHeading);
    v->addWidget(lvwTemp, 1);
    return column;
}

QWidget* frmSessionTransfer::buildClassesFrame() {
    fraClasses = new QGroupBox(QStringLiteral("Select Students to upgrade to next class"), this);
    fraClasses->setObjectName(QStringLiteral("fraClasses"));
    auto* v = new QVBoxLayout(fraClasses);
    lvClass = reportList(QStringLiteral("lvClass"), QStringLiteral("Class"), QStringLiteral("ClassID"), fraClasses);
    chkSelectAll = new QCheckBox(QStringLiteral("Select All"), fraClasses);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    txtTransfer = ui::namedButton(QStringLiteral("txtTransfer"), QStringLiteral("Transfer the Selected Students to Next Class"),
                                  fraClasses);
    v->addWidget(lvClass, 1);
    v->addWidget(chkSelectAll);
    v->addWidget(txtTransfer);
    return fraClasses;
}

QWidget* frmSessionTransfer::buildCategoryFrame() {
    fraCategory = new QGroupBox(QStringLiteral("List of Students got upgraded to next class"), this);
    fraCategory->setObjectName(QStringLiteral("fraCategory"));
    lvCategory = reportList(QStringLiteral("lvCategory"), QStringLiteral("Category"), QStringLiteral("CategoryID"),
                            fraCategory);
    (new QVBoxLayout(fraCategory))->addWidget(lvCategory);
    return fraCategory;
}

void frmSessionTransfer::setUpBoxes() {
    // Index 0 stays unused so boxes are numbered 1 to 4; boxes 1 and 3 offer sessions, 2 and 4
    // classes, and an empty box on Enter sends focus to box 1, 1, 2 and 3 respectively.
    boxes_[1] = {txtSessionName, txtSessionID, {}, true, 1};
    boxes_[2] = {txtClassName, txtClassID, {}, false, 1};
    boxes_[3] = {txtSessionName1, txtSessionID1, {}, true, 2};
    boxes_[4] = {txtClassName1, txtClassID1, {}, false, 3};

    // Each widget here points Tab to the next one, so a widget added to the screen must be placed
    // in this list to be reached by Tab.
    QWidget* order[] = {txtSessionName, txtClassName, cmdGo,  txtSessionName1, txtClassName1, lvClass,
                        lvCategory,     cmdClose,     lvwTemp, chkSelectAll,   txtTransfer};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    suggest_ = new ui::SuggestionList(lvwTemp, keys_, this);
    suggest_->setHeaders({QStringLiteral("Fees"), QStringLiteral("ID")});
    // The second column only carries the row's number.
    lvwTemp->setColumnHidden(1, true);
    suggest_->setPickHandler([this] { pick(); });
    // F3 reaching this handler opens the session screen only when the list was last filled for a
    // session box.
    suggest_->setKeyHandler([this](int key) {
        if (key == ui::vbKeyF3 && boxes_[SuggestionSource].sessions)
            ui::showScreen(QStringLiteral("frmSession"));
    });
    for (int n = 1; n <= 4; ++n) {
        QLineEdit* name = boxes_[n].name;
        // KeyBox is set before the key is handled so TypeAheadKeyDown knows which box it came
        // from; k is passed on by value and left as it was.
        keys_->onKeyDown(name, [this, n](int& k, int) {
            KeyBox = n;
            TypeAheadKeyDown(k);
        });
        connect(name, &QLineEdit::textChanged, this, [this, n] { boxChanged(n); });
        onFocusIn(name, [this, n] {
            ui::errorTrap([&] {
                ResetTextBoxColors();
                refresh(n);
                highlightBox(this, boxes_[n].name);
            });
        });
    }
}

void frmSessionTransfer::Form_Load() {
    ClearTransferForm();
    core::OpenMainDatabase();
    ResetTextBoxColors();
    const auto current = sessionById(core::mainDb(), core::CurrentSessionID);
    if (!current)
        throw err::noCurrentRecord();
    txtSessionID->setText(QString::number(current->id));
    // The pick is stored before the name is set: setText fires boxChanged, which keeps
    // txtSessionID only because the name then equals picked, and shows the suggestions for box 1.
    boxes_[1].picked = current->name;
    txtSessionName->setText(current->name);
}

void frmSessionTransfer::ClearTransferForm() {
    for (int n = 1; n <= 4; ++n)
        boxes_[n].picked.clear();
    // Emptied quietly: the suggestions are emptied below anyway.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
    suggest_->clear();
    lvCategory->clear();
    lvClass->clear();
}

void frmSessionTransfer::ResetTextBoxColors() { resetTextBoxColors(this); }

// db::Val turns the box's text into a number; an empty or non-numeric number box gives 0, which
// the Go and Transfer checks treat as nothing picked.
qint64 frmSessionTransfer::numberIn(int box) const { return qint64(db::Val(boxes_[box].number->text())); }

void frmSessionTransfer::boxChanged(int box) {
    // A name edited after the pick is no longer the picked one: its number goes.
    if (boxes_[box].name->text() != boxes_[box].picked)
        boxes_[box].number->clear();
    ui::errorTrap([&] { refresh(box); });
}

void frmSessionTransfer::refresh(int box) {
    // Recording the box here is what tells pick() where a chosen row goes, so it must happen
    // before the list is shown.
    SuggestionSource = box;
    ShowSuggestions(box);
}

void frmSessionTransfer::ShowSuggestions(int box) {
    const ChoiceBox& b = boxes_[box];
    const QVector<Choice> found =
        b.sessions ? sessionChoices(core::mainDb(), b.name->text()) : classChoices(core::mainDb(), b.name->text());
    QList<QStringList> rows;
    for (const Choice& c : found)
        rows << QStringList{c.name, QString::number(c.id)};
    suggest_->show(b.name, rows);
    // With no id yet and exactly one hit, focus moves into the list so that single row can be
    // picked from there at once.
    if (b.number->text().isEmpty() && rows.size() == 1)
        lvwTemp->setFocus();
}

void frmSessionTransfer::TypeAheadKeyDown(int keyCode) {
    ui::errorTrap([&] {
        const ChoiceBox& b = boxes_[KeyBox];
        if (keyCode == ui::vbKeyDown) {
            suggest_->enter();
        } else if (keyCode == ui::vbKeyReturn || keyCode == ui::vbKeyRight) {
            // A box with text returns at once; an empty one refreshes its suggestions first, then
            // focus jumps, e.g. an empty new-class box sends it back to the new-session box.
            if (!b.name->text().isEmpty())
                return;
            refresh(KeyBox);
            boxes_[b.focusOnEnter].name->setFocus();
        } else if (keyCode == ui::vbKeyF3 && b.sessions) {
            // There is no screen for classes: F3 in a class box does nothing.
            ui::showScreen(QStringLiteral("frmSession"));
        }
    });
}

void frmSessionTransfer::pick() {
    const auto row = suggest_->pickedRow();
    if (!row || SuggestionSource == 0)
        return;
    ChoiceBox& b = boxes_[SuggestionSource];
    // Number and pick are stored before the name: setText triggers boxChanged, which would clear
    // the number unless the name already equals picked, and it also refreshes the list, which is
    // why hide comes after.
    b.number->setText(row->value(1));
    b.picked = row->value(0);
    b.name->setText(row->value(0));
    suggest_->hide();
    b.name->setFocus();
}

void frmSessionTransfer::cmdGo_Click() {
    ui::errorTrap([&] {
        if (numberIn(1) == 0) {
            refuse(QStringLiteral("Invalid Session..!"));
            txtSessionName->setFocus();
            return;
        }
        if (numberIn(2) == 0) {
            refuse(QStringLiteral("Invalid Class..!"));
            txtClassName->setFocus();
            return;
        }
        FillClassStudents();
    });
}

void frmSessionTransfer::FillClassStudents() {
    lvClass->clear();
    lvCategory->clear();
    QList<QTreeWidgetItem*> rows;
    // classStudents takes the class id first and then the session id; each pupil's number goes to
    // the hidden column 1, where the transfer reads it back.
    for (const ClassPupil& p : classStudents(core::mainDb(), numberIn(2), numberIn(1))) {
        auto* item = new QTreeWidgetItem({p.name, QString::number(p.studentId)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        rows << item;
    }
    lvClass->addTopLevelItems(rows);
}

void frmSessionTransfer::chkSelectAll_Click() {
    const bool all = chkSelectAll->isChecked();
    // Every current row follows the box; rows listed later by Go start unticked regardless, while
    // the box and its caption keep their last state.
    for (int i = 0; i < lvClass->topLevelItemCount(); ++i)
        lvClass->topLevelItem(i)->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    chkSelectAll->setText(all ? QStringLiteral("Unselect All") : QStringLiteral("Select All"));
}

void frmSessionTransfer::txtTransfer_Click() {
    ui::errorTrap([&] {
        // The result list is emptied before the checks, so a refused or failed transfer leaves it
        // blank.
        lvCategory->clear();
        if (numberIn(3) == 0) {
            refuse(QStringLiteral("Invalid New Session..!"));
            txtSessionName1->setFocus();
            return;
        }
        if (numberIn(4) == 0) {
            refuse(QStringLiteral("Invalid New Class..!"));
            txtClassName1->setFocus();
            return;
        }
        QVector<qint64> ticked;
        QList<QTreeWidgetItem*> moved;
        // Ticked rows give their ids from column 1 and a copy each for the result list; e.g. with
        // rows 2 and 5 of 6 ticked, two ids go to transferStudents in list order.
        for (int i = 0; i < lvClass->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = lvClass->topLevelItem(i);
            if (row->checkState(0) != Qt::Checked)
                continue;
            ticked << qint64(db::Val(row->text(1)));
            moved << new QTreeWidgetItem({row->text(0), row->text(1)});
        }
        // Until added to lvCategory the copies have no owner: on any failure they are deleted here
        // and the error goes on to the trap, so they are shown only once transferStudents returns.
        try {
            transferStudents(core::mainDb(), ticked, {numberIn(4), txtClassName1->text(), numberIn(3), txtSessionName1->text()});
        } catch (...) {
            qDeleteAll(moved);
            throw;
        }
        lvCategory->addTopLevelItems(moved);
    });
}

void frmSessionTransfer::cmdClose_Click() { core::unloadScreen(this); }

}
