/*
 * Builds the login screen and runs its two outcomes: a correct user name and password record a
 * Login row, open the menus and hand over to the home screen, while idle time ends the program.
 * The constructor lays out the controls, wires the buttons and the F11 key, and starts three
 * timers after Form_Load has opened the main database and shown the next login number with the
 * date and time. Timer1 refreshes the clock every second, Timer3 counts seconds down in the
 * countdown frame's title, and Timer2 fills the progress bar until the time is up. cmdOK_Click
 * stops the clock and the bar, records the login, then puts the user into the program's globals.
 */
#include "core/frmLogin.h"

#include "core/Accounts.h"
#include "core/Databases.h"
#include "core/EndProgram.h"
#include "core/Globals.h"
#include "core/LoginRecord.h"
#include "core/MenuState.h"
#include "core/ScreenFrame.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ScreenRegistry.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace core {
namespace {

// Window title, and the caption of every message box this screen shows.
const QString LoginCaption = QStringLiteral("Login");

// The boxes the screen fills itself: grey, out of the tab order.
QLineEdit* shownBox(const QString& name, QWidget* parent, bool fixedPitch) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QColor(224, 224, 224));
    box->setPalette(palette);
    // Only the date and time boxes ask for the fixed-pitch font, so every digit takes the same
    // width as the clock changes.
    if (fixedPitch)
        box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return box;
}

// Draws the 32 by 32 padlock beside the heading: a grey shackle whose arc runs from 0 to 180
// degrees (Qt counts arc angles in sixteenths of a degree), a gold rounded body and a dark
// keyhole.
QPixmap padlockPicture() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 100), 3));
    p.drawArc(QRectF(9, 3, 14, 18), 0, 180 * 16);
    p.drawLine(QPointF(9, 12), QPointF(9, 15));
    p.drawLine(QPointF(23, 12), QPointF(23, 15));
    p.setPen(QPen(QColor(120, 80, 10), 1));
    p.setBrush(QColor(218, 165, 32));
    p.drawRoundedRect(QRectF(5, 14, 22, 16), 3, 3);
    p.setBrush(QColor(60, 40, 10));
    p.drawEllipse(QPointF(16, 21), 2.5, 2.5);
    p.drawRect(QRectF(15, 22, 2, 5));
    return picture;
}

// Only makes and names the timer; the constructor starts all three after Form_Load, so no tick
// comes before the first number and clock are shown.
QTimer* namedTimer(const QString& name, int interval, QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(interval);
    return timer;
}

}

frmLogin::frmLogin(QWidget* parent) : QWidget(parent) {
    // The callback puts the focus in the user name box, past the hidden company list that comes
    // first in the tab order.
    frameWhenFirstShown(this, FrameStyle::CloseBoxOnly, 20, 20, [this] { txtUserName->setFocus(); });
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(LoginCaption);
    setFixedSize(ui::twipsToPixels(6990), ui::twipsToPixels(3405));
    buildControls();

    keys_ = new ui::KeyHelper(this);
    // Enter acts as Tab, so the user moves from name to password to OK from the keyboard; the
    // form-level key hook is how F11 reaches Form_KeyDown.
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdCancel);
    keys_->onFormKeyDown([this](int& keyCode, int shift) { Form_KeyDown(keyCode, shift); });

    connect(cboCompany, &QComboBox::activated, this, &frmLogin::cboCompany_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    // Timer1 refreshes the clock and Timer3 the countdown title once a second; Timer2 steps the
    // progress bar every 100 ms.
    Timer1 = namedTimer(QStringLiteral("Timer1"), 1000, this);
    Timer2 = namedTimer(QStringLiteral("Timer2"), 100, this);
    Timer3 = namedTimer(QStringLiteral("Timer3"), 1000, this);
    connect(Timer1, &QTimer::timeout, this, &frmLogin::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &frmLogin::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &frmLogin::Timer3_Timer);

    Form_Load();
    Timer1->start();
    Timer2->start();
    Timer3->start();
}

