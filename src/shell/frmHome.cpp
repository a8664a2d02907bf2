/*
 * Builds the home screen as a fixed-size grid of launcher buttons around two branding panels and a
 * look-up panel, then relabels the branding from the stored branding row. Each launcher opens
 * another screen by name through core::OpenFromCommand. Each of the four look-up tabs pairs a box
 * with an OK button that runs search with its own LookupBy, filling hits_ (shown in LV1) from the
 * main database. Clicking, double-clicking or releasing a key in LV1 takes the number leading its
 * first column as the book id, and either lists that copy's status lines in LV2 or opens the book
 * for change.
 */
#include "shell/frmHome.h"

#include "core/Databases.h"
#include "core/Pictures.h"
#include "core/RecordHandOff.h"
#include "core/ScreenFrame.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/StandardIcons.h"
#include "shell/BookLookup.h"
#include "shell/MdiMain.h"
#include "shell/ShellPictures.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {
namespace {

// Centred label in Times New Roman at the given point size, bold or normal.
QLabel* brandLabel(const QString& name, const QString& text, int pointSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(QFont(QStringLiteral("Times New Roman"), pointSize, bold ? QFont::Bold : QFont::Normal));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Horizontal rule drawn in brown, set between the branding lines.
QFrame* line(const QString& name, QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setObjectName(name);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #8b4513;"));
    return rule;
}

// A flat list with one column per header; widths are given in twips and converted to pixels.
QTreeWidget* listView(const QString& name, const QStringList& headers, const QList<int>& widthsTwips, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(headers);
    // A width of 0 hides its column. Columns past the end of the width list keep their default
    // width.
    for (int i = 0; i < widthsTwips.size(); ++i) {
        if (widthsTwips[i] == 0)
            list->hideColumn(i);
        else
            list->setColumnWidth(i, ui::twipsToPixels(widthsTwips[i]));
    }
    return list;
}

// Height that shows the header, `rows` lines and the horizontal scroll bar of a list.
int heightForRows(QTreeWidget* list, int rows) {
    // A throwaway row is added only to measure one row's height. Clearing the list afterwards
    // means this must run before real rows are added.
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Ag")}));
    const int row = list->sizeHintForRow(0);
    list->clear();
    // For example, with a header of 20 px, rows of 18 px, a scroll bar of 17 px and a frame of 1
    // px, four rows give 20 + 72 + 17 + 2 = 111 px.
    return list->header()->sizeHint().height() + rows * row + list->horizontalScrollBar()->sizeHint().height() +
           2 * list->frameWidth();
}

// The product's maker in two parts: up to and with the first blank, and from
// that blank on. A name without a blank stays whole on the first part.
QPair<QString, QString> splitMaker(const QString& company) {
    // For "Tomevale Software" the blank is at 8, giving "TOMEVALE " and " SOFTWARE", which matches
    // the labels' built-in text.
    const int blank = int(company.indexOf(QLatin1Char(' ')));
    if (blank < 0)
        return {company.toUpper(), QString()};
    return {company.left(blank + 1).toUpper(), company.mid(blank).toUpper()};
}

}

frmHome::frmHome(QWidget* parent) : QWidget(parent) {
    // Size is fixed: 15210 by 9810 twips, converted to pixels.
    core::frameWhenFirstShown(this, core::FrameStyle::NoTitleBar, 15, 15);
    setObjectName(QStringLiteral("frmHome"));
    setFixedSize(ui::twipsToPixels(15210), ui::twipsToPixels(9810));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(255, 224, 192));
    setPalette(palette);

