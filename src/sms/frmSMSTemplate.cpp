/*
 * Runs the SMS template screen. It shows a list of every template of each message type, with three
 * panes laid over that list: one for editing a template, one for the three parts of the SMS
 * gateway address, and one for help on those parts. The constructor builds the band, the list and
 * the three hidden panes, wires the handlers, then calls Form_Load, which opens the main database,
 * fills the list and loads the gateway. Double-clicking a row copies its type, stored text, id and
 * default mark into the editor pane and its hidden boxes. OK and Save as New write through
 * saveTemplate, Delete through deleteTemplate, and ticking a row sets its send mark, each followed
 * by a rebuild of the list. Most handlers run their work inside trapped, which shows any exception
 * in a message box.
 */
#include "sms/frmSMSTemplate.h"

#include "core/Databases.h"
#include "core/ScreenFrame.h"
#include "members/ScreenHelpers.h"
#include "platform/db/Database.h"
#include "platform/system/AppError.h"
#include "platform/system/Stillness.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/StandardIcons.h"
#include "sms/SmsGateway.h"
#include "sms/SmsLength.h"
#include "sms/TemplateFill.h"
#include "sms/TemplateStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sms {
namespace {

// IdColumn is hidden and holds the template id as text. It is empty on the placeholder row of a
// type that has no template.
enum Column { TypeColumn = 0, TextColumn = 1, IdColumn = 2 };
// StoredTextRole keeps the stored text, because the shown text has its line breaks flattened.
// DefaultRole keeps the template's default mark on the id column.
constexpr int StoredTextRole = Qt::UserRole;
constexpr int DefaultRole = Qt::UserRole + 1;

QLabel* caption(const QString& text, QWidget* parent) {
    // Plain text, so a caption's "&" or "<" shows literally.
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label that acts as a button ("X", the help link).
QLabel* clickLabel(const QString& name, const QString& text, QWidget* parent, std::function<void()> click) {
    QLabel* label = ui::namedLabel(name, text, parent);
    label->setCursor(Qt::PointingHandCursor);
    // The click fires when the mouse button is released over the label.
    members::onEvent(label, QEvent::MouseButtonRelease, std::move(click));
    return label;
}

QTextEdit* plainTextBox(const QString& name, QWidget* parent) {
    auto* box = new QTextEdit(parent);
    box->setObjectName(name);
    box->setAcceptRichText(false);
    // Tab moves focus instead of inserting a tab character.
    box->setTabChangesFocus(true);
    return box;
}

QLineEdit* sampleBox(const QString& text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setReadOnly(true);
    // A long sample then shows from its start.
    box->setCursorPosition(0);
    return box;
}

QTextEdit* sampleArea(const QString& text, QWidget* parent) {
    auto* box = new QTextEdit(parent);
    box->setPlainText(text);
    box->setReadOnly(true);
    box->setTabChangesFocus(true);
    box->setFixedHeight(52);
    return box;
}

// Blank or non-numeric text gives 0, which the handlers take as "new template". For example ""
// gives 0 and " 12 " gives 12.
qint64 templateIdOf(const QLineEdit* box) {
    bool ok = false;
    const qint64 id = box->text().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

}

// The window has no caption, so its boxes show no title.
QString frmSMSTemplate::boxTitle() const {
    const QString title = windowTitle();
    return title.isEmpty() ? QStringLiteral("") : title;
}

// Returns true when the body finishes. When it throws, catch(...) takes an exception of any type,
// its description is shown in a message box, and false is returned.
template <typename F>
bool frmSMSTemplate::trapped(F&& body) {
    try {
        body();
        return true;
    } catch (...) {
        ui::msgBox(err::caught().description(), ui::Information, boxTitle());
    }
    return false;
}

// Only the band and the list go into the layout. The three panes are children of the window that
// placePanes positions. Form_Load comes last because it needs every widget built.
frmSMSTemplate::frmSMSTemplate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSMSTemplate"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildBand());
    layout->addWidget(buildListPane(), 1);
    buildEditor();
    buildGatewayPane();
    buildHelpPane();
    connectHandlers();
    // Converts the 15210 by 9615 twip form size to pixels.
    resize(ui::twipsToPixels(15210), ui::twipsToPixels(9615));
    members::fitOnFirstShow(this, size());
    Form_Load();
}

QWidget* frmSMSTemplate::buildBand() {
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("band"));
    band->setAutoFillBackground(true);
    QPalette p = band->palette();
    p.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x5f));
    p.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(p);
    auto* picture = new QLabel(band);
    picture->setPixmap(ui::standardIcon(QStyle::SP_MessageBoxInformation, this).pixmap(32, 32));
    lblHeader = ui::namedLabel(QStringLiteral("lblHeader"), QStringLiteral("SMS Template"), band);
    QFont big = lblHeader->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblHeader->setFont(big);
    cmdSMSLog = ui::namedButton(QStringLiteral("cmdSMSLog"), QStringLiteral("View SMS &Log"), band);
    cmdSMSAPI = ui::namedButton(QStringLiteral("cmdSMSAPI"), QStringLiteral("Configure SMS &API"), band);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), band);
    auto* row = new QHBoxLayout(band);
    row->addWidget(picture);
    row->addWidget(lblHeader, 1);
    for (QPushButton* b : {cmdSMSLog, cmdSMSAPI, cmdClose})
        row->addWidget(b);
    return band;
}

