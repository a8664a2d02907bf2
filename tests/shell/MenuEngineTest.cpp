#include "platform/ui/Fonts.h"
#include "shell/MenuHandles.h"
#include "shell/MenuMarkup.h"
#include "shell/MenuWindowProc.h"
#include "shell/OwnerDrawnMenu.h"
#include "shell/ShellPictures.h"
#include "shell/modMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace shell;
using namespace shell::menus;

const QString kSideBar = QStringLiteral("{SIDEBAR:TEXT|CAPTION:Company|Font:Arial|BOLD|FSize:10|Fcolor:16777215|Bcolor:255|GRADIENT}");

qint64 menuColour() {
    const QColor c = gdi::sysColour(4);
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

int textHeight(int font, const QString& text) {
    return ui::textExtent(gdi::MenuFont(font), text, Qt::TextSingleLine | Qt::TextShowMnemonic).height();
}
int textWidth(int font, const QString& text) {
    return ui::textWidth(gdi::MenuFont(font), text, Qt::TextSingleLine | Qt::TextShowMnemonic);
}

// A frame window with one owner-drawn popup, installed in the engine.
class MenuEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMenusForTesting();
        gdi::resetDrawingForTesting();
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QMdiArea);
        window->menuBar()->setNativeMenuBar(false);
        popup = new OwnerDrawnMenu(QStringLiteral("&Library"), window->menuBar());
        window->menuBar()->addMenu(popup);
        images.images = SmallImages().images;
        frame = handleOf(window.get());
        InstallOwnerDrawnMenus(frame, &images);
    }
    void TearDown() override {
        window.reset();
        resetMenusForTesting();
        gdi::resetDrawingForTesting();
    }
    QAction* add(const QString& caption, const QKeySequence& key = {}) {
        auto* item = new QAction(popup);
        setStoredCaption(item, caption);
        item->setShortcut(key);
        if (caption.startsWith(QLatin1Char('-')))
            item->setSeparator(true);
        if (isSideBarMarkup(caption))
            item->setVisible(false);
        popup->addAction(item);
        return item;
    }
    clsMyMenu& record() { return *windowObject(QString::number(frame)); }
    bool select(QAction* item) { return record().SetMenuID(menuItemId(item), handleOf(popup), false, false); }
    void prepare() { MenuWindowProc(frame, WM_INITMENUPOPUP, handleOf(popup)); }

    std::unique_ptr<QMainWindow> window;
    OwnerDrawnMenu* popup = nullptr;
    ImageList images;
    qint64 frame = 0;
};

TEST_F(MenuEngineTest, TextSideBarFromTheMainWindowsMarkup) {
    PanelInfo a{};
    a[0] = 100;
    a[1] = 400;
    QString markup = kSideBar;
    BuildSideBar(QString::number(frame), markup, a, nullptr);
    EXPECT_EQ(markup, QStringLiteral("Company"));
    EXPECT_EQ(a[4], 32);
    EXPECT_EQ(a[0], 132);
    EXPECT_EQ(a[9], sidebar::Text | sidebar::Gradient);
    EXPECT_EQ(a[6], 255);
    EXPECT_EQ(a[7], 16777215);
    ASSERT_TRUE(gdi::FontExists(a[10]));
    const QFont font = gdi::FontOf(a[10]);
    EXPECT_EQ(font.family(), QStringLiteral("ARIAL"));
    EXPECT_TRUE(font.bold());
    EXPECT_LE(font.pixelSize(), 13);   // 10 points at most
    EXPECT_LE(LoWord(a[5]), 32);        // text height fits the bar's width
    EXPECT_EQ(HiWord(a[5]), ui::textWidth(font, QStringLiteral("Company")));
}

