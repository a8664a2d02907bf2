/*
 * Keeps a clsMyMenu record for each window that takes owner-drawn menus, in the shared map
 * MenuWindows keyed by the window. The map is created on first install and each entry is removed
 * when its window is destroyed. For MDI children, activation repoints the child's ParentForm at
 * the frame window and hands the frame record the child's system menu. BuildSideBar reads a
 * popup's side-bar markup into a SideBar, choosing text or picture, fitting its font or scaling
 * its picture, and widening the panel by the bar's width.
 */
#include "shell/modMenus.h"

#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Fonts.h"
#include "shell/MenuDrawing.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

namespace shell::menus {
namespace {

// The value of a side-bar keyword ("|WIDTH:" ...), found anywhere without
// regard to case and running up to the next "|".
std::optional<QString> keyword(const QString& markup, const QString& name) {
    // For example, "x|WIDTH:40|FONT:Arial" with "|WIDTH:" gives "40". When no "|" follows, the
    // value runs to the end.
    const qsizetype at = markup.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + name.size();
    const qsizetype end = markup.indexOf(QLatin1Char('|'), start);
    return markup.mid(start, end < 0 ? -1 : end - start);
}

bool hasWord(const QString& markup, const char* word) { return markup.contains(QLatin1String(word), Qt::CaseInsensitive); }

// The picture control a picture bar names: "Pics" or "Pics(3)", the latter
// being the one of several "Pics" whose Index is 3.
QLabel* pictureControl(QWidget* form, QString name) {
    int index = -1;
    if (name.endsWith(QLatin1Char(')')) && name.contains(QLatin1Char('('))) {
        const qsizetype open = name.indexOf(QLatin1Char('('));
        // The text after "(" is read by db::Val, so "Pics(3)" gives 3. Without an index, the first
        // control with the name is taken.
        index = int(db::Val(name.mid(open + 1)));
        name = name.left(open);
    }
    for (QLabel* label : form->findChildren<QLabel*>(name))
        if (index < 0 || label->property("Index").toInt() == index)
            return label;
    return nullptr;
}

// The picture a picture bar shows: of the named control on the window, or on
// its active child window when it is the main window.
QPixmap barPicture(QWidget* window, const QString& name) {
    if (!window)
        return {};
    QWidget* owner = window;
    // The main window has no picture controls of its own, so the active MDI child's widget is
    // searched instead.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget()); area && area->activeSubWindow())
            owner = area->activeSubWindow()->widget();
    const QLabel* control = owner ? pictureControl(owner, name) : nullptr;
    return control ? control->pixmap() : QPixmap();
}

// Fits the text bar's caption: the largest size up to the asked one whose
// upward text fits the popup's height and the bar's width.
void fitTextBar(const QString& markup, int popupHeight, SideBar& bar) {
    bar.caption = keyword(markup, QStringLiteral("|CAPTION:")).value_or(QString());
    QFont font(keyword(markup, QStringLiteral("|FONT:")).value_or(QStringLiteral("Arial")).toUpper());
    // The face is asked for with " Bold" or " Italic" appended; the font
    // mapper here reads those as the style.
    font.setBold(hasWord(markup, "|BOLD"));
    font.setItalic(hasWord(markup, "|ITALIC"));
    font.setUnderline(hasWord(markup, "|UNDERLINE"));
    // Sizes below 4 fall back to 12 and sizes above 24 are cut to 24.
    int size = 12;
    if (const auto value = keyword(markup, QStringLiteral("|FSIZE:"))) {
        size = int(db::Val(*value));
        if (size < 4)
            size = 12;
        else if (size > 24)
            size = 24;
    }
    // The text runs upward, so its width is checked against the popup's height and its height
    // against the bar's width. Each step converts points to pixels at 20/15: 12 gives 16 px and 9
    // gives 12 px. If nothing fits down to 4, the kind stays None and the caller drops the bar.
    for (; size >= 4; --size) {
        font.setPixelSize(int(ui::roundHalfEven(size * 20.0 / 15.0)));
        const QRect measured = ui::textExtent(font, bar.caption);
        if (measured.width() <= popupHeight && measured.height() <= bar.width) {
            bar.kind = SideBar::Kind::Text;
            bar.font = font;
            bar.textSize = measured.size();
            return;
        }
    }
}

// A picture bar: its picture, scaled to fit the bar and the popup, centred.
void placePicture(SideBar& bar, int popupHeight) {
    int width = bar.picture.width(), height = bar.picture.height();
    // Only pictures larger than the bar or the popup are shrunk, by the factor of the tighter
    // side. For example, 64×32 in a 32-wide bar of a 100-high popup gives factor 0.5, so 32×16,
    // placed at (0, 42).
    if (bar.width < width || popupHeight < height) {
        const float byHeight = float(height) / float(popupHeight);
        const float byWidth = float(width) / float(bar.width);
        const float factor = byHeight >= byWidth ? float(popupHeight) / float(height) : float(bar.width) / float(width);
        width = int(ui::roundHalfEven(width * factor));
        height = int(ui::roundHalfEven(height * factor));
    }
    bar.placed = QRect((bar.width - width) / 2, (popupHeight - height) / 2, width, height);
}

}

clsMyMenu* windowObject(const QWidget* window) {
    // Null when nothing is installed yet, when the window is null, or when the window has no
    // record.
    if (!MenuWindows || !window)
        return nullptr;
    const auto it = MenuWindows->find(window);
    return it == MenuWindows->end() ? nullptr : it->second.get();
}

clsMyMenu& parentRecord(const QWidget* window) {
    clsMyMenu* object = windowObject(window);
    clsMyMenu* parent = object ? windowObject(object->ParentForm) : nullptr;
    // Throws AppError 5 when either the window or its ParentForm has no record.
    if (!parent)
        throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
    return *parent;
}

void InstallOwnerDrawnMenus(QWidget* window, const ImageList* images) {
    // A null window or one already installed is left alone, so installing twice keeps the first
    // record.
    if (!window || windowObject(window))
        return;
    if (!MenuWindows)
        MenuWindows.emplace();
    auto object = std::make_unique<clsMyMenu>();
    object->SetImageViewer(images);
    if (auto* main = qobject_cast<QMainWindow*>(window))
        object->MainMenuID = main->menuBar();
    // Starts as the window itself. MdiChildActivated later repoints it at the MDI frame.
    object->ParentForm = window;
    MenuWindows->emplace(window, std::move(object));
    // The captured pointer is used only as the map key, after the window is gone.
    QObject::connect(window, &QObject::destroyed, [window] {
        if (MenuWindows)
            MenuWindows->erase(window);
    });
    SetSubclass(window);
}

void SetSubclass(QWidget* window) {
    clsMyMenu* object = windowObject(window);
    // Hooked ensures the activation signal is connected only once per window.
    if (!object || object->Hooked)
        return;
    object->Hooked = true;
    // Only windows inside an MDI subwindow get the hook. The connection's context is the window,
    // so it ends when the window is destroyed, and the QPointer skips a subwindow that has already
    // gone.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()); sub && sub->mdiArea()) {
        QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, window,
                         [window, sub = QPointer<QMdiSubWindow>(sub)](QMdiSubWindow* active) {
                             if (sub && active == sub)
                                 MdiChildActivated(window);
                         });
    }
}

