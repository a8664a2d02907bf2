/*
 * Drives the owner-drawn menu engine on a real main window with an MDI area and one popup,
 * checking measuring, side bars built from markup, caching per menu loop, and drawing. SetUp
 * clears the engine's global state, builds the window and installs the engine with the fixture's
 * own image list. TearDown destroys the window before clearing that state again. Items carry a
 * stored caption that the engine parses when the popup is prepared. select() points the window's
 * record at one item so its measured fields can be read.
 */
#include "platform/ui/Fonts.h"
#include "shell/MenuItems.h"
#include "shell/MenuMarkup.h"
#include "shell/OwnerDrawnMenu.h"
#include "shell/ShellPictures.h"
#include "shell/modMenus.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace shell;
using namespace shell::menus;

// Bcolor 255 reads as pure red and Fcolor 16777215 as white. The same markup serves as a side bar
// item and as text for BuildSideBar to rewrite.
const QString kSideBar = QStringLiteral("{SIDEBAR:TEXT|CAPTION:Company|Font:Arial|BOLD|FSize:10|Fcolor:16777215|Bcolor:255|GRADIENT}");

int textHeight(int font, const QString& text) {
    // Measured as the engine measures: a single line with & taken as a mnemonic, so "Company
    // &Info" is measured without the ampersand.
    return ui::textExtent(drawing::MenuFont(font), text, Qt::TextSingleLine | Qt::TextShowMnemonic).height();
}
int textWidth(int font, const QString& text) {
    return ui::textWidth(drawing::MenuFont(font), text, Qt::TextSingleLine | Qt::TextShowMnemonic);
}

QPixmap plainPicture(int width, int height, const QColor& colour) {
    QPixmap picture(width, height);
    picture.fill(colour);
    return picture;
}

// A frame window with one owner-drawn popup, installed in the engine.
class MenuEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMenusForTesting();
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QMdiArea);
        window->menuBar()->setNativeMenuBar(false);
        popup = new OwnerDrawnMenu(QStringLiteral("&Library"), window->menuBar());
        window->menuBar()->addMenu(popup);
        images.images = SmallImages().images;
        InstallOwnerDrawnMenus(window.get(), &images);
    }
    void TearDown() override {
        window.reset();
        resetMenusForTesting();
    }
    QAction* add(const QString& caption, const QKeySequence& key = {}) {
        auto* item = new QAction(popup);
        setStoredCaption(item, caption);
        item->setShortcut(key);
        // A leading '-' marks a separator, and side bar markup items are hidden, since the bar is
        // drawn beside the items rather than as one.
        if (caption.startsWith(QLatin1Char('-')))
            item->setSeparator(true);
        if (isSideBarMarkup(caption))
            item->setVisible(false);
        popup->addAction(item);
        return item;
    }
    // A picture control on the window that a picture bar can name.
    QLabel* pictureControl(const QString& name, const QPixmap& picture, int index = -1) {
        auto* label = new QLabel(window.get());
        label->setObjectName(name);
        label->setPixmap(picture);
        // Labels may share a name; the Index property is what markup such as Pics(3) selects by.
        if (index >= 0)
            label->setProperty("Index", index);
        return label;
    }
    clsMyMenu& record() { return *windowObject(window.get()); }
    // Returns false when the record does not know the item, which tests assert before reading its
    // fields.
    bool select(QAction* item) { return record().SetMenuID(item, popup, false); }
    void prepare() { PreparePopupMenu(window.get(), popup); }
    SideBar sideBarOf(const QString& markup, int popupHeight) {
        PanelInfo a;
        a.height = popupHeight;
        QString text = markup;
        // The markup is passed by reference and comes back replaced by the caption, or empty for a
        // picture bar; the panel may be widened.
        BuildSideBar(window.get(), text, a);
        return a.sideBar;
    }

    std::unique_ptr<QMainWindow> window;
    OwnerDrawnMenu* popup = nullptr;
    ImageList images;
};