QWidget* frmSMSTemplate::buildListPane() {
    fraDefaultSetting = new QGroupBox(QStringLiteral("Default Settings"), this);
    fraDefaultSetting->setObjectName(QStringLiteral("fraDefaultSetting"));
    LV1 = new QTreeWidget(fraDefaultSetting);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setHeaderLabels({QStringLiteral("Send SMS On"), QStringLiteral("SMS Template"), QStringLiteral("ID")});
    LV1->setColumnWidth(TypeColumn, ui::twipsToPixels(2500));
    LV1->setColumnWidth(TextColumn, ui::twipsToPixels(12000));
    // The id stays in the row for the handlers but is never shown.
    LV1->setColumnHidden(IdColumn, true);
    auto* box = new QVBoxLayout(fraDefaultSetting);
    box->addWidget(caption(QStringLiteral("Double Click to Edit Any SMS Template"), fraDefaultSetting));
    box->addWidget(LV1, 1);
    return fraDefaultSetting;
}

void frmSMSTemplate::buildEditor() {
    // Kept out of any layout and hidden until a row is double-clicked.
    fraMessage = new QGroupBox(this);
    fraMessage->setObjectName(QStringLiteral("fraMessage"));
    fraMessage->setAutoFillBackground(true);
    lblMessageType = ui::namedLabel(QStringLiteral("lblMessageType"), QString(), fraMessage);
    QFont bold = lblMessageType->font();
    bold.setBold(true);
    lblMessageType->setFont(bold);
    lblClose = clickLabel(QStringLiteral("lblClose"), QStringLiteral("X"), fraMessage, [this] { lblClose_Click(); });
    lblClose->setFont(bold);
    txtMessage = plainTextBox(QStringLiteral("txtMessage"), fraMessage);
    LV2 = new QTreeWidget(fraMessage);
    LV2->setObjectName(QStringLiteral("LV2"));
    LV2->setRootIsDecorated(false);
    LV2->setHeaderHidden(true);
    LV2->setColumnCount(1);
    LV2->setFixedWidth(ui::twipsToPixels(2500));
    lblLength = ui::namedLabel(QStringLiteral("lblLength"), QStringLiteral("0"), fraMessage);
    lblSMS = ui::namedLabel(QStringLiteral("lblSMS"), QStringLiteral("0"), fraMessage);
    chkSetDefault = new QCheckBox(QStringLiteral("Send This Message By Default"), fraMessage);
    chkSetDefault->setObjectName(QStringLiteral("chkSetDefault"));
    cmdSaveNew = ui::namedButton(QStringLiteral("cmdSaveNew"), QStringLiteral("&Save as New"), fraMessage);
    cmdOK = ui::namedButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), fraMessage);
    cmdDelete = ui::namedButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), fraMessage);
    txtMessageID = ui::namedBox(QStringLiteral("txtMessageID"), fraMessage);
    txtMessageType = ui::namedBox(QStringLiteral("txtMessageType"), fraMessage);
    // These boxes carry the edited template's id and type from LV1_DblClick to the OK, Save as New
    // and Delete handlers.
    for (QLineEdit* hidden : {txtMessageID, txtMessageType}) {
        hidden->setReadOnly(true);
        hidden->hide();
    }

    auto* grid = new QGridLayout(fraMessage);
    auto* head = new QHBoxLayout;
    head->addWidget(lblMessageType, 1);
    head->addWidget(lblClose);
    grid->addLayout(head, 0, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("Edit SMS"), fraMessage), 1, 0);
    grid->addWidget(caption(QStringLiteral("Choose Dynamic Field"), fraMessage), 1, 1);
    grid->addWidget(txtMessage, 2, 0);
    // The field list spans the text row and the counts row.
    grid->addWidget(LV2, 2, 1, 2, 1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(caption(QStringLiteral("Appx. Characters"), fraMessage));
    counts->addWidget(lblLength);
    counts->addSpacing(16);
    counts->addWidget(caption(QStringLiteral("Appx No. of SMS"), fraMessage));
    counts->addWidget(lblSMS);
    counts->addStretch();
    counts->addWidget(chkSetDefault);
    grid->addLayout(counts, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdSaveNew, cmdOK, cmdDelete})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setRowStretch(2, 1);
    fraMessage->hide();
}