void MdiChildActivated(QWidget* child) {
    clsMyMenu* object = windowObject(child);
    auto* sub = child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
    if (!object || !sub || !sub->mdiArea())
        return;
    QWidget* frame = sub->mdiArea()->window();
    object->ParentForm = frame;
    // The frame gets the child's system menu only when the frame itself has a record.
    if (clsMyMenu* frameObject = windowObject(frame); frameObject && sub->systemMenu())
        frameObject->GetSetMDIchildSysMenu(sub->systemMenu(), true);
    object->ChildStatus = 1;
}

void BuildSideBar(QWidget* parentWindow, QString& markup, PanelInfo& panel) {
    QString m = markup;
    // The trailing "}" is dropped and a "|" is added so the last keyword ends like the others.
    // Everything up to the first ":" is skipped. For example, "x:TEXT|CAPTION:Go}" becomes
    // "TEXT|CAPTION:Go|" with kind "TEXT".
    if (m.endsWith(QLatin1Char('}')))
        m.chop(1);
    m += QLatin1Char('|');
    m = m.mid(m.indexOf(QLatin1Char(':')) + 1);
    const QString kind = m.left(m.indexOf(QLatin1Char('|')));

    SideBar bar;
    const auto width = keyword(m, QStringLiteral("|WIDTH:"));
    // Without a width keyword the bar is 32 wide.
    bar.width = width ? int(db::Val(*width)) : 32;
    if (kind == QLatin1String("TEXT")) {
        fitTextBar(m, panel.height, bar);
    } else {
        // A number would name a picture by a system handle, which pictures
        // here do not have: such a bar stays away.
        bool numeric = false;
        kind.toLongLong(&numeric);
        if (!numeric)
            bar.picture = barPicture(parentWindow, kind);
        if (!bar.picture.isNull())
            bar.kind = SideBar::Kind::Picture;
    }
    // A bar that is neither fitted text nor a found picture is removed, and the markup is emptied.
    if (bar.kind == SideBar::Kind::None) {
        panel.sideBar = SideBar();
        markup.clear();
        return;
    }

    const auto back = keyword(m, QStringLiteral("|BCOLOR:"));
    // Only the first four letters decide the keywords: NONE, or BACK, which for a picture takes
    // its top-left pixel. Any other value is read as a colour number; a missing value or NONE
    // falls back to sysColour(4).
    const QString backWord = back ? back->left(4).toUpper() : QString();
    if (back && backWord != QLatin1String("NONE") && backWord != QLatin1String("BACK"))
        bar.back = drawing::colourOf(qint64(db::Val(*back)));
    else if (bar.kind == SideBar::Kind::Picture && backWord == QLatin1String("BACK"))
        bar.back = bar.picture.toImage().pixelColor(0, 0);
    else
        bar.back = drawing::sysColour(4);

    if (bar.kind == SideBar::Kind::Text) {
        bar.gradient = hasWord(m, "|GRADIENT");
        const auto fore = keyword(m, QStringLiteral("|FCOLOR:"));
        // A missing or negative foreground colour becomes 0.
        bar.fore = drawing::colourOf(fore ? qMax<qint64>(0, qint64(db::Val(*fore))) : 0);
    } else {
        placePicture(bar, panel.height);
    }
    panel.width += bar.width;
    // On return the markup holds only the caption, which is empty for a picture bar.
    markup = bar.caption;
    panel.sideBar = bar;
}

int DetectWindowsVersion(const QString& version) {
    // Sets ShortcutWidthCorrection to 32 or 0 for the listed strings; any other string leaves it
    // as it was. The result is always 0.
    if (version == QLatin1String("1.4.10"))
        ShortcutWidthCorrection = 32;
    else if (version == QLatin1String("2.5.0") || version == QLatin1String("2.4.0") || version == QLatin1String("2.5.1"))
        ShortcutWidthCorrection = 0;
    return 0;
}

// Empties the window map and the prepared popups and zeroes the correction, so each test starts
// from nothing installed.
void resetMenusForTesting() {
    MenuWindows.reset();
    PreparedPopups.reset();
    ShortcutWidthCorrection = 0;
}

}
