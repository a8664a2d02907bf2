/*
 * Builds and runs an SMS panel laid over one of four list screens, sending one message per ticked
 * row of the screen's list. attach builds at most one panel per screen and finds it again by
 * object name. Sending picks a personalised run when the text holds both braces, filling the
 * template per recipient; otherwise it runs a plain one. send reads the ticked rows once, disables
 * the panel and the list, and walks each recipient through sendTo. sendTo shares the SendRun tally
 * and the cancel_ flag, and finishRun restores the screen and reports the outcome in lblStatus.
 */
#include "sms/SmsPanel.h"

#include "core/Databases.h"
#include "core/Lookups.h"
#include "core/Procedures.h"
#include "grid/PropertyStore.h"
#include "grid/RecordGrid.h"
#include "members/CardScreenHooks.h"
#include "members/ScreenHelpers.h"
#include "members/frmLibraryCard.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Stillness.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PendingBooksHooks.h"
#include "printing/frmPendingBooks.h"
#include "registers/RegisterScreen.h"
#include "registers/RegisterSmsHooks.h"
#include "sms/SmsGateway.h"
#include "sms/SmsLength.h"
#include "sms/TemplateFill.h"
#include "sms/TemplateStore.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>
#include <QWindow>

namespace sms {
namespace {

// The object name that of() looks for, so that attach finds an existing panel instead of building
// a second one on the same screen.
constexpr const char* PanelName = "smsPanel";
// Frame height in twips once the template list is opened. Each host's grid ends at 6255 twips (for
// example 3600 + 2655 on the registers), so it fits inside this height but lies below every closed
// height of 3015 or 3135.
constexpr int FullHeight = 6495;

// All geometry in this file is written in twips and converted to pixels only here.
int px(double twips) { return ui::twipsToPixels(twips); }
QRect twipsRect(double left, double top, double width, double height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// The label is owned by `parent` through Qt parenting. Callers that do not keep the pointer still
// get a label that lives with the frame.
QLabel* label(const QString& name, const QString& text, QWidget* parent, const QRect& at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(at);
    return l;
}

// A label styled as a link, running `click` on mouse release through members::onEvent. It is used
// for the close X and the two template links.
QLabel* link(const QString& name, const QString& text, QWidget* parent, const QRect& at, std::function<void()> click) {
    QLabel* l = label(name, text, parent, at);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 192));
    l->setPalette(p);
    l->setCursor(Qt::PointingHandCursor);
    members::onEvent(l, QEvent::MouseButtonRelease, std::move(click));
    return l;
}

// Per-host placement. left, top and height are twips on the host screen, grid is twips inside the
// frame, and border selects which frame stylesheet buildFrame applies.
struct Place {
    double left, top;        // the frame on its screen
    double height;           // before the template list opens
    QRect grid;              // the template list in the frame (twips)
    bool border;
};

// For example, IssueRegister puts the frame at 2400,2520 twips and 3015 high, which hides its grid
// (starting at 3600) until setFullHeight. An enum value outside the four cases yields a zeroed
// Place.
Place placeOf(PanelHost host) {
    switch (host) {
    case PanelHost::LibraryCard: return {2520, 2400, 3015, {120, 3480, 9855, 2775}, true};
    case PanelHost::IssueRegister: return {2400, 2520, 3015, {120, 3600, 9855, 2655}, false};
    case PanelHost::ReceiptRegister: return {2040, 2520, 3015, {120, 3600, 9855, 2655}, false};
    case PanelHost::PendingBooks: return {2400, 1920, 3135, {120, 3720, 9855, 2535}, false};
    }
    return {};
}

// `row` is 1-based: the loop in send passes i + 1.
QString sendingText(int row, int total) { return QStringLiteral("Sending SMS %1 of %2").arg(row).arg(total); }

// `left` counts the recipients after the one that timed out. With 10 recipients and a timeout at
// index 3, sendTo passes 10 - 3 - 1 = 6. Exactly one left gets the singular wording.
QString goOnQuestion(int left) {
    return QStringLiteral("The SMS gateway did not answer in time.\r") +
           (left == 1 ? QStringLiteral("Go on sending to the last student?")
                      : QStringLiteral("Go on sending to the %1 students still left?").arg(left));
}

// Only these two gateway answers count as not sent. Any other answer text counts as a completed
// send in the run's tally.
bool failedAnswer(const QString& answer) {
    return answer == QLatin1String(UnableToSend) || answer == QLatin1String(ServerNotFound);
}

qint64 numberOf(const QVariant& v) {
    const QString text = v.toString().trimmed();
    return text.isEmpty() ? 0 : qint64(v.toDouble());
}

}

