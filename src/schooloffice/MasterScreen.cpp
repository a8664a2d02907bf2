/*
 * Base for the school office's list-and-entry screens. A subclass calls buildScreen with its own
 * entry frames, list headings and hidden key box, and supplies setEntryEnabled, clearForm and
 * fillList. The screen's mode lives only in the buttons: toBrowsing, toAdding and toEditing set
 * captions and enabled states, and isAdding and cmdClose_Click read the mode back by comparing
 * captions. Typing in the search box refills the list through fillList inside the screen's error
 * trap, and Refresh reaches the same path by clearing the box.
 */
#include "schooloffice/MasterScreen.h"

#include "core/Dates.h"
#include "core/ScreenFrame.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace schooloffice {
namespace {
// These captions double as mode markers, so every setText and every caption comparison must use
// these same constants, ampersand included, or the mode checks stop matching.
const QString AddCaption = QStringLiteral("&Add");
const QString SaveCaption = QStringLiteral("&Save");
const QString CloseCaption = QStringLiteral("&Close");
const QString CancelCaption = QStringLiteral("&Cancel");
}

// Formatting is left to core::displayDate, so every master screen shows dates the same way.
QString dateText(const QDate& date) { return core::displayDate(date); }

// The size is set on first show, when sizeHint reflects the layout buildScreen has made, and it
// never drops below 620 by 560 pixels.
MasterScreen::MasterScreen(const QString& objectName, ui::ErrorBox errorBox, QWidget* parent)
    : QWidget(parent), errorBox_(errorBox) {
    setObjectName(objectName);
    core::frameWhenFirstShown(this, core::FrameStyle::NoTitleBar, 12, 0,
                              [this] { resize(sizeHint().expandedTo(QSize(620, 560))); });
}

// Expects layout.entry to be built already; it is placed in the screen's layout between the
// heading and the button row.
void MasterScreen::buildScreen(const Layout& layout) {
    Label17 = ui::namedLabel(QStringLiteral("Label17"), layout.heading, this);
    QFont headingFont = Label17->font();
    // The heading takes the default font six points larger and bold, so a 9-point default becomes
    // 15.
    headingFont.setPointSize(headingFont.pointSize() + 6);
    headingFont.setBold(true);
    Label17->setFont(headingFont);
    Label17->setAlignment(Qt::AlignCenter);

    auto* buttons = new QGroupBox(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    cmdAdd = ui::namedButton(QStringLiteral("cmdAdd"), AddCaption, buttons);
    cmdUpdate = ui::namedButton(QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), buttons);
    cmdDelete = ui::namedButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), buttons);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), CloseCaption, buttons);
    for (QPushButton* b : {cmdAdd, cmdUpdate, cmdDelete, cmdClose})
        buttonRow->addWidget(b);

    auto* search = new QGroupBox(QStringLiteral("Search"), this);
    auto* searchRow = new QHBoxLayout(search);
    txtSearch = ui::namedBox(QStringLiteral("txtSearch"), search);
    cmdRefresh = ui::namedButton(QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh"), search);
    searchRow->addWidget(new QLabel(layout.searchLabel, search));
    searchRow->addWidget(txtSearch, 1);
    searchRow->addWidget(cmdRefresh);

    auto* display = new QGroupBox(QStringLiteral("Display Section"), this);
    LV1 = new QTreeWidget(display);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setAllColumnsShowFocus(true);
    LV1->setHeaderLabels(layout.listColumns);
    LV1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    (new QVBoxLayout(display))->addWidget(LV1);

    // The key box sits in a frame hidden at once, so subclasses can keep the record's number in
    // idBox without the user seeing it.
    hiddenFrame = new QGroupBox(this);
    auto* hiddenForm = new QFormLayout(hiddenFrame);
    idBox = ui::namedBox(layout.idName, hiddenFrame);
    hiddenForm->addRow(layout.idLabel, idBox);
    hiddenFrame->hide();

    auto* main = new QVBoxLayout(this);
    main->addWidget(Label17);
    main->addWidget(layout.entry);
    main->addWidget(buttons);
    main->addWidget(search);
    main->addWidget(display, 1);
    main->addWidget(hiddenFrame);

    keys_ = new ui::KeyHelper(this);
    // Enter moves the focus like Tab, and the search text is capped at 50 characters.
    keys_->setEnterAsTab(true);
    keys_->setMaxLength(txtSearch, 50);

    connect(cmdClose, &QPushButton::clicked, this, &MasterScreen::cmdClose_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &MasterScreen::cmdRefresh_Click);
    // Every change of the search text, keystroke by keystroke, refills the list; an error thrown
    // by fillList goes to this screen's error box instead of escaping the slot.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { trap([&] { fillList(); }); });
}

void MasterScreen::notice(const QString& text, const QString& title) { ui::msgBox(text, ui::Information, title); }

bool MasterScreen::ask(const QString& question, const QString& title) {
    return ui::msgBox(question, ui::YesNo | ui::Question, title) == ui::Yes;
}

// Only toAdding sets SaveCaption, so this is true from toAdding until the next toBrowsing.
bool MasterScreen::isAdding() const { return cmdAdd->text() == SaveCaption; }

void MasterScreen::toBrowsing() {
    cmdAdd->setText(AddCaption);
    for (QPushButton* b : {cmdAdd, cmdUpdate, cmdDelete})
        b->setEnabled(true);
    cmdClose->setText(CloseCaption);
    setEntryEnabled(false);
}

// While adding, Update and Delete are off, Add turns into Save and Close into Cancel.
void MasterScreen::toAdding() {
    setEntryEnabled(true);
    cmdDelete->setEnabled(false);
    cmdUpdate->setEnabled(false);
    cmdAdd->setText(SaveCaption);
    cmdClose->setText(CancelCaption);
}

// Add is switched off, but Update and Delete keep whatever state they had.
void MasterScreen::toEditing() {
    setEntryEnabled(true);
    cmdClose->setText(CancelCaption);
    cmdAdd->setEnabled(false);
}

QTreeWidgetItem* MasterScreen::rowToEdit() {
    if (isAdding()) {
        notice(QStringLiteral("Save your transaction first"), QString());
        return nullptr;
    }
    if (LV1->topLevelItemCount() == 0)
        return nullptr;
    // With no current row the first row is used, so a double-click always opens something while
    // the list has rows.
    return LV1->currentItem() ? LV1->currentItem() : LV1->topLevelItem(0);
}

// The Close button's caption decides: "&Close" unloads the screen, anything else is a cancel.
// Answering No leaves the mode and form as they were. On Yes, browsing mode is restored before
// clearForm runs.
void MasterScreen::cmdClose_Click() {
    trap([&] {
        if (cmdClose->text() == CloseCaption) {
            core::unloadScreen(this);
            return;
        }
        if (!ask(QStringLiteral("Do you want to Cancel Transaction?")))
            return;
        toBrowsing();
        clearForm();
    });
}

// Refresh works through the search box: clearing text that was there fires textChanged, whose
// handler refills the list.
void MasterScreen::cmdRefresh_Click() { txtSearch->clear(); }

}
