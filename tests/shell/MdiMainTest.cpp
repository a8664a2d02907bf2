/*
 * Exercises the MDI main window: which commands are usable before and after login, their captions
 * and shortcuts, access keys, single and repeated screen opening, and the home-screen toggle. It
 * also covers the background picture, closing, the window list, the calculator launcher and the
 * painted Library menu. Every screen is a registered factory that appends its name and the
 * ModifyMode at load to loads, so tests compare load order and mode. Building the window loads
 * frmLogin, so tests that count later loads close it and run deferred deletes first. TearDown
 * deletes the window and removes the start-program hook before the folder fixture ends.
 */
#include "core/Globals.h"
#include "core/MenuState.h"
#include "platform/db/Database.h"
#include "platform/system/Process.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiMain.h"
#include "shell/MenuItems.h"
#include "shell/modMenus.h"
#include "shell/OwnerDrawnMenu.h"
#include "shell/MenuDrawing.h"
#include "shell/ShellPictures.h"
#include "shell/clsMyMenu.h"
#include "support/Find.h"
#include "support/Pictures.h"
#include "support/ProgramFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stand-in screens note each load here (the registry outlives a test).
struct Load {
    QString screen;
    // The ModifyMode seen when the screen was built.
    int modifyMode;
};
QList<Load> loads;
// Programs the start hook was asked to run, filled only in the calculator test.
QStringList started;

// Registered as Shared: opening one that is already open raises it instead of building a second.
const char* const kSharedScreens[] = {"frmLogin", "frmCompany", "frmUsers", "frmHome", "frmBook", "frmLibraryCard",
                                      "frmGroup", "frmBookIssue", "frmBookReceipt", "frmBooksList",
                                      "frmBookIssueRegister", "frmBookReceiptRegister", "frmLedger", "frmMagazine",
                                      "frmRemoveNull", "frmOptions", "frmCalendar", "frmConversions"};

void registerMdiStandIn(const QString& name, ui::Instance instance) {
    ui::registerScreen(name, [name] {
        loads.append({name, core::ModifyMode});
        auto* screen = new QWidget;
        screen->setObjectName(name);
        // The title drops the first three characters, so frmLogin is titled "Login", the name the
        // window list uses for a screen without a caption of its own.
        screen->setWindowTitle(name.mid(3));
        return screen;
    }, instance);
}

QStringList loadedScreens() {
    QStringList names;
    for (const Load& l : loads) names << l.screen;
    return names;
}

// Closed screens are deleted later; running the deferred deletes lets a closed shared screen be
// built again on its next open.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class MdiMainTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        loads.clear();
        started.clear();
        for (const char* name : kSharedScreens) registerMdiStandIn(QString::fromLatin1(name), ui::Instance::Shared);
        // frmSMSTemplate is the one screen built anew on every open.
        registerMdiStandIn(QStringLiteral("frmSMSTemplate"), ui::Instance::NewEachTime);
    }
    void TearDown() override {
        delete main.data();
        // Reset so a hook set in one test launches nothing in the next.
        sys::setStartProgramHookForTesting(nullptr);
        ProgramFolderTest::TearDown();
    }
    void openMain() {
        // Not shown here: tests that need focus or painting show the window themselves.
        main = new shell::MdiMain;
        main->resize(1000, 700);
    }
    QAction* item(const char* name) { return mustFind<QAction>(main, QString::fromLatin1(name)); }
    void setBranding(const QVariant& picture, bool withRow = true) {
        // Rewrites the Develop row; withRow false leaves the table empty.
        auto package = db::Database::open(file(QStringLiteral("Package.mdb")));
        package->execute(QStringLiteral("DELETE FROM Develop"));
        if (withRow)
            package->execute(QStringLiteral("INSERT INTO Develop (Product, MainPicture) VALUES ('Tomevale', ?)"), {picture});
    }

    QPointer<shell::MdiMain> main;
};

const QStringList kCommands = {
    "mnuOpen", "mnuCompanyInfo", "mnuUser", "mnuShowHomeScreen", "mnuBook", "mnuLibraryCard", "mnuGroup",
    "mnuBookIssue", "mnuBookReceipt", "mnuBooksList", "mnuBooksIssueRegister", "mnuBooksReceiptRegister",
    "mnuLedger", "mnuSMSTemplates", "mnuPeriodicalsEntry", "mnuRemoveNull", "mnuOptions", "mnuCalculator",
    "mnuCalendar", "mnuConversion", "mnuExit"};

