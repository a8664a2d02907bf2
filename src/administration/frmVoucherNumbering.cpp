/*
 * Lets the user view and change the numbering method of a voucher type. Clicking a type reads its
 * stored method into the read-only box and sets typeLoaded_, and only then does Change open the
 * method combo and OK. OK stores a different method through changeNumberingMethod, first asking
 * for confirmation when methodRenumbers says the choice renumbers. chosenType_ and typeLoaded_
 * carry the clicked type from the list handler to both buttons.
 */
#include "administration/frmVoucherNumbering.h"

#include "administration/VoucherNumberingRules.h"
#include "core/Databases.h"
#include "core/ScreenFrame.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace administration {

frmVoucherNumbering::frmVoucherNumbering(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::NoTitleBar, 12, 0);
    setObjectName(QStringLiteral("frmVoucherNumbering"));
    setWindowTitle(QStringLiteral("VOUCHER NUMBERING"));
    auto* heading = ui::namedLabel(QStringLiteral("Label3"), QStringLiteral("VOUCHER NUMBERING"), this);
    QFont font = heading->font();
    font.setPointSize(13);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);

    lstVoucherType = new QListWidget(this);
    lstVoucherType->setObjectName(QStringLiteral("lstVoucherType"));
    // RegnNo is the only type offered.
    lstVoucherType->addItem(QStringLiteral("RegnNo"));
    txtVoucherNumbering = ui::namedBox(QStringLiteral("txtVoucherNumbering"), this);
    // The box only shows the stored method; a new method is chosen in the combo.
    txtVoucherNumbering->setReadOnly(true);
    cmdChange = ui::namedButton(QStringLiteral("cmdChange"), QStringLiteral("Change"), this);
    cboVoucherNumbering = new QComboBox(this);
    cboVoucherNumbering->setObjectName(QStringLiteral("cboVoucherNumbering"));
    cboVoucherNumbering->addItems(numberingMethods());
    // With index -1 the combo shows no method until cmdChange_Click preselects one.
    cboVoucherNumbering->setCurrentIndex(-1);
    cboVoucherNumbering->setEnabled(false);
    cmdOK = ui::namedButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    // Nothing to change before a type's method is shown: OK would store a
    // method for no type and call it a success.
    cmdChange->setEnabled(false);
    cmdOK->setEnabled(false);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label1"), QStringLiteral("Voucher Type"), this), 1, 0);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label2"), QStringLiteral("Voucher Numbering"), this), 1, 1, 1, 2);
    grid->addWidget(lstVoucherType, 2, 0, 3, 1);
    grid->addWidget(txtVoucherNumbering, 2, 1);
    grid->addWidget(cmdChange, 2, 2);
    grid->addWidget(cboVoucherNumbering, 3, 1);
    grid->addWidget(cmdOK, 3, 2);
    grid->addWidget(cmdClose, 5, 2);
    lstVoucherType->setMaximumHeight(110);
    setMinimumWidth(420);

    auto* keys = new ui::KeyHelper(this);
    keys->setEnterAsTab(true);
    keys->setCancelButton(cmdClose);
    connect(lstVoucherType, &QListWidget::itemClicked, this, [this] { lstVoucherType_Click(); });
    connect(cmdChange, &QPushButton::clicked, this, &frmVoucherNumbering::cmdChange_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmVoucherNumbering::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmVoucherNumbering::cmdClose_Click);
    Form_Load();
}

void frmVoucherNumbering::Form_Load() {
    txtVoucherNumbering->clear();
    ui::errorTrap([] {
        core::OpenMainDatabase();
        // Read for its failure only: a database without the table is told at load.
        core::mainDb().query(QStringLiteral("SELECT * FROM VoucherNumbering"));
    });
}

void frmVoucherNumbering::lstVoucherType_Click() {
    ui::errorTrap([this] {
        QListWidgetItem* item = lstVoucherType->currentItem();
        // No current item leaves chosenType_ empty.
        chosenType_ = item ? item->text() : QString();
        // Everything is turned off and typeLoaded_ cleared before the read, so if
        // storedNumberingMethod throws, errorTrap catches it and Change and OK stay disabled.
        cboVoucherNumbering->setEnabled(false);
        cmdOK->setEnabled(false);
        cmdChange->setEnabled(false);
        typeLoaded_ = false;
        txtVoucherNumbering->setText(storedNumberingMethod(core::mainDb(), chosenType_));
        typeLoaded_ = true;
        cmdChange->setEnabled(true);
    });
}

void frmVoucherNumbering::cmdChange_Click() {
    if (!typeLoaded_)
        return;   // nothing to change before a type's method is shown
    ui::errorTrap([this] {
        cboVoucherNumbering->setEnabled(true);
        cmdOK->setEnabled(true);
        // The stored method is preselected when it is one of the listed methods; otherwise the
        // combo keeps its previous selection.
        const int at = numberingMethods().indexOf(txtVoucherNumbering->text());
        if (at >= 0)
            cboVoucherNumbering->setCurrentIndex(at);
        cboVoucherNumbering->setFocus();
    });
}

void frmVoucherNumbering::cmdOK_Click() {
    if (!typeLoaded_)
        return;
    ui::errorTrap([this] {
        const QString desired = cboVoucherNumbering->currentText();
        const QString present = txtVoucherNumbering->text();
        // An empty or unchanged choice stores nothing and shows no message.
        if (desired.isEmpty() || desired == present)
            return;
        // Only renumbering methods need the confirmation question.
        const bool renumber = methodRenumbers(desired);
        if (renumber) {
            const QString question = QStringLiteral("This action will disturb your existing voucher numbering. \n") +
                                     QStringLiteral("Voucher Type:  ") + chosenType_ + QLatin1Char('\n') +
                                     QStringLiteral("Present Voucher Numbering: ") + present + QLatin1Char('\n') +
                                     QStringLiteral("Desired Voucher Numbering:  ") + desired + QLatin1Char('\n') +
                                     QStringLiteral("The changes applied will be irreversible\nDo you wish to continue");
            // Any answer but Yes cancels before anything is stored.
            if (ui::msgBox(question, ui::YesNo | ui::Critical, QStringLiteral("")) != ui::Yes)
                return;
        }
        changeNumberingMethod(core::mainDb(), chosenType_, desired);
        // The extra "Records Updated" message appears only for a renumbering change to RegnNo; its
        // two branches differ only in the box's icon and title.
        if (renumber && chosenType_ == QLatin1String("RegnNo")) {
            if (desired == QLatin1String("Not Required"))
                ui::msgBox(QStringLiteral("Records Updated"), ui::OKOnly | ui::Information, QStringLiteral(""));
            else
                ui::msgBox(QStringLiteral("Records Updated"), ui::OKOnly);
        }
        // Shown after every store that completes without a trapped error.
        ui::msgBox(QStringLiteral("Voucher Numbering Changed Successfully"), ui::OKOnly | ui::Information, QStringLiteral(""));
    });
}

void frmVoucherNumbering::cmdClose_Click() { core::unloadScreen(this); }

}