// Only direct children of the screen are searched, so a panel belonging to a nested widget is not
// found here.
SmsPanel* SmsPanel::of(const QWidget& screen) { return screen.findChild<SmsPanel*>(QLatin1String(PanelName), Qt::FindDirectChildrenOnly); }

// Repeated calls return the first panel with the host and controls it was built with. Any host or
// controls passed later are ignored.
SmsPanel* SmsPanel::attach(QWidget& screen, PanelHost host, const PanelControls& controls) {
    if (SmsPanel* existing = of(screen))
        return existing;
    auto* panel = new SmsPanel(screen, host, controls);
    panel->build();
    return panel;
}

// The screen is the QObject parent, so the panel is destroyed with its screen. heightTwips_ starts
// at the host's closed height.
SmsPanel::SmsPanel(QWidget& screen, PanelHost host, const PanelControls& controls)
    : QObject(&screen), screen_(screen), host_(host), controls_(controls) {
    setObjectName(QLatin1String(PanelName));
    heightTwips_ = int(placeOf(host).height);
}

// The frame must exist before its children are built, and connectHandlers needs every widget. The
// frame stays hidden until cmdSMS is clicked, and the event filter goes on last so place() only
// ever sees a built frame.
void SmsPanel::build() {
    buildFrame();
    buildTitle();
    buildMessage();
    buildLinks();
    buildProgress();
    buildTemplateList();
    connectHandlers();
    fraSMS->hide();
    place();
    screen_.installEventFilter(this);
}

// Uses the host's frame when one is given, otherwise creates one named "fraSMS" so the stylesheet
// selectors below match it. Any layout it carries is deleted so the fixed geometries set later are
// not rearranged.
void SmsPanel::buildFrame() {
    fraSMS = controls_.frame;
    if (!fraSMS) {
        fraSMS = new QGroupBox(&screen_);
        fraSMS->setObjectName(QStringLiteral("fraSMS"));
    }
    delete fraSMS->layout();
    fraSMS->setTitle(QString());
    // The old panel's small type: its captions fit the places they were drawn for.
    QFont small = fraSMS->font();
    small.setPointSizeF(8);
    fraSMS->setFont(small);
    fraSMS->setStyleSheet(placeOf(host_).border
                              ? QStringLiteral("QGroupBox#fraSMS { background: rgb(255,192,255); border: 1px solid rgb(64,64,64); margin: 0; }")
                              : QStringLiteral("QGroupBox#fraSMS { background: rgb(255,192,255); border: none; margin: 0; }"));
}

// The title band spans the full frame width of 10095 twips, the same width place() uses. The X
// link is drawn over its right end, from 9600 to 10095, sharing the band's palette.
void SmsPanel::buildTitle() {
    Label17 = label(QStringLiteral("Label17"), QStringLiteral("SEND SMS TO SELECTED STUDENTS"), fraSMS, twipsRect(0, 0, 10095, 345));
    Label17->setAlignment(Qt::AlignCenter);
    Label17->setAutoFillBackground(true);
    QPalette title = Label17->palette();
    title.setColor(QPalette::Window, QColor(128, 0, 128));
    title.setColor(QPalette::WindowText, Qt::white);
    Label17->setPalette(title);
    QFont bold = Label17->font();
    bold.setBold(true);
    Label17->setFont(bold);
    lblClose1 = link(QStringLiteral("lblClose1"), QStringLiteral("X"), fraSMS, twipsRect(9600, 0, 495, 345), [this] {
        core::reportedStep([&] { lblClose1_Click(); });
    });
    lblClose1->setFont(bold);
    lblClose1->setPalette(title);
    lblClose1->setAlignment(Qt::AlignCenter);
}