TEST_F(MenuEngineTest, TextSideBarFromTheMainWindowsMarkup) {
    PanelInfo a;
    a.width = 100;
    a.height = 400;
    QString markup = kSideBar;
    BuildSideBar(window.get(), markup, a);
    EXPECT_EQ(markup, QStringLiteral("Company"));
    const SideBar& bar = a.sideBar;
    // The text bar is 32 wide and is added to the panel width: 100 + 32 = 132. The font family
    // comes back upper-cased.
    EXPECT_EQ(bar.width, 32);
    EXPECT_EQ(a.width, 132);
    EXPECT_EQ(bar.kind, SideBar::Kind::Text);
    EXPECT_TRUE(bar.gradient);
    EXPECT_EQ(bar.back, QColor(255, 0, 0));
    EXPECT_EQ(bar.fore, QColor(255, 255, 255));
    EXPECT_EQ(bar.caption, QStringLiteral("Company"));
    EXPECT_EQ(bar.font.family(), QStringLiteral("ARIAL"));
    EXPECT_TRUE(bar.font.bold());
    EXPECT_LE(bar.font.pixelSize(), 13);   // 10 points at most
    EXPECT_LE(bar.textSize.height(), 32);  // text height fits the bar's width
    EXPECT_EQ(bar.textSize.width(), ui::textWidth(bar.font, QStringLiteral("Company")));
}