void frmSMSTemplate::buildGatewayPane() {
    fraSMSAPI = new QGroupBox(this);
    fraSMSAPI->setObjectName(QStringLiteral("fraSMSAPI"));
    fraSMSAPI->setAutoFillBackground(true);
    auto* header = caption(QStringLiteral("Integrate Your SMS API in This Software"), fraSMSAPI);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    lblClose1 = clickLabel(QStringLiteral("lblClose1"), QStringLiteral("X"), fraSMSAPI, [this] { lblClose1_Click(); });
    lblClose1->setFont(bold);
    txtPart1 = plainTextBox(QStringLiteral("txtPart1"), fraSMSAPI);
    txtPart2 = ui::namedBox(QStringLiteral("txtPart2"), fraSMSAPI);
    txtPart3 = ui::namedBox(QStringLiteral("txtPart3"), fraSMSAPI);
    cmdOK1 = ui::namedButton(QStringLiteral("cmdOK1"), QStringLiteral("&OK"), fraSMSAPI);
    // The label only looks like a link; with no text interaction, clicks reach the release handler
    // instead of activating the link.
    lblhelp = clickLabel(QStringLiteral("lblhelp"), QStringLiteral("<a href=\"#\">How to Configure SMS API</a>"), fraSMSAPI,
                         [this] { lblhelp_Click(); });
    lblhelp->setTextFormat(Qt::RichText);
    lblhelp->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* grid = new QGridLayout(fraSMSAPI);
    auto* head = new QHBoxLayout;
    head->addWidget(header, 1);
    head->addWidget(lblClose1);
    grid->addLayout(head, 0, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("SMS API"), fraSMSAPI), 1, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("Part 1"), fraSMSAPI), 2, 0, Qt::AlignTop);
    grid->addWidget(txtPart1, 2, 1);
    grid->addWidget(caption(QStringLiteral("Part 2"), fraSMSAPI), 3, 0);
    grid->addWidget(txtPart2, 3, 1);
    grid->addWidget(caption(QStringLiteral("Part 3"), fraSMSAPI), 4, 0);
    grid->addWidget(txtPart3, 4, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblhelp);
    bottom->addStretch();
    bottom->addWidget(cmdOK1);
    grid->addLayout(bottom, 5, 0, 1, 2);
    grid->setRowStretch(2, 1);
    fraSMSAPI->hide();
}