TEST_F(MenuEngineTest, SideBarSizesColoursAndMisfits) {
    const struct {
        const char* markup;
        int popupHeight;
        int width;          // expected bar width (0: no bar)
        int fontPixels;     // expected font size in pixels (0: not checked)
        qint64 back;        // -1: the menu colour
    } cases[] = {
        {"{SIDEBAR:TEXT|CAPTION:Ab|FSIZE:2}", 400, 32, 16, -1},
        {"{SIDEBAR:TEXT|CAPTION:Ab|FSIZE:40|WIDTH:60}", 400, 60, 32, -1},
        {"{SIDEBAR:TEXT|CAPTION:Ab|BCOLOR:BACK}", 400, 32, 0, -1},
        {"{SIDEBAR:TEXT|CAPTION:Ab|BCOLOR:NONEXYZ}", 400, 32, 0, -1},
        {"{SIDEBAR:TEXT|CAPTION:Ab|BCOLOR:RED}", 400, 32, 0, 0},
        {"{SIDEBAR:TEXT|CAPTION:A caption far too long for this popup}", 20, 0, 0, 0},
        {"{SIDEBAR:Pics|CAPTION:Ab}", 400, 0, 0, 0},   // no such picture control
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        PanelInfo a{};
        a[1] = c.popupHeight;
        QString markup = QString::fromLatin1(c.markup);
        BuildSideBar(QString::number(frame), markup, a, nullptr);
        EXPECT_EQ(a[4], c.width);
        if (c.width == 0) {
            EXPECT_EQ(a[10], 0);
            continue;
        }
        if (c.fontPixels) {
            EXPECT_EQ(gdi::FontOf(a[10]).pixelSize(), c.fontPixels);
        }
        EXPECT_EQ(a[6], c.back < 0 ? menuColour() : c.back);
    }
}

TEST_F(MenuEngineTest, PictureSideBarIsScaledToFitAndCentred) {
    QImage tall(64, 128, QImage::Format_RGB32);
    tall.fill(Qt::darkGreen);
    PanelInfo a{};
    a[1] = 64;
    QString markup = QStringLiteral("{SIDEBAR:%1|BCOLOR:BACK}").arg(gdi::CreatePictureHandle(tall, false));
    BuildSideBar(QString::number(frame), markup, a, nullptr);
    EXPECT_EQ(a[4], 32);
    EXPECT_EQ(a[9], sidebar::Picture | sidebar::Bitmap);
    EXPECT_EQ(a[7], MakeLong(32, 64));
    EXPECT_EQ(a[5], MakeLong(0, 0));
    EXPECT_EQ(a[6], QColor(Qt::darkGreen).red() | (QColor(Qt::darkGreen).green() << 8));
    EXPECT_TRUE(markup.isEmpty());
}

TEST_F(MenuEngineTest, HalvesOfLongs) {
    EXPECT_EQ(MakeLong(-1, 0), 65535);
    EXPECT_EQ(MakeLong(5, 7), 7 * 65536 + 5);
    EXPECT_EQ(LoWord(0x8000), -32768);
    EXPECT_EQ(HiWord(MakeLong(3, -2)), -2);
    EXPECT_EQ(LoWord(MakeLong(3, -2)), 3);
}