    // Four rows by five columns. The look-up panel spans rows 1–2 and columns 1–3. Column 2 and
    // rows 1–2 take any spare room, so the launchers keep their fixed size.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(ui::twipsToPixels(240), ui::twipsToPixels(240), ui::twipsToPixels(240), ui::twipsToPixels(240));
    grid->setSpacing(ui::twipsToPixels(105));
    grid->addWidget(launcher(QStringLiteral("Command1"), QStringLiteral("New Book Entry"), QStyle::SP_FileDialogNewFolder, &frmHome::Command1_Click), 0, 0);
    grid->addWidget(launcher(QStringLiteral("Command11"), QStringLiteral("Book Issue"), QStyle::SP_ArrowRight, &frmHome::Command11_Click), 0, 1);
    grid->addWidget(buildTopBranding(), 0, 2);
    grid->addWidget(launcher(QStringLiteral("Command12"), QStringLiteral("Book Receipt"), QStyle::SP_ArrowLeft, &frmHome::Command12_Click), 0, 3);
    grid->addWidget(launcher(QStringLiteral("Command7"), QStringLiteral("List Of Books"), QStyle::SP_FileDialogListView, &frmHome::Command7_Click), 0, 4);
    grid->addWidget(launcher(QStringLiteral("Command2"), QStringLiteral("Library Card Entry"), QStyle::SP_FileDialogDetailedView, &frmHome::Command2_Click), 1, 0);
    grid->addWidget(launcher(QStringLiteral("Command3"), QStringLiteral("Create Group"), QStyle::SP_DirIcon, &frmHome::Command3_Click), 2, 0);
    grid->addWidget(buildLookup(), 1, 1, 2, 3);
    grid->addWidget(launcher(QStringLiteral("Command8"), QStringLiteral("Book Issue Register"), QStyle::SP_FileDialogInfoView, &frmHome::Command8_Click), 1, 4);
    grid->addWidget(launcher(QStringLiteral("Command9"), QStringLiteral("Book Receipt Register"), QStyle::SP_FileDialogContentsView, &frmHome::Command9_Click), 2, 4);
    grid->addWidget(launcher(QStringLiteral("Command4"), QStringLiteral("Pending Books"), QStyle::SP_MessageBoxWarning, &frmHome::Command4_Click), 3, 0);
    grid->addWidget(launcher(QStringLiteral("Command6"), QStringLiteral("User Info"), QStyle::SP_ComputerIcon, &frmHome::Command6_Click), 3, 1);
    grid->addWidget(buildBottomBranding(), 3, 2);
    grid->addWidget(launcher(QStringLiteral("Command5"), QStringLiteral("E&xit"), QStyle::SP_DialogCloseButton, &frmHome::Command5_Click), 3, 3);
    grid->addWidget(launcher(QStringLiteral("Command10"), QStringLiteral("Ledger"), QStyle::SP_DriveFDIcon, &frmHome::Command10_Click), 3, 4);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(2, 1);

    // This has to come after buildLookup (run while filling the grid above), because that call
    // creates the three boxes bound here.
    keys_ = new ui::KeyHelper(this);
    // Makes a key handler that runs the given click handler when Enter is pressed and ignores
    // every other key. The barcode box gets no Enter binding here, so its search runs only from
    // its button.
    const auto enterRuns = [](void (frmHome::*handler)(), frmHome* home) {
        return [home, handler](int& keyCode, int) {
            if (keyCode == ui::vbKeyReturn)
                (home->*handler)();
        };
    };
    keys_->onKeyDown(txtAccessionNo, enterRuns(&frmHome::cmdOK_Click, this));
    keys_->onKeyDown(txtTitle, enterRuns(&frmHome::cmdOK1_Click, this));
    keys_->onKeyDown(txtAuthor, enterRuns(&frmHome::cmdOK2_Click, this));
    // Runs last, so every branding label it may relabel already exists.
    Form_Load();
}

// The icon arrives as an int and is cast back to a style pixmap. Each button is fixed at 2295 by
// 2055 twips, and its click runs the given member handler.
QToolButton* frmHome::launcher(const QString& name, const QString& caption, int icon, void (frmHome::*handler)()) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(ui::standardIcon(QStyle::StandardPixmap(icon), this));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(ui::twipsToPixels(2295), ui::twipsToPixels(2055));
    button->setFont(QFont(QStringLiteral("MS Sans Serif"), 9, QFont::Bold));
    connect(button, &QToolButton::clicked, this, handler);
    return button;
}

QWidget* frmHome::buildTopBranding() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    lblProductName = brandLabel(QStringLiteral("lblProductName"), QStringLiteral("TOMEVALE"), 26, true, panel);
    lblComments = brandLabel(QStringLiteral("lblComments"), QStringLiteral("A Complete Library Management System"), 12, false, panel);
    layout->addStretch();
    layout->addWidget(lblProductName);
    layout->addWidget(line(QStringLiteral("Line1"), panel));
    layout->addWidget(lblComments);
    layout->addStretch();
    return panel;
}

QWidget* frmHome::buildBottomBranding() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    Label5 = brandLabel(QStringLiteral("Label5"), QStringLiteral("Developed by"), 10, false, panel);
    lblCompany1 = brandLabel(QStringLiteral("lblCompany1"), QStringLiteral("TOMEVALE "), 14, true, panel);
    lblCompany2 = brandLabel(QStringLiteral("lblCompany2"), QStringLiteral(" SOFTWARE"), 14, true, panel);
    lblSlogan = brandLabel(QStringLiteral("lblSlogan"), QStringLiteral("Every book in its place"), 11, false, panel);
    lblCompany1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCompany2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* maker = new QHBoxLayout;
    maker->setSpacing(0);
    maker->addStretch();
    maker->addWidget(lblCompany1);
    maker->addWidget(lblCompany2);
    maker->addStretch();
    layout->addStretch();
    layout->addWidget(Label5);
    layout->addLayout(maker);
    layout->addWidget(line(QStringLiteral("Line2"), panel));
    layout->addWidget(lblSlogan);
    layout->addStretch();
    return panel;
}