TEST_F(MdiMainTest, BeforeLoginOnlyOpenAndExitWorkAfterItAllButOpen) {
    openMain();
    for (const QString& name : kCommands) {
        SCOPED_TRACE(name.toStdString());
        // Before login only Open and Exit; after SetMenusOpen only Open is off.
        const bool usable = name == "mnuOpen" || name == "mnuExit";
        EXPECT_EQ(mustFind<QAction>(main, name)->isEnabled(), usable);
    }
    core::SetMenusOpen();
    for (const QString& name : kCommands) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(mustFind<QAction>(main, name)->isEnabled(), name != "mnuOpen");
    }
}

TEST_F(MdiMainTest, LoadShowsLoginAndSetsTheTextBoxColours) {
    openMain();
    EXPECT_EQ(loadedScreens(), QStringList{"frmLogin"});
    EXPECT_EQ(core::TextBackColor, QStringLiteral("-2147483624"));
    EXPECT_EQ(core::FocusBackColor, 16777215);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Tomevale : A Complete Library Management System"));
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(MdiMainTest, MenuShowsCaptionsWithoutMarkupAndTheirShortcuts) {
    openMain();
    const struct {
        const char* item;
        const char* text;
        const char* key;
    } shown[] = {
        {"mnuOpen", "&Open", "Ctrl+F1"}, {"mnuCompanyInfo", "Company &Info", ""},
        {"mnuShowHomeScreen", "Show &Home Screen", "Ctrl+Q"}, {"mnuBook", "Book Entry", "F1"},
        {"mnuLedger", "Ledger", "F11"}, {"mnuCalculator", "&Calculator", "F12"}, {"mnuExit", "E&xit", ""},
        {"mnuSep456", "Administration", ""}, {"mnuUtilities", "&Utilities", ""},
    };
    for (const auto& s : shown) {
        SCOPED_TRACE(s.item);
        EXPECT_EQ(item(s.item)->text(), QString::fromLatin1(s.text));
        EXPECT_EQ(item(s.item)->shortcut().toString(), QString::fromLatin1(s.key));
    }
    // The text shown drops the "{IMG:n}" prefix, while storedCaption keeps it.
    EXPECT_EQ(shell::storedCaption(item("mnuExit")), QStringLiteral("{IMG:44}E&xit"));
    // mnuSep456 is a separator that shows the title Administration, while mnuSep4343 is a plain
    // one.
    EXPECT_TRUE(item("mnuSep4343")->isSeparator());
    EXPECT_FALSE(item("mnuSbar1")->isVisible());
}

TEST_F(MdiMainTest, ShortcutsOfDisabledItemsRunNothing) {
    openMain();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    ui::closeScreen(QStringLiteral("frmLogin"));
    // Login was built with the window; closing it and flushing deletes lets Ctrl+F1 build it
    // again, and loads is emptied so only later loads count.
    flushDeletes();
    loads.clear();

    // With menus closed no function key or Ctrl+Q may load anything.
    for (const Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7,
                              Qt::Key_F8, Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12})
        QTest::keyClick(main, key);
    QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(loads.isEmpty());

    // Ctrl+F1 is Open's shortcut, the one usable before login.
    QTest::keyClick(main, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(loadedScreens(), QStringList{"frmLogin"});

    core::SetMenusOpen();
    ui::closeScreen(QStringLiteral("frmLogin"));
    flushDeletes();
    loads.clear();
    // After login Ctrl+F1 does nothing, F1 opens the book screen and F11 the ledger.
    QTest::keyClick(main, Qt::Key_F1, Qt::ControlModifier);
    QTest::keyClick(main, Qt::Key_F1);
    QTest::keyClick(main, Qt::Key_F11);
    EXPECT_EQ(loadedScreens(), (QStringList{"frmBook", "frmLedger"}));
    // No external program was started by any of these keys.
    EXPECT_TRUE(started.isEmpty());
}

// Alt+L opens the menu; a letter then runs the one usable item that marks it,
// or moves between several (Enter runs the one reached). A disabled item and a
// separator's title own no letter.
TEST_F(MdiMainTest, AccessKeysRunTheirItemAsInAWindowsMenu) {
    openMain();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    core::SetMenusOpen();
    QMenu* menu = mustFind<QMenu>(main, QStringLiteral("mnuCompany"));
    // Alt+L opens the company menu; the lambda reports whether that menu became the active popup.
    const auto openMenu = [&] {
        QTest::keyClick(main, Qt::Key_L, Qt::AltModifier);
        QApplication::processEvents();
        return QApplication::activePopupWidget() == menu;
    };
    const auto press = [&](char letter) {
        QTest::keyClick(menu, letter);
        QApplication::processEvents();
    };

    // One usable owner: the letter runs it ("-&Utilities" no longer shares U).
    const struct { char letter; const char* screen; } runs[] = {{'u', "frmUsers"}, {'l', "frmCalendar"}, {'i', "frmCompany"}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.letter);
        ASSERT_TRUE(openMenu());
        loads.clear();
        press(r.letter);
        // The popup closes once its item has run.
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(loadedScreens(), QStringList{QString::fromLatin1(r.screen)});
    }

    // O marks Options and Conversion House (the disabled Open takes no part):
    // it moves between the two, round again, and Enter runs the one reached.
    ASSERT_TRUE(openMenu());
    loads.clear();
    press('o');
    EXPECT_EQ(menu->activeAction(), item("mnuOptions"));
    press('o');
    EXPECT_EQ(menu->activeAction(), item("mnuConversion"));
    press('o');
    EXPECT_EQ(menu->activeAction(), item("mnuOptions"));
    // Moving between owners only changes the highlight; nothing loads until Enter.
    EXPECT_TRUE(loads.isEmpty());
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(loadedScreens(), QStringList{"frmOptions"});

    // Before login Open is the only usable owner of O, and runs.
    shell::SetMenusClosed();
    // Login is still open from construction; closing it lets Open build it again and show in
    // loads.
    ui::closeScreen(QStringLiteral("frmLogin"));
    flushDeletes();
    ASSERT_TRUE(openMenu());
    loads.clear();
    press('o');
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(loadedScreens(), QStringList{"frmLogin"});
}