TEST_F(MenuEngineTest, PreparingMeasuresEveryItemAndThePanel) {
    QAction* bar = add(kSideBar);
    QAction* info = add(QStringLiteral("{IMG:17}Company &Info"));
    QAction* line = add(QStringLiteral("-"));
    QAction* title = add(QStringLiteral("-Reports"));
    QAction* book = add(QStringLiteral("Book Entry"), QKeySequence(Qt::Key_F1));
    QAction* system = add(QStringLiteral("Plain"));
    system->setProperty("menuItemId", 4096);
    prepare();

    const int command = qMax(textHeight(0, QStringLiteral("Company &Info")), 10) + 6;
    const struct {
        QAction* item;
        int height;
    } heights[] = {{bar, 0}, {info, command}, {line, 5}, {title, textHeight(1, QStringLiteral("Reports")) + 6},
                   {book, qMax(textHeight(0, QStringLiteral("Book Entry")), 10) + 6}};
    int total = 0;
    for (const auto& h : heights) {
        ASSERT_TRUE(select(h.item));
        EXPECT_EQ(record().ItemHeight(), h.height) << record().OriginalCaption().toStdString();
        total += h.height;
    }
    select(book);
    EXPECT_EQ(record().Caption(), QStringLiteral("Book Entry F1"));
    EXPECT_EQ(record().HotKeyPos(), 11);
    select(info);
    EXPECT_EQ(record().Icon(), 17);
    EXPECT_EQ(record().Caption(), QStringLiteral("Company &Info"));
    select(title);
    EXPECT_EQ(record().Caption(), QStringLiteral("Reports"));
    EXPECT_EQ(record().Status(), status::Separator);

    EXPECT_FALSE(select(system));   // left to the system
    EXPECT_FALSE(system->property("ownerDrawn").isValid());

    const int widest = qMax(textWidth(0, QStringLiteral("Company &Info")),
                            qMax(textWidth(0, QStringLiteral("Book Entry")), textWidth(1, QStringLiteral("Reports  "))));
    const int shortcut = textWidth(0, QStringLiteral("F1"));
    select(book);
    EXPECT_EQ(record().HotKeyEdge(), widest + 12);
    EXPECT_EQ(record().PanelWidth(), widest + 12 + shortcut + 23 + 32);
    EXPECT_EQ(record().PanelHeight(), total);
    EXPECT_EQ(record().SideBarWidth(), 32);

    ItemRequest request;
    request.itemId = menuItemId(line);
    CurrentPopupMenu = handleOf(popup);
    ASSERT_TRUE(MenuWindowProc(frame, WM_MEASUREITEM, 0, 0, &request));
    EXPECT_EQ(request.width, record().PanelWidth());
    EXPECT_EQ(request.height, 5);
}

TEST_F(MenuEngineTest, OldSystemsNarrowPopupsWithShortcuts) {
    add(QStringLiteral("Book Entry"), QKeySequence(Qt::Key_F1));
    DetectWindowsVersion(nullptr, QStringLiteral("1.4.10"));
    EXPECT_EQ(ShortcutWidthCorrection, 32);
    prepare();
    select(popup->actions().first());
    const qint64 narrow = record().PanelWidth();
    DetectWindowsVersion(nullptr, QStringLiteral("2.5.1"));
    EXPECT_EQ(ShortcutWidthCorrection, 0);
    prepare();
    EXPECT_EQ(record().PanelWidth(), narrow + 32);
}

TEST_F(MenuEngineTest, SideBarIsRebuiltOnlyWhenAnItemAfterItChanges) {
    add(QStringLiteral("{SIDEBAR:TEXT|CAPTION:C}"));
    QAction* item = add(QStringLiteral("Book Entry"));
    prepare();
    select(item);
    const qint64 font = record().SideBarItem();
    ASSERT_TRUE(gdi::FontExists(font));

    prepare();   // a new menu loop, nothing changed
    EXPECT_EQ(record().SideBarItem(), font);

    setStoredCaption(item, QStringLiteral("Book Entry Screen"));
    prepare();
    select(item);
    EXPECT_NE(record().SideBarItem(), font);
    EXPECT_FALSE(gdi::FontExists(font));
    EXPECT_EQ(record().OriginalCaption(), QStringLiteral("Book Entry Screen"));
}

TEST_F(MenuEngineTest, PopupIsPreparedOncePerMenuLoop) {
    QAction* item = add(QStringLiteral("Book Entry"));
    MenuWindowProc(frame, WM_ENTERMENULOOP);
    prepare();
    setStoredCaption(item, QStringLiteral("Changed"));
    prepare();
    select(item);
    EXPECT_EQ(record().OriginalCaption(), QStringLiteral("Book Entry"));
    MenuWindowProc(frame, WM_EXITMENULOOP);
    MenuWindowProc(frame, WM_ENTERMENULOOP);
    prepare();
    select(item);
    EXPECT_EQ(record().OriginalCaption(), QStringLiteral("Changed"));
}

