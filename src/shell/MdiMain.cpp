/*
 * Builds the main window of the library program: an MDI workspace with a picture behind it, one
 * owner-drawn menu made from the kItems table, and a status bar whose last two panels show the
 * time and date every second. The window registers itself as the single instance other code
 * reaches through MdiMain::instance, and setMenuState uses that to switch the commands on and off,
 * including through the handler registered with core. The menu also lists the open child windows,
 * rebuilt by listChildWindows as its filler. The window can only be closed through Exit, which
 * first closes every child window.
 */
#include "shell/MdiMain.h"

#include "core/Globals.h"
#include "core/MenuState.h"
#include "core/Pictures.h"
#include "core/RecordHandOff.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/Process.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiWorkspace.h"
#include "shell/MenuMarkup.h"
#include "shell/OwnerDrawnMenu.h"
#include "shell/modMenus.h"
#include "shell/ShellPictures.h"
#include "shell/clsMyMenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

namespace shell {
namespace {

// Set at the end of the constructor and cleared by the destructor only while it still points to
// that window.
MdiMain* theMainWindow = nullptr;

// The Home toggle is recognised by its exact caption, so the kItems entry for mnuShowHomeScreen
// must match kShowHome for the first click to show the home screen.
const QString kShowHome = QStringLiteral("Show &Home Screen");
const QString kHideHome = QStringLiteral("Hide &Home Screen");

// One menu entry: object name, caption markup, optional shortcut and the handler it triggers.
struct ItemDef {
    const char* name;
    const char* caption;
    QKeyCombination key;
    void (MdiMain::*click)();
};

// The order here is the menu's order and the order of itemNames; an entry that is neither side-bar
// markup nor a separator is connected to its click unconditionally, so it needs one.
const ItemDef kItems[] = {
    {"mnuSbar1", "{SIDEBAR:TEXT|CAPTION:Company|Font:Arial|BOLD|FSize:10|Fcolor:16777215|Bcolor:255|GRADIENT}", {}, nullptr},
    {"mnuOpen", "&Open", Qt::CTRL | Qt::Key_F1, &MdiMain::mnuOpen_Click},
    {"mnuCompanyInfo", "{IMG:17}Company &Info", {}, &MdiMain::mnuCompanyInfo_Click},
    {"mnuSep11", "-", {}, nullptr},
    {"mnuUser", "{IMG:19}&User", {}, &MdiMain::mnuUser_Click},
    {"mnuSep50", "-", {}, nullptr},
    {"mnuShowHomeScreen", "Show &Home Screen", Qt::CTRL | Qt::Key_Q, &MdiMain::mnuShowHomeScreen_Click},
    {"mnuSep456", "-Administration", {}, nullptr},
    {"mnuBook", "Book Entry", Qt::Key_F1, &MdiMain::mnuBook_Click},
    {"mnuLibraryCard", "Library Card", Qt::Key_F2, &MdiMain::mnuLibraryCard_Click},
    {"mnuGroup", "Group", Qt::Key_F3, &MdiMain::mnuGroup_Click},
    {"MNUsEP5", "-Daily Entries", {}, nullptr},
    {"mnuBookIssue", "Book Issue", Qt::Key_F5, &MdiMain::mnuBookIssue_Click},
    {"mnuBookReceipt", "Book Receipt", Qt::Key_F6, &MdiMain::mnuBookReceipt_Click},
    {"mnuSep4343", "-Reports", {}, nullptr},
    {"mnuBooksList", "Books List", Qt::Key_F7, &MdiMain::mnuBooksList_Click},
    {"mnuBooksIssueRegister", "Books Issue Register", Qt::Key_F8, &MdiMain::mnuBooksIssueRegister_Click},
    {"mnuBooksReceiptRegister", "Books Receipt Register", Qt::Key_F9, &MdiMain::mnuBooksReceiptRegister_Click},
    {"mnuLedger", "Ledger", Qt::Key_F11, &MdiMain::mnuLedger_Click},
    {"mnuSMSTemplates", "SMS Templates", {}, &MdiMain::mnuSMSTemplates_Click},
    {"mnuUtilities", "-&Utilities", {}, nullptr},
    {"mnuPeriodicalsEntry", "Periodicals Entry", {}, &MdiMain::mnuPeriodicalsEntry_Click},
    {"mnuRemoveNull", "Remove Null", {}, &MdiMain::mnuRemoveNull_Click},
    {"mnuOptions", "{IMG:61}&Options", {}, &MdiMain::mnuOptions_Click},
    {"mnuCalculator", "{IMG:8}&Calculator", Qt::Key_F12, &MdiMain::mnuCalculator_Click},
    {"mnuCalendar", "{IMG:51}Ca&lendar", {}, &MdiMain::mnuCalendar_Click},
    {"mnuConversion", "{IMG:29}C&onversion House", {}, &MdiMain::mnuConversion_Click},
    {"mnuExit", "{IMG:44}E&xit", {}, &MdiMain::mnuExit_Click},
};

// Status bar panels: text and width in twips; the last four show the lock keys
// and the clock.
struct PanelDef {
    const char* text;
    int twips;
};
// Seven panels; the two blank ones receive the time and date.
const PanelDef kPanels[] = {
    {"A Complete Library Management System", 8820}, {"Esc - Quit", 2540}, {"F2 - Done", 2540},
    {"NUM", 2540}, {"CAPS", 2540}, {"", 2540}, {"", 2540},
};

// A status bar panel keeps its width while there is room and gives way when
// the window is narrower than all panels together.
class StatusPanel : public QLabel {
public:
    StatusPanel(const QString& text, int width, QWidget* parent) : QLabel(text, parent), width_(width) {
        setMinimumWidth(0);
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setContentsMargins(4, 0, 4, 0);
    }
    QSize sizeHint() const override { return {width_, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int width_;
};

void setMenuState(bool open) {
    MdiMain* main = MdiMain::instance();
    if (!main)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
    // Every working item follows the login; only Open and Exit serve before it.
    for (const QString& name : MdiMain::itemNames()) {
        QAction* item = main->item(name);
        if (!item)
            throw AppError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(name));
        // Separators and the hidden side-bar item keep their state; the rest follow the rule
        // above.
        if (item->isSeparator() || !item->isVisible())
            continue;
        if (name == QLatin1String("mnuOpen"))
            item->setEnabled(!open);
        else if (name == QLatin1String("mnuExit"))
            item->setEnabled(true);
        else
            item->setEnabled(open);
    }
}

}

void SetMenusClosed() { setMenuState(false); }
void SetMenusOpen() { setMenuState(true); }

MdiMain::MdiMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MdiMain"));
    setWindowTitle(QStringLiteral("Tomevale : A Complete Library Management System"));
    setWindowIcon(mainWindowIcon());
    QApplication::setWindowIcon(windowIcon());   // child windows show it too
    setAttribute(Qt::WA_DeleteOnClose);
    // The workspace is made before the menu, whose window list reads it.
    workspace_ = new MdiWorkspace(this);
    workspace_->setPicture(designBackground());
    setCentralWidget(workspace_);
    ui::setMdiArea(workspace_);
    ui::setBoxParent(this);
    buildMenu();
    buildStatusBar();
    // The instance is published before MDIForm_Load because SetMenusClosed finds the window
    // through instance(); set later, that step would throw error 91 and be passed over.
    theMainWindow = this;
    // Registered before MDIForm_Load shows the login screen, so the handler is in place from the
    // first login.
    core::setMenusOpenHandler([] { SetMenusOpen(); });
    MDIForm_Load();
}

MdiMain::~MdiMain() {
    // Destroying a window that is not the registered one must not undo the registration of the one
    // still in use.
    if (theMainWindow == this) {
        theMainWindow = nullptr;
        core::setMenusOpenHandler({});
        ui::setBoxParent(nullptr);
        if (ui::mdiArea() == workspace_)
            ui::setMdiArea(nullptr);
    }
}

MdiMain* MdiMain::instance() { return theMainWindow; }
QMdiArea* MdiMain::area() const { return workspace_; }
const QPixmap& MdiMain::picture() const { return workspace_->picture(); }
// Finds the action by object name among the window's descendants; nullptr when no item has that
// name.
QAction* MdiMain::item(const QString& name) const { return findChild<QAction*>(name); }

// Every kItems name in table order, separators and the side-bar entry included.
QStringList MdiMain::itemNames() {
    QStringList names;
    for (const ItemDef& def : kItems)
        names << QLatin1String(def.name);
    return names;
}

void MdiMain::buildMenu() {
    // The menus are drawn by the program itself, which a global menu bar would bypass.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    menuBar()->setNativeMenuBar(false);
    mnuCompany_ = new OwnerDrawnMenu(QStringLiteral("&Library"), menuBar());
    menuBar()->addMenu(mnuCompany_);
    mnuCompany_->setObjectName(QStringLiteral("mnuCompany"));
    // Each item keeps its full markup caption through setStoredCaption, which is what
    // storedCaption gives back for the Home toggle.
    for (const ItemDef& def : kItems) {
        auto* item = new QAction(mnuCompany_);
        item->setObjectName(QLatin1String(def.name));
        const QString caption = QString::fromLatin1(def.caption);
        setStoredCaption(item, caption);
        if (isSideBarMarkup(caption)) {
            item->setVisible(false);
        } else if (isSeparatorCaption(caption)) {
            item->setSeparator(true);
        } else {
            // Every command starts unusable, so that a load that fails half-way
            // leaves nothing open before login.
            item->setEnabled(false);
            // A default QKeyCombination means no shortcut.
            if (def.key != QKeyCombination())
                item->setShortcut(QKeySequence(def.key));
            connect(item, &QAction::triggered, this, def.click);
        }
        mnuCompany_->addAction(item);
    }
    mnuCompany_->setFiller([this] { listChildWindows(); });
}

void MdiMain::buildStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("st1"));
    bar->setSizeGripEnabled(false);
    int n = 0;
    for (const PanelDef& def : kPanels) {
        auto* panel = new StatusPanel(QString::fromLatin1(def.text), ui::twipsToPixels(def.twips), bar);
        panel->setObjectName(QStringLiteral("st1Panel%1").arg(++n));
        bar->addWidget(panel);
    }
    // n ran from 1, so the panels are st1Panel1 to st1Panel7 and the time and date panels are
    // found by those names.
    timePanel_ = bar->findChild<QLabel*>(QStringLiteral("st1Panel6"));
    datePanel_ = bar->findChild<QLabel*>(QStringLiteral("st1Panel7"));
    setStatusBar(bar);
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &MdiMain::refreshStatusBar);
    // Ticks every second; the first call below fills the panels at once instead of a second later.
    clock->start(1000);
    refreshStatusBar();
}