// box and button are out-parameters: the caller's member pointers are set here. The frame has no
// parent until addTab takes it.
QWidget* frmHome::lookupTab(const QString& label, QLineEdit*& box, const QString& boxName, QPushButton*& button,
                            const QString& buttonName) {
    auto* frame = new QGroupBox;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 4, 6, 4);
    box = new QLineEdit(frame);
    box->setObjectName(boxName);
    box->setFont(QFont(QStringLiteral("Trebuchet MS"), 12, QFont::Bold));
    button = new QPushButton(QStringLiteral("&OK"), frame);
    button->setObjectName(buttonName);
    // Keeps the OK button from acting as the default button, so Enter in a box reaches only the
    // key handler set up in the constructor.
    button->setAutoDefault(false);
    row->addWidget(new QLabel(label, frame));
    row->addWidget(box, 1);
    row->addWidget(button);
    return frame;
}

QWidget* frmHome::buildLookup() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    SSTab1 = new QTabWidget(panel);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(lookupTab(QStringLiteral("Accession No,"), txtAccessionNo, QStringLiteral("txtAccessionNo"), cmdOK,
                             QStringLiteral("cmdOK")),
                   QStringLiteral("Accession No."));
    SSTab1->addTab(lookupTab(QStringLiteral("Enter Title"), txtTitle, QStringLiteral("txtTitle"), cmdOK1, QStringLiteral("cmdOK1")),
                   QStringLiteral("Title Search"));
    SSTab1->addTab(lookupTab(QStringLiteral("Author Name"), txtAuthor, QStringLiteral("txtAuthor"), cmdOK2, QStringLiteral("cmdOK2")),
                   QStringLiteral("Author Search"));
    SSTab1->addTab(lookupTab(QStringLiteral("Barcode"), txtBarcode, QStringLiteral("txtBarcode"), cmdOK3, QStringLiteral("cmdOK3")),
                   QStringLiteral("Barcode Search"));
    connect(cmdOK, &QPushButton::clicked, this, &frmHome::cmdOK_Click);
    connect(cmdOK1, &QPushButton::clicked, this, &frmHome::cmdOK1_Click);
    connect(cmdOK2, &QPushButton::clicked, this, &frmHome::cmdOK2_Click);
    connect(cmdOK3, &QPushButton::clicked, this, &frmHome::cmdOK3_Click);

    // The hits are read as they are shown: a look-up over the whole library
    // costs one page.
    hits_ = new ui::QueryListModel(this);
    hits_->setColumns(lookupColumns());
    // LV1 is a row view over hits_, not a QTreeWidget, so its rows are read through hits_->text
    // rather than through items.
    LV1 = ui::newRowListView(QStringLiteral("LV1"), hits_, panel);
    LV1->setFont(QFont(QStringLiteral("Trebuchet MS"), 9, QFont::Bold));
    // Two columns: Status at 3528 twips and Remarks at 10408 twips.
    LV2 = listView(QStringLiteral("LV2"), {QStringLiteral("Status"), QStringLiteral("Remarks")}, {3528, 10408}, panel);
    connect(LV1, &QTreeView::clicked, this, &frmHome::LV1_Click);
    connect(LV1, &QTreeView::doubleClicked, this, &frmHome::LV1_DblClick);
    LV1->installEventFilter(this);

    // Leaves room for at least four status lines while LV2 is still empty.
    LV2->setMinimumHeight(heightForRows(LV2, 4));

    layout->addWidget(SSTab1);
    // The hit list and the status list share the panel's spare height 3 to 2.
    layout->addWidget(LV1, 3);
    layout->addWidget(LV2, 2);
    return panel;
}

bool frmHome::eventFilter(QObject* watched, QEvent* event) {
    // Moving through the list with the keys keeps the status on the selected copy.
    if (watched == LV1 && event->type() == QEvent::KeyRelease)
        LV1_Click();
    // Nothing is filtered out: the key event still reaches LV1, so its current row has already
    // moved by the time LV1_Click reads it.
    return QWidget::eventFilter(watched, event);
}