// Label15 and Label18 are static captions and are not kept. lblLength and lblSMS start empty and
// are filled by txtMessage_Change.
void SmsPanel::buildMessage() {
    Label16 = label(QStringLiteral("Label16"), QStringLiteral("Send this message to the selected students"), fraSMS,
                    twipsRect(240, 480, 3675, 270));
    Label16->setPalette(greyText());
    txtMessage = new QTextEdit(fraSMS);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setAcceptRichText(false);
    txtMessage->setTabChangesFocus(true);
    txtMessage->setGeometry(twipsRect(120, 720, 7365, 1980));
    txtMessage->setStyleSheet(QStringLiteral("QTextEdit { background: white; }"));
    label(QStringLiteral("Label15"), QStringLiteral("Total Characters"), fraSMS, twipsRect(7560, 540, 1440, 255));
    lblLength = label(QStringLiteral("lblLength"), QString(), fraSMS, twipsRect(9060, 480, 855, 375));
    label(QStringLiteral("Label18"), QStringLiteral("No. of SMS"), fraSMS, twipsRect(7560, 960, 1215, 255));
    lblSMS = label(QStringLiteral("lblSMS"), QString(), fraSMS, twipsRect(8760, 900, 1095, 375));
    cmdSendSMS = new QPushButton(QStringLiteral("Send SMS"), fraSMS);
    cmdSendSMS->setObjectName(QStringLiteral("cmdSendSMS"));
    cmdSendSMS->setGeometry(twipsRect(7680, 1440, 2100, 570));
}

void SmsPanel::buildLinks() {
    lblDefine = link(QStringLiteral("lblDefine"), QStringLiteral("Define a New SMS Template"), fraSMS,
                     twipsRect(7560, 2160, 2400, 240), [this] { core::reportedStep([&] { lblDefine_Click(); }); });
    lblSelect = link(QStringLiteral("lblSelect"), QStringLiteral("Select SMS Template to Send"), fraSMS,
                     twipsRect(7560, 2520, 2400, 240), [this] { core::reportedStep([&] { lblSelect_Click(); }); });
    lblStatus = label(QStringLiteral("lblStatus"),
                      QStringLiteral("To Enable sending SMS, make sure you have correctly entered SMS API in Options"), fraSMS,
                      twipsRect(240, 2760, 7335, 270));
    lblStatus->setPalette(greyText());
    // The gateway's answer is remote text: shown as it is, never as markup.
    lblStatus->setTextFormat(Qt::PlainText);
}

// Starts from the frame's palette so everything but the text colour matches the frame.
QPalette SmsPanel::greyText() const {
    QPalette grey = fraSMS->palette();
    grey.setColor(QPalette::WindowText, QColor(64, 64, 64));
    return grey;
}

// Auto reset and auto close are off, so reaching the maximum does not hide the dialog; finishRun
// does that. A minimum duration of 0 shows it at once. Cancel sets cancel_, which the running
// request reads through its pointer and the send loop checks after each recipient.
void SmsPanel::buildProgress() {
    // A run holds the rest of the program behind its progress and its Cancel.
    prgSend = new QProgressDialog(&screen_);
    prgSend->setObjectName(QStringLiteral("prgSend"));
    prgSend->setWindowTitle(sys::appTitle());
    prgSend->setWindowModality(Qt::ApplicationModal);
    prgSend->setCancelButtonText(QStringLiteral("Cancel"));
    prgSend->setAutoReset(false);
    prgSend->setAutoClose(false);
    prgSend->setMinimumDuration(0);
    prgSend->reset();
    prgSend->hide();
    connect(prgSend, &QProgressDialog::canceled, this, [this] {
        cancel_ = true;
        sys::waitLeft();
    });
}