void frmSMSTemplate::buildHelpPane() {
    fraHelp = new QGroupBox(this);
    fraHelp->setObjectName(QStringLiteral("fraHelp"));
    fraHelp->setAutoFillBackground(true);
    auto* header = caption(QStringLiteral("Help :  How to Configure SMS API"), fraHelp);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    lblClose2 = clickLabel(QStringLiteral("lblClose2"), QStringLiteral("X"), fraHelp, [this] { lblClose2_Click(); });
    lblClose2->setFont(bold);
    auto wrapped = [this](const QString& text) {
        QLabel* l = caption(text, fraHelp);
        l->setWordWrap(true);
        return l;
    };
    const QString sample = QStringLiteral(
        "https://sms.example.com/api/sendsms.php?username=demolibrary&password=demo123&sender=LIBRY"
        "&mobile=9800000001,9800000002&Message=Your book is due tomorrow&type=4");
    // Keeps the sample up to and including "mobile=": indexOf gives where the "m" starts, and
    // adding 7, the length of "mobile=", ends the cut just after the "=".
    const QString part1 = sample.left(sample.indexOf(QLatin1String("mobile=")) + 7);

    auto* box = new QVBoxLayout(fraHelp);
    auto* head = new QHBoxLayout;
    head->addWidget(header, 1);
    head->addWidget(lblClose2);
    box->addLayout(head);
    box->addWidget(wrapped(QStringLiteral(
        "SMS API is the Http Command that you will get from your Bulk SMS Service Provider. Using SMS API you can send "
        "SMS to your Visitors. You need SMS Pack and Working Internet Connection in order to Send SMS Successfully.")));
    // "&&" shows one "&" on the old labels; these are plain text.
    box->addWidget(wrapped(QStringLiteral("How to Decide Part 1, Part 2  & Part 3")));
    box->addWidget(wrapped(QStringLiteral("Suppose you are got the following API From your Bulk SMS Provider")));
    box->addWidget(sampleArea(sample, fraHelp));
    box->addWidget(wrapped(QStringLiteral(
        "Part 1 = Part of SMS From \"Http\" to \"Mobile No.\" is Part 1,  Include '=' Sign  also")));
    box->addWidget(wrapped(QStringLiteral("Example of Part 1")));
    box->addWidget(sampleArea(part1, fraHelp));
    box->addWidget(wrapped(QStringLiteral("Part 2 = Part of SMS API After Entering Mobile No.'s to Message is Part 2")));
    box->addWidget(sampleBox(QStringLiteral("&Message="), fraHelp));
    box->addWidget(wrapped(QStringLiteral(
        "Part 3 is Optional. if there is some Part of API after entering the whole Message then you need to define it here")));
    box->addWidget(sampleBox(QStringLiteral("&type=4"), fraHelp));
    box->addStretch();
    fraHelp->hide();
}

void frmSMSTemplate::connectHandlers() {
    connect(cmdClose, &QPushButton::clicked, this, &frmSMSTemplate::cmdClose_Click);
    connect(cmdSMSAPI, &QPushButton::clicked, this, &frmSMSTemplate::cmdSMSAPI_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSMSTemplate::cmdOK_Click);
    connect(cmdSaveNew, &QPushButton::clicked, this, &frmSMSTemplate::cmdSaveNew_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSMSTemplate::cmdDelete_Click);
    connect(cmdOK1, &QPushButton::clicked, this, &frmSMSTemplate::cmdOK1_Click);
    connect(txtMessage, &QTextEdit::textChanged, this, &frmSMSTemplate::txtMessage_Change);
    // The lambdas drop the clicked item; both handlers read the current item instead.
    connect(LV1, &QTreeWidget::itemDoubleClicked, this, [this] { LV1_DblClick(); });
    connect(LV2, &QTreeWidget::itemDoubleClicked, this, [this] { LV2_DblClick(); });
    // Only the user's ticks arrive here: the list is filled with signals blocked.
    connect(LV1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == TypeColumn)
            LV1_ItemCheck(item);
    });

    // Enter moves focus like Tab, and cmdClose is set as the cancel button.
    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    // Part 1 wraps over several lines to show a long address, but an address
    // has no line break: Enter only moves on.
    keys_->onKeyPress(txtPart1, [](int& key) {
        if (key == ui::AsciiEnter)
            key = 0;
    });
    // Return or Space on the list opens the editor as a double-click would. Setting the key to 0
    // consumes it.
    keys_->onKeyDown(LV1, [this](int& key, int) {
        if (key == ui::vbKeyReturn || key == ui::vbKeySpace) {
            LV1_DblClick();
            key = 0;
        }
    });
}