void frmHome::Form_Load() { LoadBranding(); }

void frmHome::LoadBranding() {
    // Rows that cannot be read, or no row at all, leave the built-in branding text in place.
    brandingStep([&] {
        std::optional<core::BrandingRow> branding;
        if (!core::ReadBrandingRow(branding) || !branding)
            return;
        // Product and company are tested only for null, so a stored empty string blanks the label.
        // Slogan and comments keep their built-in text when the stored value is empty.
        if (!branding->product().isNull())
            lblProductName->setText(branding->product().toString().toUpper());
        if (!branding->company().isNull()) {
            const auto [first, second] = splitMaker(branding->company().toString());
            lblCompany1->setText(first);
            lblCompany2->setText(second);
        }
        if (!branding->slogan().toString().isEmpty())
            lblSlogan->setText(branding->slogan().toString());
        if (!branding->comments().toString().isEmpty())
            lblComments->setText(branding->comments().toString());
    });
}

// The second argument is true for the entry screens (book, card, group, issue, receipt) and false
// for the lists, registers and ledger.
void frmHome::Command1_Click() { core::OpenFromCommand(QStringLiteral("frmBook"), true); }
void frmHome::Command2_Click() { core::OpenFromCommand(QStringLiteral("frmLibraryCard"), true); }
void frmHome::Command3_Click() { core::OpenFromCommand(QStringLiteral("frmGroup"), true); }
void frmHome::Command4_Click() { core::OpenFromCommand(QStringLiteral("frmPendingBooks"), false); }
void frmHome::Command6_Click() { core::OpenFromCommand(QStringLiteral("frmUsers"), false); }
void frmHome::Command7_Click() { core::OpenFromCommand(QStringLiteral("frmBooksList"), false); }
void frmHome::Command8_Click() { core::OpenFromCommand(QStringLiteral("frmBookIssueRegister"), false); }
void frmHome::Command9_Click() { core::OpenFromCommand(QStringLiteral("frmBookReceiptRegister"), false); }
void frmHome::Command10_Click() { core::OpenFromCommand(QStringLiteral("frmLedger"), false); }
void frmHome::Command11_Click() { core::OpenFromCommand(QStringLiteral("frmBookIssue"), true); }
void frmHome::Command12_Click() { core::OpenFromCommand(QStringLiteral("frmBookReceipt"), true); }

// Exit goes through the main window's menu handler. Without a main window it does nothing.
void frmHome::Command5_Click() {
    if (MdiMain* main = MdiMain::instance())
        main->mnuExit_Click();
}

void frmHome::cmdOK_Click() { search(LookupBy::AccessionNo, txtAccessionNo); }
void frmHome::cmdOK1_Click() { search(LookupBy::Title, txtTitle); }
void frmHome::cmdOK2_Click() { search(LookupBy::Author, txtAuthor); }
void frmHome::cmdOK3_Click() { search(LookupBy::Barcode, txtBarcode); }

// Both lists are emptied before the query, so a look-up that fails leaves no stale hits or status
// behind. The error is reported by errorTrap rather than thrown on.
void frmHome::search(LookupBy by, const QLineEdit* box) {
    hits_->clear();
    LV2->clear();
    ui::errorTrap([&] { lookUpBooks(*hits_, core::mainDb(), by, box->text()); });
}

// The id is the number leading the text in column 0 of the current row. With no current row the
// result is 0.
qint64 frmHome::selectedBookId() const {
    const QModelIndex current = LV1->currentIndex();
    return current.isValid() ? leadingNumber(hits_->text(current.row(), 0)) : 0;
}

// With no hits there is no row to read, so nothing happens.
void frmHome::LV1_Click() {
    if (hits_->rowCount() == 0)
        return;
    ShowBookStatus(selectedBookId());
}

void frmHome::LV1_DblClick() {
    if (hits_->rowCount() == 0)
        return;
    core::ModifyBook(selectedBookId());
}

// The status lines are gathered into a local list and only then added to LV2.
void frmHome::ShowBookStatus(qint64 bookId) {
    LV2->clear();
    QList<StatusLine> lines;
    const auto showLines = [&] {
        for (const StatusLine& line : lines)
            LV2->addTopLevelItem(new QTreeWidgetItem(QStringList{line.name, line.value}));
    };
    ui::errorTrap(
        [&] {
            db::Database& db = core::mainDb();
            try {
                bookStatus(db, bookId, lines);
            } catch (...) {
                showLines();
                throw;
            }
            showLines();
        },
        ui::ErrorBox::TrailingBlank);
}

}