void frmLogin::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(buildHeading());
    auto* middle = new QHBoxLayout;
    middle->addWidget(buildEntryFrame(), 3);
    middle->addWidget(buildStampColumn(), 2);
    layout->addLayout(middle);
    layout->addWidget(buildCountdownFrame());

    // cboCompany leads the order even while hidden; Qt skips hidden widgets when tabbing, so it
    // only takes part once F11 shows it.
    setTabOrder(cboCompany, txtUserName);
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

QWidget* frmLogin::buildHeading() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* image = new QLabel(row);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(padlockPicture());
    auto* heading = ui::namedLabel(QStringLiteral("Label1"), QStringLiteral("User Login"), row);
    QFont big = heading->font();
    big.setPointSize(16);
    big.setBold(true);
    heading->setFont(big);

    txtLogInNumber = shownBox(QStringLiteral("txtLogInNumber"), row, false);
    txtLogInNumber->setMaximumWidth(90);
    txtLogInNumber->setAlignment(Qt::AlignRight);

    layout->addWidget(image);
    layout->addWidget(heading);
    layout->addStretch();
    layout->addWidget(ui::namedLabel(QStringLiteral("lblLabels_2"), QStringLiteral("Log In Number:"), row));
    layout->addWidget(txtLogInNumber);
    return row;
}

QWidget* frmLogin::buildEntryFrame() {
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);

    cboCompany = new QComboBox(frame);
    cboCompany->setObjectName(QStringLiteral("cboCompany"));
    // Four fixed entries; Form_Load picks the first, and picking any one reruns cboCompany_Change,
    // which does not read the choice.
    cboCompany->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    cboCompany->setVisible(false);

    txtUserName = new QLineEdit(frame);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(frame);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);

    // The ampersands give Alt+U and Alt+P; the buddy is the box that takes the focus for its
    // label.
    auto* userLabel = ui::namedLabel(QStringLiteral("lblLabels_0"), QStringLiteral("&User Name:"), frame);
    userLabel->setBuddy(txtUserName);
    auto* passwordLabel = ui::namedLabel(QStringLiteral("lblLabels_1"), QStringLiteral("&Password:"), frame);
    passwordLabel->setBuddy(txtPassword);

    grid->addWidget(cboCompany, 0, 1);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(txtUserName, 1, 1);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(txtPassword, 2, 1);
    return frame;
}

QWidget* frmLogin::buildStampColumn() {
    auto* column = new QWidget(this);
    auto* grid = new QGridLayout(column);
    grid->setContentsMargins(0, 6, 0, 0);
    txtDate = shownBox(QStringLiteral("txtDate"), column, true);
    txtTime = shownBox(QStringLiteral("txtTime"), column, true);
    cmdOK = new QPushButton(QStringLiteral("OK"), column);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), column);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Not auto-default, so a button that gets the focus does not become the default one that Enter
    // would press.
    for (QPushButton* button : {cmdOK, cmdCancel})
        button->setAutoDefault(false);

    grid->addWidget(ui::namedLabel(QStringLiteral("lblLabels_4"), QStringLiteral("Date:"), column), 0, 0);
    grid->addWidget(txtDate, 0, 1);
    grid->addWidget(ui::namedLabel(QStringLiteral("lblLabels_5"), QStringLiteral("Time:"), column), 1, 0);
    grid->addWidget(txtTime, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    return column;
}