void MdiMain::refreshStatusBar() {
    const QDateTime now = sys::now();
    // For example 14:05 shows as 2:05 PM, and the date as day-month-year with a two-digit day and
    // month.
    timePanel_->setText(now.time().toString(QStringLiteral("h:mm AP")));
    datePanel_->setText(now.date().toString(QStringLiteral("dd-MM-yyyy")));
}

// The menu is the window menu of the frame: the open child windows follow its
// own items, and choosing one brings it to the front. The entries are kept
// and reused, so that the menu engine does not learn new items at each opening.
void MdiMain::listChildWindows() {
    QList<QMdiSubWindow*> open;
    // Hidden windows, such as a hidden home screen, are left out of the list.
    for (QMdiSubWindow* sub : workspace_->subWindowList())
        if (!sub->isHidden())
            open << sub;
    if (!windowSeparator_)
        windowSeparator_ = mnuCompany_->addSeparator();
    windowSeparator_->setVisible(!open.isEmpty());
    // Entries are only added, never removed; surplus ones are hidden below, e.g. with five entries
    // and two windows, entries 3 to 5 are hidden.
    while (windowList_.size() < open.size()) {
        QAction* entry = mnuCompany_->addAction(QString());
        entry->setCheckable(true);
        const qsizetype at = windowList_.size();
        connect(entry, &QAction::triggered, this, [this, at] {
            // Each entry is tied to a position, not a window: the target at that position is
            // looked up at click time, so it follows the latest listing, and a null or missing
            // target does nothing.
            QMdiSubWindow* sub = at < windowTargets_.size() ? windowTargets_[at].data() : nullptr;
            if (!sub)
                return;
            if (sub->isMinimized())
                sub->showNormal();
            workspace_->setActiveSubWindow(sub);
        });
        windowList_ << entry;
    }
    // The targets are rebuilt in the same order as the visible entries, so entry i opens open[i].
    windowTargets_.clear();
    for (qsizetype i = 0; i < windowList_.size(); ++i) {
        QAction* entry = windowList_[i];
        entry->setVisible(i < open.size());
        if (i >= open.size())
            continue;
        QMdiSubWindow* sub = open[i];
        // The name comes from the menu item that opens the screen, else the window title; e.g. the
        // second listed window showing frmBook gets "&2 Book Entry" followed by the tab.
        QString title = sub->widget() ? windowListName(sub->widget()->objectName()) : QString();
        if (title.isEmpty())
            title = sub->windowTitle();
        // The closing tab says the entry has no shortcut key, so that a name
        // ending in a key's name ("Home") is not drawn as one.
        setStoredCaption(entry, QStringLiteral("&%1 %2\t").arg(i + 1).arg(title));
        entry->setChecked(sub == workspace_->activeSubWindow());
        windowTargets_ << sub;
    }
}