TEST_F(MenuEngineTest, SideBarSizesColoursAndMisfits) {
    pictureControl(QStringLiteral("Pics"), plainPicture(8, 8, Qt::blue), 2);
    pictureControl(QStringLiteral("Pics"), plainPicture(8, 8, Qt::darkGreen), 3);
    const QColor menu = drawing::sysColour(4);
    // Table, per markup: FSIZE 2 gives a 16-pixel font; FSIZE 40 in a 60-wide bar gives 32; BACK
    // and an unknown name give sysColour(4); RED gives black. No bar results from a caption too
    // long for a 20-pixel popup, from an unknown control, or from a picture by number. Pics(3)
    // with BACK takes its background from the green picture.
    const struct {
        const char* markup;
        int popupHeight;
        int width;          // expected bar width (0: no bar)
        int fontPixels;     // expected font size in pixels (0: not checked)
        QColor back;
    } cases[] = {
        {"{SIDEBAR:TEXT|CAPTION:Ab|FSIZE:2}", 400, 32, 16, menu},
        {"{SIDEBAR:TEXT|CAPTION:Ab|FSIZE:40|WIDTH:60}", 400, 60, 32, menu},
        {"{SIDEBAR:TEXT|CAPTION:Ab|BCOLOR:BACK}", 400, 32, 0, menu},
        {"{SIDEBAR:TEXT|CAPTION:Ab|BCOLOR:NONEXYZ}", 400, 32, 0, menu},
        {"{SIDEBAR:TEXT|CAPTION:Ab|BCOLOR:RED}", 400, 32, 0, Qt::black},
        {"{SIDEBAR:TEXT|CAPTION:A caption far too long for this popup}", 20, 0, 0, {}},
        {"{SIDEBAR:Photo|CAPTION:Ab}", 400, 0, 0, {}},   // no such picture control
        {"{SIDEBAR:12345}", 400, 0, 0, {}},              // a picture by number names nothing here
        {"{SIDEBAR:Pics(3)|BCOLOR:BACK}", 400, 32, 0, QColor(Qt::darkGreen)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        const SideBar bar = sideBarOf(QString::fromLatin1(c.markup), c.popupHeight);
        EXPECT_EQ(bar.width, c.width);
        if (c.width == 0) {
            EXPECT_EQ(bar.kind, SideBar::Kind::None);
            continue;
        }
        if (c.fontPixels) {
            EXPECT_EQ(bar.font.pixelSize(), c.fontPixels);
        }
        EXPECT_EQ(bar.back, c.back);
    }
}

TEST_F(MenuEngineTest, PictureSideBarIsScaledToFitAndCentred) {
    pictureControl(QStringLiteral("Pics"), plainPicture(64, 128, Qt::darkGreen));
    PanelInfo a;
    a.height = 64;
    QString markup = QStringLiteral("{SIDEBAR:Pics|BCOLOR:BACK}");
    // The 64×128 picture is scaled to the popup height 64 with its aspect kept, giving 32×64 at
    // the origin. BACK takes the background from the picture itself, and the markup is cleared.
    BuildSideBar(window.get(), markup, a);
    EXPECT_EQ(a.sideBar.width, 32);
    EXPECT_EQ(a.sideBar.kind, SideBar::Kind::Picture);
    EXPECT_EQ(a.sideBar.placed, QRect(0, 0, 32, 64));
    EXPECT_EQ(a.sideBar.back, QColor(Qt::darkGreen));
    EXPECT_TRUE(markup.isEmpty());

    a = PanelInfo();
    a.height = 100;
    markup = QStringLiteral("{SIDEBAR:Pics|WIDTH:80}");
    pictureControl(QStringLiteral("Pics"), plainPicture(10, 20, Qt::darkGreen), 0);
    // With WIDTH 80 and height 100, the first Pics label (64×128) is scaled to 50×100 and centred:
    // (80 - 50) / 2 = 15. The label added later with Index 0 is not the one chosen.
    BuildSideBar(window.get(), markup, a);
    EXPECT_EQ(a.sideBar.placed.size(), QSize(50, 100));   // the first Pics, scaled by height
    EXPECT_EQ(a.sideBar.placed.topLeft(), QPoint(15, 0));
}

TEST_F(MenuEngineTest, PreparingMeasuresEveryItemAndThePanel) {
    QAction* bar = add(kSideBar);
    QAction* info = add(QStringLiteral("{IMG:17}Company &Info"));
    QAction* line = add(QStringLiteral("-"));
    QAction* title = add(QStringLiteral("-Reports"));
    QAction* book = add(QStringLiteral("Book Entry"), QKeySequence(Qt::Key_F1));
    prepare();

    const int command = qMax(textHeight(0, QStringLiteral("Company &Info")), 10) + 6;
    // Hidden side bar items measure 0, a bare '-' 5, a titled separator its caption height in font
    // 1 plus 6, and commands their text height, at least 10, plus 6.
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
    // The F1 shortcut is appended after a space, and HotKeyPos 11 is where it starts, since "Book
    // Entry " is 11 characters.
    EXPECT_EQ(record().Caption(), QStringLiteral("Book Entry F1"));
    EXPECT_EQ(record().HotKeyPos(), 11);
    select(info);
    EXPECT_EQ(record().Icon(), 17);
    EXPECT_EQ(record().Caption(), QStringLiteral("Company &Info"));
    select(title);
    EXPECT_EQ(record().Caption(), QStringLiteral("Reports"));
    EXPECT_EQ(record().Status(), status::Separator);

    // The titled separator is measured in font 1 with two trailing spaces added, so it can be the
    // widest text.
    const int widest = qMax(textWidth(0, QStringLiteral("Company &Info")),
                            qMax(textWidth(0, QStringLiteral("Book Entry")), textWidth(1, QStringLiteral("Reports  "))));
    const int shortcut = textWidth(0, QStringLiteral("F1"));
    select(book);
    EXPECT_EQ(record().HotKeyEdge(), widest + 12);
    // Panel width adds the widest text, 12, the widest shortcut, 23 and the 32-pixel bar. Panel
    // height is the sum of item heights, to which the bar adds nothing.
    EXPECT_EQ(record().PanelWidth(), widest + 12 + shortcut + 23 + 32);
    EXPECT_EQ(record().PanelHeight(), total);
    EXPECT_EQ(record().SideBarWidth(), 32);

    EXPECT_EQ(MeasureItem(record(), line, popup), QSize(record().PanelWidth(), 5));
    EXPECT_EQ(MeasureItem(record(), book, popup), QSize(record().PanelWidth(), heights[4].height));
}

TEST_F(MenuEngineTest, OldSystemsNarrowPopupsWithShortcuts) {
    add(QStringLiteral("Book Entry"), QKeySequence(Qt::Key_F1));
    // "1.4.10" sets a 32-pixel correction and "2.5.1" none; under the correction, a popup with a
    // shortcut comes out 32 narrower.
    DetectWindowsVersion(QStringLiteral("1.4.10"));
    EXPECT_EQ(ShortcutWidthCorrection, 32);
    prepare();
    select(popup->actions().first());
    const int narrow = record().PanelWidth();
    DetectWindowsVersion(QStringLiteral("2.5.1"));
    EXPECT_EQ(ShortcutWidthCorrection, 0);
    prepare();
    EXPECT_EQ(record().PanelWidth(), narrow + 32);
}

// The stored side bar is reused until an item at or after its markup changes:
// a picture bar keeps the picture it was built with until then.
TEST_F(MenuEngineTest, SideBarIsRebuiltOnlyWhenAnItemAfterItChanges) {
    QLabel* pics = pictureControl(QStringLiteral("Pics"), plainPicture(8, 8, Qt::red));
    add(QStringLiteral("{SIDEBAR:Pics|BCOLOR:BACK}"));
    QAction* item = add(QStringLiteral("Book Entry"));
    prepare();
    select(item);
    EXPECT_EQ(record().GetPanelInformation().sideBar.back, QColor(Qt::red));

    pics->setPixmap(plainPicture(8, 8, Qt::blue));
    prepare();   // a new menu loop, nothing changed
    EXPECT_EQ(record().GetPanelInformation().sideBar.back, QColor(Qt::red));

    // Changing the caption of an item after the markup forces a rebuild, which reads the now blue
    // picture and the new caption.
    setStoredCaption(item, QStringLiteral("Book Entry Screen"));
    prepare();
    select(item);
    EXPECT_EQ(record().GetPanelInformation().sideBar.back, QColor(Qt::blue));
    EXPECT_EQ(record().OriginalCaption(), QStringLiteral("Book Entry Screen"));
}

// Within one opening of the menu a popup is read once; the next opening reads it again.
TEST_F(MenuEngineTest, PopupIsPreparedOncePerMenuLoop) {
    QAction* item = add(QStringLiteral("Book Entry"));
    // The first aboutToShow prepares the popup; the second in the same loop is skipped, so the
    // changed caption is not read.
    emit popup->aboutToShow();
    setStoredCaption(item, QStringLiteral("Changed"));
    emit popup->aboutToShow();
    select(item);
    EXPECT_EQ(record().OriginalCaption(), QStringLiteral("Book Entry"));
    // Hiding ends the loop and clears PreparedPopups, so the next show prepares again.
    emit popup->aboutToHide();
    EXPECT_FALSE(PreparedPopups.has_value());
    emit popup->aboutToShow();
    select(item);
    EXPECT_EQ(record().OriginalCaption(), QStringLiteral("Changed"));
    emit popup->aboutToHide();
}

TEST_F(MenuEngineTest, ItemsTheEngineDoesNotKnowAreLeftToTheStyle) {
    QAction* item = add(QStringLiteral("Book Entry"));
    // Registered as a child's system menu, the popup is skipped: nothing is counted, measured or
    // marked ownerDrawn.
    record().GetSetMDIchildSysMenu(popup, true);   // as a child window's own system menu
    prepare();
    EXPECT_EQ(record().MenuIDcount(), 0);
    EXPECT_FALSE(MeasureItem(record(), item, popup));
    EXPECT_FALSE(item->property("ownerDrawn").isValid());

    // Once that registration is purged, preparing takes the popup on. DrawItem then draws a
    // prepared item but returns false for an action it never prepared, leaving that one to the
    // style.
    record().PurgeObsoleteMenus(popup);
    prepare();
    QImage surface(200, 40, QImage::Format_RGB32);
    QPainter p(&surface);
    QAction stranger(QStringLiteral("Stranger"));
    EXPECT_FALSE(DrawItem(p, record(), &stranger, popup, {0, 0, 200, 20}, {}));
    EXPECT_TRUE(DrawItem(p, record(), item, popup, {0, 0, 200, 20}, {}));
}

TEST_F(MenuEngineTest, InstalledOnceAndChildWindowsShareTheFramesData) {
    // Installing on a window already hooked adds no second entry to MenuWindows.
    EXPECT_TRUE(record().Hooked);
    InstallOwnerDrawnMenus(window.get(), &images);
    EXPECT_EQ(MenuWindows->size(), 1u);

    auto* area = static_cast<QMdiArea*>(window->centralWidget());
    window->show();
    auto* child = new QWidget;
    QMdiSubWindow* sub = area->addSubWindow(child);
    sub->show();
    InstallOwnerDrawnMenus(child, &images);
    clsMyMenu* childRecord = windowObject(child);
    ASSERT_TRUE(childRecord);
    EXPECT_EQ(childRecord->ParentForm, child);
    area->setActiveSubWindow(nullptr);
    // Clearing and then setting the active sub-window forces an activation. It repoints the
    // child's record at the frame, sets ChildStatus 1 and registers the sub-window's system menu
    // with the frame's record.
    area->setActiveSubWindow(sub);
    EXPECT_EQ(childRecord->ParentForm, window.get());
    EXPECT_EQ(childRecord->ChildStatus, 1);
    EXPECT_TRUE(record().GetSetMDIchildSysMenu(sub->systemMenu(), false));
    EXPECT_EQ(&parentRecord(child), &record());
    EXPECT_EQ(MenuWindows->size(), 2u);
    // Deleting the sub-window removes its entry from MenuWindows.
    delete sub;   // a window's data goes with it
    EXPECT_EQ(MenuWindows->size(), 1u);
}

// The real popup: the selection fill leaves the icon column of an item with an
// icon alone and starts right of the side bar for one without.
TEST_F(MenuEngineTest, PaintedPopupKeepsTheColumns) {
    add(QStringLiteral("{SIDEBAR:TEXT|CAPTION:C|BCOLOR:255}"));
    QAction* withIcon = add(QStringLiteral("{IMG:8}&Calculator"));
    QAction* plain = add(QStringLiteral("Ledger"));
    window->show();
    popup->popup(window->mapToGlobal(QPoint(0, 20)));
    const QPoint origin = popup->itemAreaOrigin();
    // Each read activates the item first so the grab shows it selected, and samples at the item's
    // vertical centre, relative to the item area's origin.
    const auto pixelAt = [&](QAction* item, int x) {
        popup->setActiveAction(item);
        const QImage shot = popup->grab().toImage();
        return shot.pixel(origin.x() + x, popup->actionGeometry(item).center().y());
    };
    const QRgb selection = drawing::sysColour(13).rgb();
    EXPECT_EQ(pixelAt(withIcon, 61), selection);
    select(withIcon);
    const MenuColumns columns = columnsOf(record().GetPanelInformation());
    // With the 32-wide bar, an item with an icon is filled from x 61 (60 stays unfilled), while
    // one without an icon is filled from BarOffset 35.
    EXPECT_EQ(columns.BarOffset, 35);
    EXPECT_EQ(columns.IconOffset, 28);
    EXPECT_EQ(columns.TextOffset, 63);
    EXPECT_EQ(popup->grab().toImage().pixel(origin.x() + 5, origin.y() + 2), QColor(255, 0, 0).rgb());   // the side bar
    EXPECT_NE(pixelAt(withIcon, 60), selection);
    EXPECT_EQ(pixelAt(plain, 35), selection);
    EXPECT_NE(pixelAt(plain, 34), selection);
    popup->hide();
}

}