TEST_F(MdiMainTest, SharedScreensOpenOnceTemplatesEachTime) {
    openMain();
    core::SetMenusOpen();
    main->mnuBook_Click();
    main->mnuBook_Click();
    main->mnuSMSTemplates_Click();
    main->mnuSMSTemplates_Click();
    EXPECT_EQ(loadedScreens(), (QStringList{"frmLogin", "frmBook", "frmSMSTemplate", "frmSMSTemplate"}));
    // Login, one book screen and two template windows make four sub-windows.
    EXPECT_EQ(main->area()->subWindowList().size(), 4);
}

TEST_F(MdiMainTest, NewRecordCommandsResetModifyModeEvenWhenTheScreenIsOpen) {
    openMain();
    core::SetMenusOpen();
    const struct {
        void (shell::MdiMain::*click)();
        bool resets;
    } commands[] = {
        {&shell::MdiMain::mnuBook_Click, true},          {&shell::MdiMain::mnuLibraryCard_Click, true},
        {&shell::MdiMain::mnuGroup_Click, true},         {&shell::MdiMain::mnuBookIssue_Click, true},
        {&shell::MdiMain::mnuBookReceipt_Click, true},   {&shell::MdiMain::mnuPeriodicalsEntry_Click, true},
        {&shell::MdiMain::mnuBooksList_Click, false},    {&shell::MdiMain::mnuLedger_Click, false},
        {&shell::MdiMain::mnuBooksIssueRegister_Click, false},
    };
    for (const auto& c : commands) {
        for (int round = 0; round < 2; ++round) {   // the second time the screen is already open
            core::ModifyMode = 1;
            (main->*c.click)();
            EXPECT_EQ(core::ModifyMode, c.resets ? 0 : 1) << loads.last().screen.toStdString();
        }
    }
    // Login once plus one load per command, because the second round only raises the open screen.
    EXPECT_EQ(loads.size(), 1 + int(std::size(commands)));
}

TEST_F(MdiMainTest, HomeScreenToggleShowsAndHidesTheOneHomeScreen) {
    openMain();
    core::SetMenusOpen();
    QAction* toggle = item("mnuShowHomeScreen");
    QWidget* home = ui::showScreen(QStringLiteral("frmHome"));   // as the login shows it
    auto* frame = qobject_cast<QMdiSubWindow*>(home->parentWidget());
    ASSERT_TRUE(frame);

    // Each trigger flips the caption between Hide and Show and the frame between visible and
    // hidden.
    toggle->trigger();
    EXPECT_EQ(toggle->text(), QStringLiteral("Hide &Home Screen"));
    EXPECT_FALSE(frame->isHidden());
    toggle->trigger();
    EXPECT_EQ(toggle->text(), QStringLiteral("Show &Home Screen"));
    EXPECT_TRUE(frame->isHidden());
    toggle->trigger();
    EXPECT_EQ(toggle->text(), QStringLiteral("Hide &Home Screen"));
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmHome")), home);   // the same window, results kept
    EXPECT_EQ(loadedScreens().count(QStringLiteral("frmHome")), 1);
}