// The panes are outside any layout, so they are placed again after each resize.
void frmSMSTemplate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePanes();
}

void frmSMSTemplate::placePanes() {
    // The panes lie over the list as the old screen laid its frames over it.
    const QRect list = fraDefaultSetting->geometry();
    const int w = list.width(), h = list.height();
    // For a list 800 by 400 at (x, y), the editor lands at (x+100, y+100), 600 wide and 292 high.
    fraMessage->setGeometry(list.x() + w / 8, list.y() + h / 4, w * 3 / 4, h * 3 / 4 - 8);
    // For the same list, the gateway pane is at (x+8, y+8), 360 by 220.
    fraSMSAPI->setGeometry(list.x() + 8, list.y() + 8, w * 9 / 20, h * 11 / 20);
    // The help pane starts 8 pixels right of the gateway pane, at x+375, and is 800 − 360 − 24 =
    // 416 wide and 384 high.
    fraHelp->setGeometry(fraSMSAPI->geometry().right() + 8, list.y() + 8, w - w * 9 / 20 - 24, h - 16);
}

void frmSMSTemplate::Form_Load() {
    trapped([&] {
        // Clearing comes before the database is opened, so a failed open leaves no stale rows.
        LV1->clear();
        ui::placeScreen(this, 12, 0);
        ClearTextBoxes();
        core::OpenMainDatabase();
        FillTemplateList();
        LoadSmsApi();
    });
}

void frmSMSTemplate::FillTemplateList() {
    // Hides the editor pane as well, which is how its X button and the save and delete handlers
    // close it.
    trapped([&] {
        fraMessage->hide();
        // Blocking signals keeps setCheckState from reaching LV1_ItemCheck. QSignalBlocker
        // unblocks when it goes out of scope.
        const QSignalBlocker quiet(LV1);
        LV1->clear();
        // Builds one group of rows per message type, in messageTypes order.
        for (const QString& type : messageTypes())
            AddTemplateRows(type, QString());
    });
}