// Each step of the load stands alone: a failing one is passed over so that the
// window still comes up with whatever the others achieved.
void MdiMain::MDIForm_Load() {
    // Only std::exception is swallowed; any other thrown type still leaves the load.
    const auto step = [](auto&& body) {
        try {
            body();
        } catch (const std::exception&) {
        }
    };
    step([&] { LoadMainPicture(); });
    // The menus are closed before the login screen is shown.
    step([] { SetMenusClosed(); });
    step([&] { DisableCloseButton(); });
    step([] {
        core::TextBackColor = QStringLiteral("-2147483624");   // &H80000018, the information background
        core::FocusBackColor = 16777215;
    });
    step([] { ui::showScreen(QStringLiteral("frmLogin")); });
    step([&] { menus::InstallOwnerDrawnMenus(this, &SmallImages()); });
}

void MdiMain::LoadMainPicture() {
    const QString fallback = sys::shippedFile(QStringLiteral("1.jpg"));
    // Without the package database the picture comes only from the shipped 1.jpg, and a missing or
    // unreadable file keeps the one set in the constructor.
    if (!sys::fileExists(sys::programFile(schema::fileName(schema::DbFile::Package)))) {
        QPixmap picture;
        if (sys::fileExists(fallback) && picture.load(fallback))
            workspace_->setPicture(picture);
        return;
    }
    brandingStep([&] {
        std::optional<core::BrandingRow> branding;
        core::ReadBrandingRow(branding);
        if (branding) {
            // A branding row without a picture keeps the window's own.
            if (branding->mainPicture().isNull())
                return;
            QPixmap picture;
            if (!core::LoadPictureFromValue(picture, branding->mainPicture()))
                throw AppError(481, QStringLiteral("Invalid picture"));
            workspace_->setPicture(picture);
            return;
        }
        // No branding row: the shipped picture is used when present.
        if (sys::fileExists(fallback))
            workspace_->setPicture(core::LoadPictureFile(fallback));
    });
}