// The grid's rectangle comes from Place.grid, below the closed frame height, so it becomes visible
// only after setFullHeight. setEvents(this) routes the grid's double click to DblClick and on to
// GridSMS_DblClick.
void SmsPanel::buildTemplateList() {
    GridSMS = new grid::RecordGrid(fraSMS);
    GridSMS->setObjectName(QStringLiteral("GridSMS"));
    GridSMS->readProperties(grid::VariantMapStore());
    const QRect g = placeOf(host_).grid;
    GridSMS->setGeometry(twipsRect(g.x(), g.y(), g.width(), g.height()));
    GridSMS->setEvents(this);
}

// On the receipt register the Send button comes before the message box in tab order; on other
// hosts it follows it. The host's cmdSMS button is connected only when the host supplies one.
void SmsPanel::connectHandlers() {
    if (host_ == PanelHost::ReceiptRegister)
        QWidget::setTabOrder(cmdSendSMS, txtMessage), QWidget::setTabOrder(txtMessage, GridSMS);
    else
        QWidget::setTabOrder(txtMessage, cmdSendSMS), QWidget::setTabOrder(cmdSendSMS, GridSMS);

    // Every handler reports its failure in the information box and leaves
    // the screen as it is.
    connect(txtMessage, &QTextEdit::textChanged, this, [this] { core::reportedStep([&] { txtMessage_Change(); }); });
    connect(cmdSendSMS, &QPushButton::clicked, this, [this] { core::reportedStep([&] { cmdSendSMS_Click(); }); });
    if (QPushButton* cmdSMS = controls_.button)
        connect(cmdSMS, &QPushButton::clicked, this, [this] { core::reportedStep([&] { cmdSMS_Click(); }); });
}

// Recomputed from the host's place each time, with heightTwips_ being either the closed height or
// FullHeight. raise() keeps the frame above the list the screen lays out.
void SmsPanel::place() {
    const Place p = placeOf(host_);
    fraSMS->setGeometry(twipsRect(p.left, p.top, 10095, heightTwips_));
    fraSMS->raise();
}

// Never consumes an event: it always returns false, so the screen still handles resize, show and
// layout itself.
bool SmsPanel::eventFilter(QObject* watched, QEvent* event) {
    // The screen lays itself out again on resize and show; the frame stays on top.
    if (watched == &screen_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                event->type() == QEvent::LayoutRequest))
        place();
    return false;
}

// Nothing in this file sets the height back. After the template list is opened, closing with X
// only hides the frame, and it reopens at full height.
void SmsPanel::setFullHeight() {
    heightTwips_ = FullHeight;
    place();
}

// The template type the template store is queried with in LoadSmsTemplates, one per host.
QString SmsPanel::messageType() const {
    switch (host_) {
    case PanelHost::LibraryCard: return QString::fromLatin1(ListOfMembers);
    case PanelHost::IssueRegister: return QString::fromLatin1(BookIssueRegister);
    case PanelHost::ReceiptRegister: return QString::fromLatin1(BookReceiveRegister);
    case PanelHost::PendingBooks: return QString::fromLatin1(PendingBooksList);
    }
    return {};
}

QWidget* SmsPanel::list() const { return controls_.list; }

void SmsPanel::cmdSMS_Click() {
    fraSMS->show();
    place();
}

void SmsPanel::lblClose1_Click() { fraSMS->hide(); }

void SmsPanel::lblSelect_Click() {
    setFullHeight();
    LoadSmsTemplates();
}

void SmsPanel::lblDefine_Click() { ui::showScreen(QStringLiteral("frmSMSTemplate")); }

// Copies the selected template's text into the message box. Its textChanged then recounts
// characters and parts. An empty grid is left alone.
void SmsPanel::GridSMS_DblClick() {
    core::reportedStep([&] {
        if (GridSMS->Rows() != 0)
            txtMessage->setPlainText(GridSMS->CellText(GridSMS->Row(), 0));
    });
}

