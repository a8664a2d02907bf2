/*
 * A fixed-size screen for editing the library's single information record. The constructor builds
 * a title, one tab page with a caption and a line edit for each kFields row, and Update and Close
 * buttons, then wires keys and loads the data. boxes_ holds the edits in kFields order, so box i
 * shows and writes the column kFields[i].column. Form_Load reads the record into company_ and
 * fills the boxes. Update copies the boxes back, writes the record, rereads it and shows it again.
 */
#include "shell/frmCompany.h"

#include "core/Databases.h"
#include "core/Procedures.h"
#include "core/ScreenFrame.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace shell {
namespace {

// Serves both as the window title and as the title of this screen's message boxes.
const QString Caption = QStringLiteral("Library Information");

struct Field {
    const char* column;
    const char* caption;
    const char* box;
    int maxLength;   // 0: no limit
};

// The column names are older than their use here; the captions say what they hold.
const Field kFields[] = {
    {"CompanyName", "Library Name", "txtCompanyName", 50}, {"DealsIn", "Institute", "txtDealsIn", 50},
    {"Address", "Address", "txtAddress", 50},              {"Address2", "Address 2", "txtAddress2", 50},
    {"City", "City", "txtCity", 50},                       {"Phone", "Phone", "txtPhone", 50},
    {"Mobile", "Mobile", "txtMobile", 50},                 {"Email", "Email", "txtEmail", 50},
    {"WebSite", "Website", "txtWebsite", 50},              {"CSTNo", "Affiliated With", "txtCSTNo", 50},
    {"ITPAN", "Librarian Name", "txtITPAN", 50},           {"TINNO", "Remarks", "txtTinNo", 0},
};

// The column names in kFields order: what readLibraryInfo is asked for, both on load and after
// each update.
QStringList columns() {
    QStringList names;
    for (const Field& f : kFields)
        names << QString::fromLatin1(f.column);
    return names;
}

}

frmCompany::frmCompany(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 12, 0);
    setObjectName(QStringLiteral("frmCompany"));
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(buildTitleBand());
    layout->addWidget(buildFields());
    layout->addWidget(buildButtons());
    // The size is fixed at the layout's size hint once all three bands are in, so the screen
    // cannot be resized.
    setFixedSize(sizeHint());

    // Tab order runs through the boxes in kFields order, then Update, then Close; buildFields must
    // already have filled boxes_.
    for (int i = 1; i < boxes_.size(); ++i)
        setTabOrder(boxes_[i - 1], boxes_[i]);
    setTabOrder(boxes_.last(), cmdUpdate);
    setTabOrder(cmdUpdate, cmdClose);

    keys_ = new ui::KeyHelper(this);
    // Enter moves on like Tab, and Close acts as the cancel button.
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    // Only rows with a nonzero maxLength get a limit, so Remarks (0) has none. Index i matches
    // kFields[i] because the boxes were built row by row.
    for (int i = 0; i < boxes_.size(); ++i)
        if (kFields[i].maxLength > 0)
            keys_->setMaxLength(boxes_[i], kFields[i].maxLength);
    // Each key typed in the phone box passes through core::KeyPressNumberList, which receives the
    // key by reference.
    keys_->onKeyPress(txtPhone, [](int& key) { core::KeyPressNumberList(key); });

    connect(cmdUpdate, &QPushButton::clicked, this, &frmCompany::cmdUpdate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCompany::cmdClose_Click);
    // Called last because it clears and fills every box, which must exist by then.
    Form_Load();
}

frmCompany::~frmCompany() = default;

