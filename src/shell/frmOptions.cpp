/*
 * Builds the fixed-size options screen: a title band with Close, then a grid of boxes for the
 * second language, its font, the barcode prefix and the ISBN caption, plus the slip check box.
 * Form_Load opens the main database, reads the stored row into options_ and shows it. Update
 * copies the boxes back into options_ and writes it, all inside one errorTrap. The helper rules
 * languageShown, fontShown, printSlipShown and fontToStore convert between stored values and what
 * the boxes show.
 */
#include "shell/frmOptions.h"

#include "core/Databases.h"
#include "core/ScreenFrame.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "shell/LibraryRecords.h"
#include "shell/OptionsRules.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace shell {
namespace {

// Built once on first use and then shared by every entry box and the language box.
const QFont& entryFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("Calibri"));
        f.setPointSizeF(14.25);
        f.setBold(true);
        return f;
    }();
    return font;
}

QLineEdit* entryBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFont(entryFont());
    return box;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}

frmOptions::frmOptions(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 12, 0);
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("OPTIONS"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(buildTitleBand());
    layout->addWidget(buildSettings());
    // The size is fixed from the layout's hint, so every child has to be added before this line.
    setFixedSize(sizeHint());

    // Tab moves Close, language, font, Update, barcode prefix, ISBN caption, check box.
    setTabOrder(cmdClose, cboAlternateLanguage);
    setTabOrder(cboAlternateLanguage, txtFontName);
    setTabOrder(txtFontName, cmdUpdate);
    setTabOrder(cmdUpdate, txtBarcodePrefix);
    setTabOrder(txtBarcodePrefix, txtISBNLabel);
    setTabOrder(txtISBNLabel, chkPrintSlip);

    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmOptions::cmdUpdate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmOptions::cmdClose_Click);
    Form_Load();
}

frmOptions::~frmOptions() = default;

QWidget* frmOptions::buildTitleBand() {
    auto* band = new QWidget(this);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor(255, 239, 213));
    band->setPalette(palette);
    auto* row = new QHBoxLayout(band);
    auto* title = new QLabel(QStringLiteral("OPTIONS"), band);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setFont(QFont(QStringLiteral("Verdana"), 18, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: #8b0000;"));
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), QStyle::SP_DialogCloseButton, band);
    row->addWidget(title);
    row->addStretch();
    row->addWidget(cmdClose);
    return band;
}

QWidget* frmOptions::buildSettings() {
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 8, 16, 0);
    grid->setHorizontalSpacing(12);

    cboAlternateLanguage = new QComboBox(panel);
    cboAlternateLanguage->setObjectName(QStringLiteral("cboAlternateLanguage"));
    cboAlternateLanguage->setEditable(true);
    cboAlternateLanguage->setInsertPolicy(QComboBox::NoInsert);
    cboAlternateLanguage->setFont(entryFont());
    // The large type is the box's; its drop-down list reads like every other list
    // (the combo box's own list would draw its rows in the box's type).
    auto* list = new QListView(cboAlternateLanguage);
    cboAlternateLanguage->setView(list);
    QFont ordinary = font();
    // Marking every property as set stops the view from taking the combo box's large bold type
    // through font inheritance.
    ordinary.setResolveMask(QFont::AllPropertiesResolved);
    list->setFont(ordinary);
    {
        // No change signals fire while the list is filled and then cleared, and the box shows no
        // language until ShowOptions sets one.
        const QSignalBlocker quiet(cboAlternateLanguage);
        cboAlternateLanguage->addItems({QStringLiteral("None"), QStringLiteral("Hindi"), QStringLiteral("Punjabi")});
        cboAlternateLanguage->setCurrentIndex(-1);
        cboAlternateLanguage->setEditText(QString());
    }
    txtFontName = entryBox(QStringLiteral("txtFontName"), panel);
    txtBarcodePrefix = entryBox(QStringLiteral("txtBarcodePrefix"), panel);
    txtISBNLabel = entryBox(QStringLiteral("txtISBNLabel"), panel);
    chkPrintSlip = new QCheckBox(QStringLiteral("Print Slip on Book Issue"), panel);
    chkPrintSlip->setObjectName(QStringLiteral("chkPrintSlip"));
    cmdUpdate = ui::namedButton(QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), QStyle::SP_DialogSaveButton, panel);

    grid->addWidget(caption(QStringLiteral("Language Preferences"), panel), 0, 0);
    grid->addWidget(caption(QStringLiteral("Font Name"), panel), 0, 1);
    grid->addWidget(cboAlternateLanguage, 1, 0);
    grid->addWidget(txtFontName, 1, 1);
    grid->addWidget(cmdUpdate, 1, 2);
    grid->addWidget(caption(QStringLiteral("Set Barcode Prefix"), panel), 2, 0);
    grid->addWidget(txtBarcodePrefix, 2, 1);
    grid->addWidget(caption(QStringLiteral("Write ISBN No.  as"), panel), 3, 0);
    grid->addWidget(txtISBNLabel, 3, 1);
    grid->addWidget(chkPrintSlip, 4, 0, 1, 2);
    grid->setColumnMinimumWidth(0, 200);
    grid->setColumnMinimumWidth(1, 200);
    return panel;
}

void frmOptions::Form_Load() {
    ui::errorTrap(
        [&] {
            core::OpenMainDatabase();
            // Any failure here, including opening the database, is shown as an information box and
            // leaves the boxes as built.
            options_ = readOptions(core::mainDb());
            ShowOptions();
        },
        ui::ErrorBox::Information);
}

void frmOptions::ShowOptions() {
    const StoredOptions& row = options_;
    // An empty stored prefix or caption leaves its box unchanged, which is empty on first load.
    if (!row.barcodePrefix.toString().isEmpty())
        txtBarcodePrefix->setText(row.barcodePrefix.toString());
    if (!row.isbnLabel.toString().isEmpty())
        txtISBNLabel->setText(row.isbnLabel.toString());
    cboAlternateLanguage->setEditText(languageShown(row.language));
    // Must follow the setEditText above: the font shown depends on the language text just placed
    // in the editable box.
    txtFontName->setText(fontShown(row.font, cboAlternateLanguage->currentText()));
    chkPrintSlip->setChecked(printSlipShown(row.printSlip));
}

void frmOptions::SaveOptions() {
    options_.barcodePrefix = txtBarcodePrefix->text();
    options_.isbnLabel = txtISBNLabel->text();
    options_.language = cboAlternateLanguage->currentText();
    options_.font = fontToStore(cboAlternateLanguage->currentText(), txtFontName->text());
    // The slip choice is stored as "Y" or "N".
    options_.printSlip = chkPrintSlip->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

void frmOptions::cmdUpdate_Click() {
    ui::errorTrap(
        [&] {
            // A failure anywhere in the copy or the write stores nothing and says nothing of success.
            SaveOptions();
            // options_ keeps the copied values even when this write throws.
            writeOptions(core::mainDb(), options_);
            ui::msgBox(QStringLiteral("Options updated"), ui::OKOnly | ui::Information, QStringLiteral(""));
        },
        ui::ErrorBox::Information);
}

void frmOptions::cmdClose_Click() { core::unloadScreen(this); }

}
