#pragma once

#include "shell/MenuDrawing.h"
#include "shell/clsMyMenu.h"

#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QWidget;

// The owner-drawn menu engine: menus of an installed window are drawn by the
// program itself, with icons, titled separators, a shortcut column and a side
// bar, as the markup in the item captions asks.
namespace shell::menus {

// The painting state of the popup being drawn.
struct DrawState {
    bool FreshPopup = false;     // first painting of the popup: everything is drawn
    bool PanelPending = false;   // panel not loaded and side bar not painted yet
    qint64 LoadedMenu = 0;       // the popup the offsets belong to
    int BarOffset = 0;           // side-bar width + 3, or 0
    int IconOffset = 0;          // icon column + 5
    int TextOffset = 0;          // where captions begin
};

// One object per installed window, under its handle as decimal text.
inline std::optional<std::map<QString, std::unique_ptr<clsMyMenu>>> MenuWindows;
inline QString CurrentMenuWindow;
inline qint64 CurrentPopupMenu = 0;
// The popups prepared in the current menu loop; none outside a loop.
inline std::optional<QSet<qint64>> PreparedPopups;
inline int ShortcutWidthCorrection = 0;
inline DrawState MenuDrawState;

// The object of a window by its key, or nullptr.
clsMyMenu* windowObject(const QString& key);
// The object of the window whose menus the current window shows (its frame for
// a child window); error 5 when either is not installed.
clsMyMenu& parentRecord();

// Gives the window owner-drawn menus; a second call for the same window changes nothing.
void InstallOwnerDrawnMenus(qint64 window, const ImageList* images);

// Builds the side bar of a popup into the panel array (slot 0 width so far,
// slot 1 height); `markup` receives the bar's caption.
void BuildSideBar(const QString& parentKey, QString& markup, PanelInfo& panel, gdi::DeviceContext* dc);

// Adjusts for the operating system's version text ("platform.major.minor");
// this platform's own version matches none of them.
int DetectWindowsVersion(gdi::DeviceContext* dc, const QString& version = {});

// The position of the loaded window with this handle (top-level windows and
// the screens inside the main window), or -1; `mdi` is set for the main window.
int FindFormByHandle(qint64 window, bool& mdi);
QWidget* formByHandle(qint64 window);

qint16 HiWord(qint64 value);
qint16 LoWord(qint64 value);
qint64 MakeLong(qint64 low, qint64 high);

// Leaves the engine as at start-up (tests).
void resetMenusForTesting();

}