// The main window closes only through Exit: no close button, and Alt+F4 is refused.
void MdiMain::DisableCloseButton() {
    closeDisabled_ = true;
    // The flag list leaves out the close-button hint; minimise and maximise stay.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint);
}

void MdiMain::closeEvent(QCloseEvent* event) {
    // Ignored unless Exit has set exiting_, which covers the title bar and any close() call from
    // other code as well.
    if (closeDisabled_ && !exiting_)
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}

void MdiMain::mnuOpen_Click() { core::OpenFromCommand(QStringLiteral("frmLogin"), false); }
void MdiMain::mnuCompanyInfo_Click() { core::OpenFromCommand(QStringLiteral("frmCompany"), false); }
void MdiMain::mnuUser_Click() { core::OpenFromCommand(QStringLiteral("frmUsers"), false); }
void MdiMain::mnuBook_Click() { core::OpenFromCommand(QStringLiteral("frmBook"), true); }
void MdiMain::mnuLibraryCard_Click() { core::OpenFromCommand(QStringLiteral("frmLibraryCard"), true); }
void MdiMain::mnuGroup_Click() { core::OpenFromCommand(QStringLiteral("frmGroup"), true); }
void MdiMain::mnuBookIssue_Click() { core::OpenFromCommand(QStringLiteral("frmBookIssue"), true); }
void MdiMain::mnuBookReceipt_Click() { core::OpenFromCommand(QStringLiteral("frmBookReceipt"), true); }
void MdiMain::mnuBooksList_Click() { core::OpenFromCommand(QStringLiteral("frmBooksList"), false); }
void MdiMain::mnuBooksIssueRegister_Click() { core::OpenFromCommand(QStringLiteral("frmBookIssueRegister"), false); }
void MdiMain::mnuBooksReceiptRegister_Click() { core::OpenFromCommand(QStringLiteral("frmBookReceiptRegister"), false); }
void MdiMain::mnuLedger_Click() { core::OpenFromCommand(QStringLiteral("frmLedger"), false); }
void MdiMain::mnuSMSTemplates_Click() { core::OpenFromCommand(QStringLiteral("frmSMSTemplate"), false); }
void MdiMain::mnuPeriodicalsEntry_Click() { core::OpenFromCommand(QStringLiteral("frmMagazine"), true); }
void MdiMain::mnuRemoveNull_Click() { core::OpenFromCommand(QStringLiteral("frmRemoveNull"), false); }
void MdiMain::mnuOptions_Click() { core::OpenFromCommand(QStringLiteral("frmOptions"), false); }
void MdiMain::mnuCalendar_Click() { core::OpenFromCommand(QStringLiteral("frmCalendar"), false); }
void MdiMain::mnuConversion_Click() { core::OpenFromCommand(QStringLiteral("frmConversions"), false); }