TEST_F(MdiMainTest, BackgroundPictureComesFromBrandingThenFromTheFile) {
    const QSize design = shell::designBackground().size();
    const QByteArray fileJpg = pngBytes(QSize(40, 30), Qt::blue);
    const auto writeFallback = [&](const QByteArray& bytes) {
        QFile f(file(QStringLiteral("1.jpg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The picture is read while the window is built, so each check deletes the window and builds a
    // new one.
    const auto pictureSize = [&] {
        delete main.data();
        openMain();
        return main->picture().size();
    };

    // 1.jpg in the program folder holds a 40x30 picture.
    writeFallback(fileJpg);
    setBranding(QVariant(QMetaType(QMetaType::QByteArray)));   // a row whose picture is Null
    EXPECT_EQ(pictureSize(), design);
    setBranding({}, false);                                     // no row: the file is used
    EXPECT_EQ(pictureSize(), QSize(40, 30));
    setBranding(pngBytes(QSize(60, 20), Qt::red));                 // the branded picture wins
    EXPECT_EQ(pictureSize(), QSize(60, 20));
    EXPECT_TRUE(responder->boxes.isEmpty());

    // A branded value that is no picture falls back to the design background and reports one box.
    setBranding(QByteArray("not a picture"));
    EXPECT_EQ(pictureSize(), design);
    EXPECT_EQ(responder->texts(), QStringList{"Error Invalid picture"});

    responder->clear();
    QFile::remove(file(QStringLiteral("Package.mdb")));
    writeFallback("not a picture either");                      // not reported without branding
    EXPECT_EQ(pictureSize(), design);
    QFile::remove(file(QStringLiteral("1.jpg")));
    // With neither file nor branding the design background is used.
    EXPECT_EQ(pictureSize(), design);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(MdiMainTest, OnlyExitClosesTheMainWindow) {
    openMain();
    main->show();
    core::SetMenusOpen();
    main->mnuBook_Click();
    // close() is refused and the window stays visible with the book screen open.
    EXPECT_FALSE(main->close());   // the close button and Alt+F4
    EXPECT_TRUE(main->isVisible());

    // Exit deletes the window later; once deferred deletes run the QPointer is null and the book
    // screen is no longer open.
    item("mnuExit")->trigger();
    flushDeletes();
    EXPECT_TRUE(main.isNull());
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmBook")), nullptr);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(MdiMainTest, MenuListsTheOpenWindowsAndBringsOneToTheFront) {
    openMain();
    core::SetMenusOpen();
    main->mnuBook_Click();
    main->mnuLedger_Click();
    QMenu* menu = mustFind<QMenu>(main, QStringLiteral("mnuCompany"));
    // Emitting aboutToShow makes the menu add its window entries: the unnamed, visible,
    // non-separator actions, keyed by caption in a sorted map.
    const auto listed = [&] {
        emit menu->aboutToShow();
        QMap<QString, QAction*> entries;
        for (QAction* a : menu->actions())
            if (a->objectName().isEmpty() && !a->isSeparator() && a->isVisible())
                entries.insert(a->text(), a);
        emit menu->aboutToHide();   // each opening is read afresh
        return entries;
    };
    const auto entries = listed();
    // Named as the menu names them, whatever the screen's own title; others by their title.
    EXPECT_EQ(entries.keys(), (QStringList{"&1 Login", "&2 Book Entry", "&3 Ledger"}));
    // Triggering an entry activates that screen's sub-window.
    entries.value(QStringLiteral("&2 Book Entry"))->trigger();
    EXPECT_EQ(main->area()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmBook"));

    // The engine learns the entries once; later openings reuse them.
    const shell::clsMyMenu* records = shell::menus::windowObject(main);
    ASSERT_TRUE(records);
    // The number of entries the engine has recorded so far.
    const int learned = records->MenuIDcount();
    ui::closeScreen(QStringLiteral("frmLedger"));
    flushDeletes();
    EXPECT_EQ(listed().keys(), (QStringList{"&1 Login", "&2 Book Entry"}));
    EXPECT_EQ(records->MenuIDcount(), learned);

    // The engine draws a listed name whole, also one that ends in a key's name
    // (it used to show "Home" in the column of the shortcut keys).
    main->mnuShowHomeScreen_Click();
    QAction* home = listed().value(QStringLiteral("&3 Home"));
    ASSERT_TRUE(home);
    shell::clsMyMenu* engine = shell::menus::windowObject(main);
    ASSERT_TRUE(engine->SetMenuID(home, menu, false));
    EXPECT_EQ(engine->Caption(), QStringLiteral("&3 Home"));
    EXPECT_EQ(engine->HotKeyPos(), 0);
}


TEST_F(MdiMainTest, WindowListNamesAreTheMenuCaptionsAsALibrarianReadsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"frmHome", "Home"}, {"frmBook", "Book Entry"}, {"frmLibraryCard", "Library Card"}, {"frmBookIssue", "Book Issue"},
        {"frmCompany", "Company Info"}, {"frmUsers", "User"}, {"frmOptions", "Options"}, {"frmCalendar", "Calendar"},
        {"frmConversions", "Conversion House"}, {"frmMagazine", "Periodicals Entry"}, {"frmSomethingElse", ""},
    };
    // Known screens map to their menu captions; an unknown name gives an empty string, and such a
    // screen is listed by its window title.
    for (const auto& [screen, name] : cases)
        EXPECT_EQ(shell::windowListName(QString::fromLatin1(screen)), QString::fromLatin1(name)) << screen;
}

TEST_F(MdiMainTest, CalculatorIsTheProgramFoldersThenTheDesktopsThenError53) {
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    // PATH points at an empty folder, so at first no calculator is found there.
    qputenv("PATH", QFile::encodeName(bin.path()));
    openMain();
    core::SetMenusOpen();
    // The hook records the program asked for and reports success, so nothing is launched.
    sys::setStartProgramHookForTesting([](const QString& program) {
        started << program;
        return true;
    });
    main->mnuCalculator_Click();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(responder->texts(), QStringList{QStringLiteral("Error No. : 53\nFile not found\n\n"
                                                             "If you continuously experience such errors then please "
                                                             "contact your Program vendor.")});

    // An executable named galculator in PATH is found once it exists.
    QFile fake(bin.filePath(QStringLiteral("galculator")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    responder->clear();
    main->mnuCalculator_Click();
    EXPECT_EQ(started, QStringList{fake.fileName()});
    EXPECT_TRUE(responder->boxes.isEmpty());

    // An empty calc.exe in the program folder is chosen ahead of the PATH program.
    QFile calc(file(QStringLiteral("calc.exe")));
    ASSERT_TRUE(calc.open(QIODevice::WriteOnly));
    calc.close();
    started.clear();
    main->mnuCalculator_Click();
    EXPECT_EQ(started, QStringList{sys::programFile(QStringLiteral("calc.exe"))}) << "the program's own comes first";
    qputenv("PATH", path);
}

}

// The Library menu as the librarian sees it after login, with a screen open:
// the red side bar with its caption, the icons, the titled separators, the
// shortcut column, the disabled Open and the checked window entry.
TEST_F(MdiMainTest, LibraryMenuShowsItsSideBarIconsTitlesAndChecks) {
    openMain();
    core::SetMenusOpen();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The book screen is opened so the menu lists a checked window entry.
    main->mnuBook_Click();
    auto* menu = mustFind<shell::OwnerDrawnMenu>(main, QStringLiteral("mnuCompany"));
    menu->popup(main->mapToGlobal(QPoint(0, 20)));
    QApplication::processEvents();
    shell::clsMyMenu* engine = shell::menus::windowObject(main);
    // Loading the calculator item into the engine yields the panel layout the column offsets come
    // from.
    ASSERT_TRUE(engine->SetMenuID(item("mnuCalculator"), menu, false));
    const shell::menus::MenuColumns columns = shell::menus::columnsOf(engine->GetPanelInformation());
    // The bar column starts at 35 and caption text at 63, so fill below is 62, just left of every
    // caption.
    EXPECT_EQ(columns.BarOffset, 35);
    EXPECT_EQ(columns.TextOffset, 63);

    const QPoint origin = menu->itemAreaOrigin();
    const auto shot = [&](const char* selected) {
        menu->setActiveAction(item(selected));
        QApplication::processEvents();
        const QImage picture = menu->grab().toImage();
        savePicture(picture, QStringLiteral("LibraryMenu-%1").arg(QLatin1String(selected)));
        return picture;
    };
    // The vertical centre of an item's row in the grabbed image.
    const auto rowOf = [&](QAction* a) { return menu->actionGeometry(a).center().y(); };
    // The set of pixel colours along row y between from and to, measured from the item area's left
    // edge.
    const auto colours = [&](const QImage& picture, int y, int from, int to) {
        QSet<QRgb> found;
        for (int x = from; x < to; ++x)
            found << picture.pixel(origin.x() + x, y);
        return found;
    };
    // Text is smoothed: a colour counts when some pixel comes close to it.
    const auto hasNear = [](const QSet<QRgb>& found, const QColor& wanted) {
        // Near means the three channel differences add up to under 60: (250, 10, 10) against (255,
        // 0, 0) gives 5 + 10 + 10 = 25.
        return std::any_of(found.begin(), found.end(), [&](QRgb c) {
            return qAbs(qRed(c) - wanted.red()) + qAbs(qGreen(c) - wanted.green()) + qAbs(qBlue(c) - wanted.blue()) < 60;
        });
    };
    const QRgb selection = shell::drawing::sysColour(13).rgb();
    const QRgb paper = shell::drawing::sysColour(4).rgb();
    const int fill = columns.TextOffset - 1;   // left of every caption, inside every fill

    const QImage calculator = shot("mnuCalculator");
    EXPECT_EQ(calculator.pixel(origin.x() + 5, origin.y()), QColor(255, 0, 0).rgb());   // the bar's top row
    QSet<QRgb> bar;
    // The bar's white caption is found by scanning its first 32 columns down the menu's height.
    for (int y = origin.y(); y < menu->height() - origin.y(); ++y)
        bar += colours(calculator, y, 0, 32);
    EXPECT_TRUE(bar.contains(QColor(Qt::white).rgb()));   // its caption
    // Company Info's icon in full colour, kept to compare with its disabled drawing later.
    const QImage icon = calculator.copy(origin.x() + columns.BarOffset + 4, rowOf(item("mnuCompanyInfo")) - 8, 16, 16);
    // The selected calculator row is filled with the selection colour, its icon shows more than
    // two colours, and the unselected ledger row stays paper.
    EXPECT_EQ(calculator.pixel(origin.x() + fill, rowOf(item("mnuCalculator"))), selection);
    EXPECT_GT(colours(calculator, rowOf(item("mnuCalculator")), columns.BarOffset + 4, columns.BarOffset + 20).size(), 2);
    EXPECT_EQ(calculator.pixel(origin.x() + fill, rowOf(item("mnuLedger"))), paper);
    EXPECT_TRUE(hasNear(colours(calculator, rowOf(item("mnuSep456")), columns.BarOffset, 270), selection));   // title

    const QImage ledger = shot("mnuLedger");
    // Selecting the ledger moves the fill to its row, from the bar column on, and the calculator
    // row returns to paper.
    EXPECT_EQ(ledger.pixel(origin.x() + columns.BarOffset, rowOf(item("mnuLedger"))), selection);
    EXPECT_EQ(ledger.pixel(origin.x() + fill, rowOf(item("mnuCalculator"))), paper);
    // The open screen's entry is checked: a sunken box in the light 3D colour with a mark.
    QAction* entry = menu->actions().last();
    ASSERT_TRUE(entry->isChecked());
    // The check box spans from just right of the bar column to 5 pixels short of the text.
    const QSet<QRgb> box = colours(ledger, rowOf(entry), columns.BarOffset + 1, columns.TextOffset - 5);
    EXPECT_TRUE(box.contains(shell::drawing::sysColour(22).rgb()));
    EXPECT_TRUE(box.contains(shell::drawing::sysColour(7).rgb()));
    menu->hide();

    // Before login the disabled items are embossed, icons too, and never selected.
    shell::SetMenusClosed();
    menu->popup(main->mapToGlobal(QPoint(0, 20)));
    QApplication::processEvents();
    const QImage closed = shot("mnuCompanyInfo");
    const int info = rowOf(item("mnuCompanyInfo"));
    // A hovered disabled item draws no selection, its caption is drawn near system colour 17, and
    // its icon differs from the enabled one.
    EXPECT_FALSE(colours(closed, info, columns.BarOffset, 270).contains(selection));
    EXPECT_TRUE(hasNear(colours(closed, info, columns.TextOffset, 150), shell::drawing::sysColour(17)));
    EXPECT_NE(closed.copy(origin.x() + columns.BarOffset + 4, info - 8, 16, 16), icon);
    menu->hide();
}