// The counting rules live in smsCharacters and smsParts; this only shows their results.
void SmsPanel::txtMessage_Change() {
    const int characters = smsCharacters(txtMessage->toPlainText());
    lblLength->setText(QString::number(characters));
    lblSMS->setText(QString::number(smsParts(characters)));
}

// Rebuilds the grid from scratch as a single word-wrapped "Message" column. Redraw is off during
// the rebuild so the grid paints once at the end.
void SmsPanel::LoadSmsTemplates() {
    GridSMS->setRedraw(false);
    GridSMS->Clear();
    GridSMS->ClearAll();
    GridSMS->setMinRowHeight(260);
    GridSMS->setShowRowNumbers(true);
    GridSMS->setShowRowNumbersVary(true);
    GridSMS->setAllowWordWrap(true);
    GridSMS->AddColumn(QStringLiteral("Message"), 5000, 4, 0);
    GridSMS->setColumnHeaderLines(0);
    GridSMS->setColumnHeaderSmall(true);
    GridSMS->setScrollBars(1);
    // When the type has templates, the first one replaces whatever was typed. With none, the
    // message box is left unchanged.
    const QList<SmsTemplate> templates = templatesOfType(core::mainDb(), messageType());
    if (!templates.isEmpty())
        txtMessage->setPlainText(shownLines(templates.first().text));
    for (const SmsTemplate& t : templates) {
        // The whole text in the one cell, a tab in it included.
        const qint32 row = GridSMS->AddItem();
        GridSMS->setCellText(row, 0, shownLines(t.text));
    }
    GridSMS->ColForceFit();
    GridSMS->setRedraw(true);
}

// Personalised when the text contains at least one '{' and one '}' anywhere, in any order: "}{"
// also takes the template path. The template filler then handles unmatched braces.
void SmsPanel::cmdSendSMS_Click() {
    const QString text = txtMessage->toPlainText();
    if (text.contains(QLatin1Char('{')) && text.contains(QLatin1Char('}')))
        SendTemplateSms();
    else
        SendPlainSms();
}

void SmsPanel::SendPlainSms() { send(false); }

void SmsPanel::SendTemplateSms() { send(true); }

// If the screen is not of the expected class, the list comes back empty and send returns without
// sending. Register and pending rows carry only their key; their numbers are looked up later in
// numbersOf.
QList<Recipient> SmsPanel::checkedRecipients() const {
    QList<Recipient> out;
    switch (host_) {
    case PanelHost::LibraryCard:
        if (auto* cards = qobject_cast<members::frmLibraryCard*>(&screen_))
            for (const auto& row : cards->checkedRows())
                out << Recipient{row.cardId, row.contact1, row.contact2};
        return out;
    case PanelHost::IssueRegister:
    case PanelHost::ReceiptRegister:
        if (auto* reg = qobject_cast<registers::RegisterScreen*>(&screen_))
            for (qint64 key : reg->rows()->checkedKeys())
                out << Recipient{key, {}, {}};
        return out;
    case PanelHost::PendingBooks:
        if (auto* view = qobject_cast<QTreeView*>(list()))
            if (auto* model = qobject_cast<ui::QueryListModel*>(view->model()))
                for (qint64 key : model->checkedKeys())
                    out << Recipient{key, {}, {}};
        return out;
    }
    return out;
}

// The card screen uses the numbers shown in its own row. The pending list goes from the book to
// its card. The registers read the voucher's own contact fields.
std::pair<QString, QString> SmsPanel::numbersOf(const Recipient& r) const {
    if (host_ == PanelHost::LibraryCard)
        return {r.contact1, r.contact2};
    if (host_ == PanelHost::PendingBooks) {
        // A copy out to nobody (or to a card deleted since) has no numbers.
        const qint64 cardId = numberOf(core::BookField(r.key, QStringLiteral("CardID")));
        if (cardId == 0)
            return {};
        return {core::CardField(cardId, QStringLiteral("Contact1")).toString(),
                core::CardField(cardId, QStringLiteral("Contact2")).toString()};
    }
    return {core::VoucherField(r.key, QStringLiteral("Contact1")).toString(),
            core::VoucherField(r.key, QStringLiteral("Contact2")).toString()};
}