QWidget* frmCompany::buildTitleBand() {
    auto* title = new QLabel(QStringLiteral("LIBRARY INFORMATION"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setFont(QFont(QStringLiteral("Courier New"), 18, QFont::Bold));
    title->setContentsMargins(12, 8, 12, 4);
    return title;
}

QWidget* frmCompany::buildFields() {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    // One page, nothing to turn to: the keyboard goes from box to box only, so
    // the screen opens with it in the first box.
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(7);
    QFont captionFont(QStringLiteral("Tahoma"));
    captionFont.setPointSizeF(8.25);
    captionFont.setBold(true);
    const QFont boxFont(QStringLiteral("Trebuchet MS"), 12, QFont::Bold);
    QPalette boxPalette = palette();
    boxPalette.setColor(QPalette::Base, ui::oleColor(0x80000018));

    for (int row = 0; row < int(std::size(kFields)); ++row) {
        const Field& f = kFields[row];
        auto* label = new QLabel(QString::fromLatin1(f.caption), page);
        label->setFont(captionFont);
        auto* box = new QLineEdit(page);
        box->setObjectName(QString::fromLatin1(f.box));
        box->setFont(boxFont);
        box->setPalette(boxPalette);
        box->setMinimumWidth(ui::twipsToPixels(5400));
        // The black block behind each box, a little to the right and below.
        auto* shadow = new QGraphicsDropShadowEffect(box);
        shadow->setOffset(ui::twipsToPixels(45), ui::twipsToPixels(45));
        // With zero blur the effect is a hard-edged copy of the box's shape rather than a soft
        // shadow.
        shadow->setBlurRadius(0);
        shadow->setColor(Qt::black);
        box->setGraphicsEffect(shadow);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        boxes_ << box;
    }
    // These are fixed rows of kFields (row 0 CompanyName, row 5 Phone); reordering kFields means
    // changing these indexes too.
    txtCompanyName = boxes_[0];
    txtPhone = boxes_[5];
    tabs->addTab(page, QStringLiteral("Library Info"));
    return tabs;
}

QWidget* frmCompany::buildButtons() {
    auto* band = new QWidget(this);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(8, 0, 8, 0);
    cmdUpdate = ui::namedButton(QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), QStyle::SP_DialogSaveButton, band);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), QStyle::SP_DialogCloseButton, band);
    row->addStretch();
    row->addWidget(cmdUpdate);
    row->addWidget(cmdClose);
    return band;
}

// ui::errorTrap catches a failure in any step. The boxes are cleared first, so a failed open or
// read leaves them empty.
void frmCompany::Form_Load() {
    ui::errorTrap([&] {
        ClearTextBoxes();
        core::OpenMainDatabase();
        company_ = readLibraryInfo(core::mainDb(), columns());
        ShowCompanyInfo();
    });
}

void frmCompany::ClearTextBoxes() {
    for (QLineEdit* box : boxes_)
        box->clear();
}

// A column missing from company_ shows as an empty box through value().
void frmCompany::ShowCompanyInfo() {
    for (int i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setText(company_.value(QString::fromLatin1(kFields[i].column)));
}

// Sets each listed column in company_ from its box; keys not in kFields are left as they are.
void frmCompany::WriteCompanyInfo() {
    for (int i = 0; i < boxes_.size(); ++i)
        company_.insert(QString::fromLatin1(kFields[i].column), boxes_[i]->text());
}

void frmCompany::cmdUpdate_Click() {
    ui::errorTrap([&] {
        // An empty library name stops the update with a message and puts focus back in that box,
        // before anything is written.
        if (txtCompanyName->text().isEmpty()) {
            ui::msgBox(QStringLiteral("Fill up Company Name"), ui::OKOnly | ui::Information, Caption);
            txtCompanyName->setFocus();
            return;
        }
        // A failure anywhere in the copy or the write stores nothing and says nothing of success.
        WriteCompanyInfo();
        writeLibraryInfo(core::mainDb(), company_);
        // Rereading after the write shows what the database now holds rather than what was typed.
        company_ = readLibraryInfo(core::mainDb(), columns());
        ClearTextBoxes();
        ShowCompanyInfo();
        ui::msgBox(QStringLiteral("Company Updated"), ui::OKOnly | ui::Information, Caption);
    });
}

void frmCompany::cmdClose_Click() { core::unloadScreen(this); }

}