QWidget* frmLogin::buildCountdownFrame() {
    // The title starts at 60; the first Timer3 tick, one second in, shows 59 and counts down from
    // there.
    Frame2 = new QGroupBox(QStringLiteral("Program will terminate in 60 seconds."), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* layout = new QVBoxLayout(Frame2);
    pb = new QProgressBar(Frame2);
    pb->setObjectName(QStringLiteral("pb"));
    // From 2 to 580 the bar needs 578 steps of Timer2's 100 ms, 57.8 seconds in all, which is when
    // the time-up message appears.
    pb->setRange(2, 580);
    pb->setValue(2);
    pb->setTextVisible(false);
    layout->addWidget(pb);
    return Frame2;
}

void frmLogin::Form_Load() {
    // Setting the index in code does not emit activated, which Qt sends only for a user's choice,
    // so the handler is called directly.
    cboCompany->setCurrentIndex(0);
    cboCompany_Click();
}

void frmLogin::cboCompany_Click() { cboCompany_Change(); }

void frmLogin::cboCompany_Change() {
    // One errorTrap covers opening the database, refreshing the clock, resetting the countdown and
    // looking up the next number.
    ui::errorTrap([&] {
        OpenMainDatabase();
        showClock();
        SecondsLeft = 59;
        // The number shown is only what nextLoginNo proposes; cmdOK_Click passes it to recordLogin
        // and then shows whatever number that returns.
        txtLogInNumber->setText(QString::number(nextLoginNo(mainDb())));
    });
}

void frmLogin::showClock() {
    const QDateTime now = sys::now();
    txtDate->setText(loginDateText(now));
    txtTime->setText(loginTimeText(now));
}

void frmLogin::Timer1_Timer() {
    ui::errorTrap([&] { showClock(); });
}

void frmLogin::Timer3_Timer() {
    // Shows the count, then lowers it: starting from 59 the title reads 59, 58 and so on, one per
    // second.
    Frame2->setTitle(QStringLiteral("Program will terminate in %1 seconds.").arg(SecondsLeft));
    --SecondsLeft;
}

void frmLogin::Timer2_Timer() {
    // The check follows the increment, so the message appears on the very tick that reaches 580,
    // not one later.
    pb->setValue(pb->value() + 1);
    if (pb->value() != pb->maximum())
        return;
    // The bar stays full; without this, every tick while the box is open would ask again.
    Timer2->stop();
    ui::msgBox(QStringLiteral("Your time is up!\nClick <OK> to end the program."), ui::OKOnly | ui::Critical, LoginCaption);
    EndProgram();
}

void frmLogin::cmdOK_Click() {
    ui::errorTrap([&] {
        OpenMainDatabase();
        // checkLogin gives an empty result for a wrong name or password; the screen then stays as
        // it was, with the countdown still running.
        const auto user = checkLogin(mainDb(), txtUserName->text(), txtPassword->text());
        if (!user) {
            ui::msgBox(QStringLiteral("Access Denied."), ui::OKOnly | ui::Critical, LoginCaption);
            return;
        }
        // The clock and the bar stop once the user is known, and the bar and seconds go back to
        // their starting values.
        Timer1->stop();
        Timer2->stop();
        pb->setValue(2);
        SecondsLeft = 59;

        bool isNumber = false;
        // The login number is read back from the box, so it must still hold the digits
        // cboCompany_Change put there; anything else aborts with a type mismatch before any row is
        // written.
        const qint64 shownNo = txtLogInNumber->text().toLongLong(&isNumber);
        if (!isNumber)
            throw AppError(err::TypeMismatch, QStringLiteral("Type mismatch"));
        // Everything is known before the row is written, so a failure leaves no
        // Login row for a login that did not happen.
        const qint64 loginNo = recordLogin(mainDb(), LoginEntry{shownNo, user->userId, txtTime->text(), txtDate->text()});
        txtLogInNumber->setText(QString::number(loginNo));

        // These globals carry the login to the rest of the program; the session is reset to 0 with
        // an empty name.
        CurrentLoginNo = loginNo;
        CurrentUserPosition = user->position;
        CurrentUserID = user->userId;
        CurrentSessionID = 0;
        CurrentSessionName.clear();
        // The menus are opened and the home screen shown before this screen unloads itself.
        SetMenusOpen();
        ui::showScreen(QStringLiteral("frmHome"));
        unload();
    });
}

void frmLogin::cmdCancel_Click() { unload(); }

void frmLogin::unload() { unloadScreen(this); }

void frmLogin::Form_KeyDown(int& keyCode, int) {
    // F11 shows or hides the company list; nothing else on this screen makes it visible.
    if (keyCode == ui::vbKeyF11)
        cboCompany->setVisible(!cboCompany->isVisible());
}

}