// The key's meaning follows the host: CardID on the card screen, VoucherID on the registers,
// BookID on the pending list.
QString SmsPanel::fill(const QString& text, qint64 key) const {
    switch (host_) {
    case PanelHost::LibraryCard: return fillMemberTemplate(text, key);
    case PanelHost::IssueRegister:
    case PanelHost::ReceiptRegister: return fillRegisterTemplate(text, key);
    case PanelHost::PendingBooks: return fillPendingTemplate(text, key);
    }
    return {};
}

// What one run of sends has done so far.
struct SmsPanel::SendRun {
    // attempted counts answered requests and failed is the subset with a failure answer. done
    // counts recipients passed, skipped ones included. logFailure keeps only the first log error.
    int total = 0, attempted = 0, failed = 0, done = 0;
    bool asked = false, stopped = false;
    QString last;
    std::optional<AppError> logFailure;
};

// A personalised run opens the frame and reads the gateway once. A missing gateway row throws; an
// unconfigured gateway returns without a word. A plain run reads the gateway per recipient in
// sendTo. With no ticked rows nothing is disabled or shown.
void SmsPanel::send(bool personalised) {
    const QString text = txtMessage->toPlainText();
    const QList<Recipient> recipients = checkedRecipients();
    std::optional<Gateway> gateway;
    if (personalised) {
        setFullHeight();
        gateway = readGateway(core::mainDb());
        if (!gateway)
            throw err::noCurrentRecord();
        if (!gateway->configured())
            return;
    }
    if (recipients.isEmpty())
        return;

    // holdScreen and showProgress come before the loop, and finishRun undoes both on the normal
    // path and when an exception leaves the loop.
    const QList<QWidget*> held = holdScreen();
    SendRun run;
    run.total = int(recipients.size());
    showProgress(run.total);
    // Also when the run stops on an error: what was sent stays sent and is told.
    try {
        // The run ends after the last recipient, when sendTo reports a cancelled request, when the
        // user declines the timeout question, or when Cancel was pressed during a recipient.
        for (int i = 0; i < run.total && !run.stopped; ++i) {
            prgSend->setLabelText(sendingText(i + 1, run.total));
            if (!sendTo(run, i, recipients[i], text, personalised ? &*gateway : nullptr)) {
                run.stopped = true;
                break;
            }
            run.done = i + 1;
            prgSend->setValue(run.done);
            run.stopped = run.stopped || cancel_;
        }
    } catch (...) {
        finishRun(run, held);
        throw;
    }
    finishRun(run, held);
}

// The screen stays painted while the gateway answers; what the run reads
// from stays as it was until the run is over.
QList<QWidget*> SmsPanel::holdScreen() {
    // Host controls that were not supplied are null and are removed rather than disabled.
    QList<QWidget*> held{txtMessage, cmdSendSMS, lblSelect, lblDefine, lblClose1, GridSMS, list(), controls_.button};
    held.removeAll(nullptr);
    for (QWidget* w : held)
        w->setEnabled(false);
    return held;
}

// cancel_ is cleared first so a Cancel from an earlier run does not end this one. sendThrough_ is
// created after show(), once the dialog has a native window handle.
void SmsPanel::showProgress(int total) {
    cancel_ = false;
    prgSend->setRange(0, total);
    prgSend->setValue(0);
    prgSend->setLabelText(sendingText(1, total));
    prgSend->show();
    sendThrough_ = std::make_unique<sys::InputThrough>(prgSend->windowHandle());
}