void frmSMSTemplate::AddTemplateRows(const QString& type, const QString& nullText) {
    const QList<SmsTemplate> templates = templatesOfType(core::mainDb(), type);
    auto addRow = [&](const QString& text, const QString& id, bool active, bool isDefault) {
        auto* item = new QTreeWidgetItem(LV1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(TypeColumn, type);
        // Line breaks become spaces so each template fits on one row.
        item->setText(TextColumn, shownLines(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        item->setData(TextColumn, StoredTextRole, text);
        item->setText(IdColumn, id);
        item->setData(IdColumn, DefaultRole, isDefault);
        item->setCheckState(TypeColumn, active ? Qt::Checked : Qt::Unchecked);
    };
    // A type with no template still gets one row with no text and no id, so it can be
    // double-clicked to write its first template.
    if (templates.isEmpty()) {
        addRow(QString(), QString(), false, false);
        return;
    }
    for (const SmsTemplate& t : templates)
        addRow(t.text.isNull() ? nullText : t.text, QString::number(t.id), t.active, t.isDefault);
}

void frmSMSTemplate::FillDynamicFields() {
    LV2->clear();
    // Reads the type from txtMessageType, so that box must be filled first, as LV1_DblClick does.
    for (const QString& name : offeredNames(txtMessageType->text()))
        new QTreeWidgetItem(LV2, {name});
}

void frmSMSTemplate::ClearTextBoxes() {
    // The gateway boxes and the help samples keep their text: emptying them here
    // would let the gateway pane's "OK" store an empty gateway.
    for (QLineEdit* box : {txtMessageID, txtMessageType})
        box->clear();
    txtMessage->clear();
}

void frmSMSTemplate::LV1_DblClick() {
    QTreeWidgetItem* row = LV1->currentItem();
    // Only a selected current row opens the editor.
    if (!row || !row->isSelected())
        return;
    const QString type = row->text(TypeColumn);
    lblMessageType->setText(QStringLiteral("Set SMS Template For ") + type);
    txtMessageType->setText(type);
    txtMessage->setPlainText(shownLines(row->data(TextColumn, StoredTextRole).toString()));
    txtMessageID->setText(row->text(IdColumn));
    // The template's own default mark, not its send mark: "OK" must not make
    // an active template the default unseen.
    chkSetDefault->setChecked(row->data(IdColumn, DefaultRole).toBool());
    FillDynamicFields();
    fraMessage->show();
    fraMessage->raise();
    // The placeholder row has no id, so it reads 0. That hides Save as New, Delete and the default
    // box for a template that does not exist yet.
    const bool existing = templateIdOf(txtMessageID) != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdSaveNew, cmdDelete, chkSetDefault})
        w->setVisible(existing);
    txtMessage->setFocus();
}

void frmSMSTemplate::LV1_ItemCheck(QTreeWidgetItem* item) {
    // An empty id reads as 0.
    const qint64 id = item->text(IdColumn).toLongLong();
    const bool active = item->checkState(TypeColumn) == Qt::Checked;
    // The list is rebuilt, so not from inside the item's own change.
    sys::later(this, [this, id, active] {
        trapped([&] { setSendMark(core::mainDb(), id, active); });
        // Rebuilding even after a failed write makes the tick show the stored mark again.
        FillTemplateList();
    });
}

void frmSMSTemplate::LV2_DblClick() {
    QTreeWidgetItem* row = LV2->currentItem();
    if (!row)
        return;
    // Appends "{name}" at the end of the text, not at the cursor: a field X gives "Dear {X}" after
    // "Dear ".
    txtMessage->setPlainText(txtMessage->toPlainText() + QLatin1Char('{') + row->text(0) + QLatin1Char('}'));
    LV2->setFocus();
}

void frmSMSTemplate::txtMessage_Change() {
    // The counts refresh on every edit, including the text set by LV1_DblClick and LV2_DblClick.
    const int characters = smsCharacters(txtMessage->toPlainText());
    lblLength->setText(QString::number(characters));
    lblSMS->setText(QString::number(smsParts(characters)));
}

void frmSMSTemplate::cmdOK_Click() {
    // Read before saving, so the message below can still tell an add from an update.
    const qint64 id = templateIdOf(txtMessageID);
    const bool saved = trapped([&] {
        const qint64 stored = saveTemplate(core::mainDb(), id, txtMessageType->text(), storedLines(txtMessage->toPlainText()),
                                           chkSetDefault->isChecked());
        // Writes the new id back, so the box holds the stored template's id.
        txtMessageID->setText(QString::number(stored));
    });
    if (!saved)
        return;
    ui::msgBox(id == 0 ? QStringLiteral("SMS Template has been saved.") : QStringLiteral("SMS Template updated successfully"),
               ui::Information, boxTitle());
    // The boxes are cleared and the list is rebuilt, which also hides the editor, only after a
    // successful save.
    ClearTextBoxes();
    FillTemplateList();
}

void frmSMSTemplate::cmdSaveNew_Click() {
    // With the id cleared, cmdOK_Click takes the add path, so the edited text becomes a new
    // template and the original stays as it was.
    txtMessageID->clear();
    cmdOK_Click();
}

void frmSMSTemplate::cmdDelete_Click() {
    const QString type = txtMessageType->text();
    const QString question = QStringLiteral("Are you sure to delete This SMS Template\rApplied On : ") + type +
                             QStringLiteral("Msg = ") + storedLines(txtMessage->toPlainText());
    // Any answer but Yes leaves the template untouched.
    if (ui::msgBox(question, ui::YesNo | ui::Question, QStringLiteral("Delete SMS : ") + type) != ui::Yes)
        return;
    if (!trapped([&] { deleteTemplate(core::mainDb(), templateIdOf(txtMessageID)); }))
        return;
    ui::msgBox(QStringLiteral("SMS Template deleted successfully"));
    // Rebuilding the list also hides the editor pane.
    FillTemplateList();
}

void frmSMSTemplate::lblClose_Click() { FillTemplateList(); }

void frmSMSTemplate::cmdClose_Click() {
    // Each press closes one thing: the editor pane if shown, else the gateway pane, else the
    // screen.
    trapped([&] {
        if (fraMessage->isVisible())
            fraMessage->hide();
        else if (fraSMSAPI->isVisible())
            fraSMSAPI->hide();
        else
            core::unloadScreen(this);
    });
}

void frmSMSTemplate::cmdSMSAPI_Click() {
    fraSMSAPI->show();
    fraSMSAPI->raise();
}

void frmSMSTemplate::cmdOK1_Click() {
    // The gateway and help panes close only when SaveSmsApi accepts the parts.
    if (!SaveSmsApi())
        return;
    fraHelp->hide();
    fraSMSAPI->hide();
}

void frmSMSTemplate::lblClose1_Click() { fraSMSAPI->hide(); }

void frmSMSTemplate::lblhelp_Click() {
    fraHelp->show();
    fraHelp->raise();
}

void frmSMSTemplate::lblClose2_Click() { fraHelp->hide(); }

void frmSMSTemplate::LoadSmsApi() {
    trapped([&] {
        const auto gateway = readGateway(core::mainDb());
        // With no stored gateway, the boxes keep their current text.
        if (!gateway)
            return;
        txtPart1->setPlainText(gateway->part1);
        txtPart2->setText(gateway->part2);
        txtPart3->setText(gateway->part3);
    });
}

bool frmSMSTemplate::SaveSmsApi() {
    // Each part is tidied before it is checked and stored.
    const Gateway gateway{tidiedPart(txtPart1->toPlainText()), tidiedPart(txtPart2->text()), tidiedPart(txtPart3->text())};
    // A part that no address can carry would stop every SMS without a word:
    // it is refused here, where it can still be mended.
    const std::pair<QString, QWidget*> parts[] = {{QStringLiteral("Part 1"), txtPart1},
                                                  {QStringLiteral("Part 2"), txtPart2},
                                                  {QStringLiteral("Part 3"), txtPart3}};
    const QString values[] = {gateway.part1, gateway.part2, gateway.part3};
    // Stops at the first part that partFault rejects, naming it and moving focus to its box.
    for (int i = 0; i < 3; ++i) {
        const QString fault = partFault(values[i]);
        if (fault.isEmpty())
            continue;
        ui::msgBox(QStringLiteral("%1 holds %2, which a web address cannot carry. Please remove it.").arg(parts[i].first, fault),
                   ui::Exclamation, QStringLiteral(""));
        parts[i].second->setFocus();
        return false;
    }
    // Returns true whether or not the store succeeds; only a refused part keeps the panes open.
    const bool saved = trapped([&] { saveGateway(core::mainDb(), gateway); });
    if (saved) {
        // Writes the tidied parts back so the boxes show what was stored.
        txtPart1->setPlainText(gateway.part1);
        txtPart2->setText(gateway.part2);
        txtPart3->setText(gateway.part3);
        ui::msgBox(QStringLiteral("SMS API Successfully Integrated"), ui::Information, QStringLiteral(""));
    }
    return true;
}

}