void MdiMain::mnuShowHomeScreen_Click() {
    ui::errorTrap([&] {
        QAction* toggle = item(QStringLiteral("mnuShowHomeScreen"));
        const QString caption = storedCaption(toggle);
        // A caption matching neither leaves everything as it is.
        if (caption == kShowHome) {
            ui::showScreen(QStringLiteral("frmHome"));   // a hidden home screen comes back as it was
            setStoredCaption(toggle, kHideHome);
        } else if (caption == kHideHome) {
            if (QWidget* home = ui::openScreen(QStringLiteral("frmHome"))) {
                // Inside the workspace the screen's sub-window frame is hidden so it drops out of
                // the window list; a screen without such a frame is hidden itself.
                QWidget* frame = qobject_cast<QMdiSubWindow*>(home->parentWidget());
                (frame ? frame : home)->hide();
            }
            setStoredCaption(toggle, kShowHome);
        }
    });
}

namespace {
// The screen each menu item opens, for the names of the window list.
const std::pair<const char*, const char*> kScreenItems[] = {
    {"frmCompany", "mnuCompanyInfo"}, {"frmUsers", "mnuUser"}, {"frmBook", "mnuBook"},
    {"frmLibraryCard", "mnuLibraryCard"}, {"frmGroup", "mnuGroup"}, {"frmBookIssue", "mnuBookIssue"},
    {"frmBookReceipt", "mnuBookReceipt"}, {"frmBooksList", "mnuBooksList"},
    {"frmBookIssueRegister", "mnuBooksIssueRegister"}, {"frmBookReceiptRegister", "mnuBooksReceiptRegister"},
    {"frmLedger", "mnuLedger"}, {"frmSMSTemplate", "mnuSMSTemplates"}, {"frmMagazine", "mnuPeriodicalsEntry"},
    {"frmRemoveNull", "mnuRemoveNull"}, {"frmOptions", "mnuOptions"}, {"frmCalendar", "mnuCalendar"},
    {"frmConversions", "mnuConversion"},
};
}

// frmHome gets a fixed name; other screens take their menu item's caption, and unknown screens get
// an empty name.
QString windowListName(const QString& screenName) {
    if (screenName == QLatin1String("frmHome"))
        return QStringLiteral("Home");
    for (const auto& [screen, itemName] : kScreenItems) {
        if (screenName != QLatin1String(screen))
            continue;
        for (const ItemDef& def : kItems)
            if (QLatin1String(def.name) == QLatin1String(itemName)) {
                // E.g. after ParseItemCaption, "C&onversion House" loses its marker and reads
                // "Conversion House", while "R&&D" would read "R&D".
                QString caption = ParseItemCaption(QString::fromLatin1(def.caption), 0).caption;
                // "&&" stays one ampersand; a single one only marks the mnemonic.
                caption.replace(QLatin1String("&&"), QStringLiteral("\x01"));
                caption.remove(QLatin1Char('&'));
                caption.replace(QChar(1), QLatin1Char('&'));
                return caption;
            }
    }
    return {};
}

QString calculatorProgram() {
    const QString own = sys::shippedFile(QStringLiteral("calc.exe"));
    if (sys::fileExists(own))
        return own;
    // Without one of its own, the program starts the desktop's calculator.
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        // findExecutable searches the system PATH; the first hit in the listed order is used.
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    // Empty when nothing is found, which mnuCalculator_Click reports as file not found.
    return {};
}

void MdiMain::mnuCalculator_Click() {
    ui::errorTrap([] {
        const QString calculator = calculatorProgram();
        if (calculator.isEmpty() || !sys::startProgram(calculator))
            throw AppError(err::FileNotFound, QStringLiteral("File not found"));
    });
}

void MdiMain::mnuExit_Click() {
    ui::errorTrap([&] {
        // Set before the child windows close so that the final close() is let through by
        // closeEvent.
        exiting_ = true;
        for (QMdiSubWindow* sub : workspace_->subWindowList()) {
            // Windows are closed one by one; if one refuses, those before it are already closed
            // and those after it stay open.
            if (!sub->close()) {
                exiting_ = false;   // a screen refused to close: the program stays
                return;
            }
        }
        // With WA_DeleteOnClose set in the constructor, this close also deletes the window, and
        // the destructor clears the registrations.
        close();
    });
}

}