// One recipient of the run: `personal` is the gateway of a personalised run,
// read once before it; a plain message reads the gateway for each member.
// False when the user cancelled the request.
bool SmsPanel::sendTo(SendRun& run, int index, const Recipient& r, const QString& text, const Gateway* personal) {
    // Recipients are skipped, counted in done but not attempted, when they have no numbers or the
    // filled message is empty (for example a card that no longer exists). A plain run also skips
    // them when the text is empty or the gateway is unconfigured.
    const auto [first, second] = numbersOf(r);
    const QString numbers = numberList(first, second);
    QString message = text;
    std::optional<Gateway> gateway;
    if (personal) {
        gateway = *personal;
        message = numbers.isEmpty() ? QString() : fill(text, r.key);
    } else if (!text.isEmpty() && !numbers.isEmpty()) {
        gateway = readGateway(core::mainDb());
        if (!gateway)
            throw err::noCurrentRecord();
    }
    if (numbers.isEmpty() || message.isEmpty() || !gateway || !gateway->configured())
        return true;
    // &cancel_ lets Cancel abort a request that is still waiting. A cancelled answer ends the run
    // without counting an attempt.
    const SmsAnswer answer = DoWebRequest(requestAddress(*gateway, numbers, message), numbers, message, true, &cancel_);
    if (answer.cancelled)
        return false;
    ++run.attempted;
    if (failedAnswer(answer.text))
        ++run.failed;
    if (answer.logError && !run.logFailure)
        run.logFailure = answer.logError;
    run.last = answer.text;
    lblStatus->setText(run.last);
    // A gateway that does not answer would hold every further member as long:
    // the user decides once whether to wait for them.
    if (answer.timedOut && !run.asked && index + 1 < run.total) {
        run.asked = true;
        if (ui::msgBox(goOnQuestion(run.total - index - 1), ui::YesNo | ui::Question) != ui::Yes)
            run.stopped = true;
    }
    return true;
}

// A stopped run reports "Sending stopped after done of total", and failures are appended. For
// example, stopped after 4 of 10 with 1 failed of 3 attempted gives "Sending stopped after 4 of 10
// (1 of 3 not sent)". Otherwise lblStatus keeps the last answer sendTo already showed.
void SmsPanel::finishRun(const SendRun& run, const QList<QWidget*>& held) {
    sendThrough_.reset();
    prgSend->hide();
    prgSend->reset();
    for (QWidget* w : held)
        w->setEnabled(true);
    QString status = run.stopped ? QStringLiteral("Sending stopped after %1 of %2").arg(run.done).arg(run.total) : run.last;
    if (run.failed > 0)
        status += QStringLiteral(" (%1 of %2 not sent)").arg(run.failed).arg(run.attempted);
    if (run.stopped || run.failed > 0)
        lblStatus->setText(status);
    if (run.logFailure)
        core::ShowErrorInfo(double(run.logFailure->number()),
                            QStringLiteral("The SMS were sent, but they could not be written to the SMS log.\r") +
                                run.logFailure->description());
}

// The card screen and both registers attach and load templates at once. The pending list only
// attaches, and its templates load when "Select SMS Template" is clicked.
void installSendPanels() {
    members::cardScreenHooks().loadSmsTemplates = [](members::frmLibraryCard& screen) {
        // Errors here end the card screen's load in its own trap.
        SmsPanel::attach(screen, PanelHost::LibraryCard, {screen.smsPanel(), screen.smsButton(), screen.listView()})
            ->LoadSmsTemplates();
    };
    registers::registerSmsHooks().loadSmsTemplates = [](registers::RegisterScreen& screen) {
        // Only a register named "frmBookReceiptRegister" is the receipt register; any other
        // register screen is treated as the issue register.
        const PanelHost host = screen.objectName() == QLatin1String("frmBookReceiptRegister") ? PanelHost::ReceiptRegister
                                                                                               : PanelHost::IssueRegister;
        SmsPanel::attach(screen, host, {screen.smsPanel(), screen.smsButton(), screen.listView()})->LoadSmsTemplates();
    };
    printing::pendingBooksHooks().attachSmsPanel = [](frmPendingBooks& screen) {
        SmsPanel::attach(screen, PanelHost::PendingBooks, {screen.fraSMS, screen.cmdSMS, screen.LV1});
    };
}

}