TEST_F(MenuEngineTest, MessagesTheEngineLeavesAlone) {
    add(QStringLiteral("Book Entry"));
    MenuWindowProc(frame, WM_INITMENUPOPUP, handleOf(popup), 0x10000);   // the window's system menu
    MenuWindowProc(frame, WM_INITMENUPOPUP, 0);
    EXPECT_EQ(record().MenuIDcount(), 0);

    prepare();
    QImage surface(200, 40, QImage::Format_RGB32);
    gdi::DeviceContext dc(&surface);
    ItemRequest request;
    request.menu = handleOf(popup);
    request.dc = &dc;
    request.item = {0, 0, 200, 20};
    request.itemId = 999999;
    EXPECT_FALSE(MenuWindowProc(frame, WM_DRAWITEM, 0, 0, &request));
    request.itemId = menuItemId(popup->actions().first());
    request.controlType = 2;
    EXPECT_FALSE(MenuWindowProc(frame, WM_DRAWITEM, 0, 0, &request));
    request.controlType = 1;
    EXPECT_TRUE(MenuWindowProc(frame, WM_DRAWITEM, 0, 0, &request));
}

TEST_F(MenuEngineTest, InstalledOnceAndChildWindowsShareTheFramesData) {
    const qint64 hook = record().OldWinProc;
    ASSERT_NE(hook, 0);
    InstallOwnerDrawnMenus(frame, &images);
    EXPECT_EQ(MenuWindows->size(), 1u);
    EXPECT_EQ(record().OldWinProc, hook);

    auto* area = static_cast<QMdiArea*>(window->centralWidget());
    auto* child = new QWidget;
    QMdiSubWindow* sub = area->addSubWindow(child);
    const qint64 childHandle = handleOf(child);
    InstallOwnerDrawnMenus(childHandle, &images);
    MenuWindowProc(childHandle, WM_MDIACTIVATE);
    clsMyMenu* childRecord = windowObject(QString::number(childHandle));
    ASSERT_TRUE(childRecord);
    EXPECT_EQ(childRecord->ParentForm, frame);
    EXPECT_EQ(childRecord->ChildStatus, 1);
    EXPECT_TRUE(record().GetSetMDIchildSysMenu(handleOf(sub->systemMenu()), false));
    InstallOwnerDrawnMenus(handleOf(new QObject(window.get())), &images);   // not a window: ignored
    EXPECT_EQ(MenuWindows->size(), 2u);
}

// The real popup: the selection fill leaves the icon column of an item with an
// icon alone and starts right of the side bar for one without.
TEST_F(MenuEngineTest, PaintedPopupKeepsTheColumns) {
    add(QStringLiteral("{SIDEBAR:TEXT|CAPTION:C|BCOLOR:255}"));
    QAction* withIcon = add(QStringLiteral("{IMG:8}&Calculator"));
    QAction* plain = add(QStringLiteral("Ledger"));
    window->show();
    popup->popup(window->mapToGlobal(QPoint(0, 20)));
    const QPoint origin = popup->surfaceOrigin();
    const auto pixelAt = [&](QAction* item, int x) {
        popup->setActiveAction(item);
        const QImage shot = popup->grab().toImage();
        return shot.pixel(origin.x() + x, popup->actionGeometry(item).center().y());
    };
    const QRgb selection = gdi::sysColour(13).rgb();
    EXPECT_EQ(pixelAt(withIcon, 61), selection);
    EXPECT_EQ(MenuDrawState.BarOffset, 35);
    EXPECT_EQ(MenuDrawState.IconOffset, 28);
    EXPECT_EQ(MenuDrawState.TextOffset, 63);
    EXPECT_EQ(popup->grab().toImage().pixel(origin.x() + 5, origin.y() + 2), QColor(255, 0, 0).rgb());   // the side bar
    EXPECT_NE(pixelAt(withIcon, 60), selection);
    EXPECT_EQ(pixelAt(plain, 35), selection);
    EXPECT_NE(pixelAt(plain, 34), selection);
    popup->hide();
}

}
