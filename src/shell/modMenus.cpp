#include "shell/modMenus.h"

#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Fonts.h"
#include "shell/MenuHandles.h"
#include "shell/MenuWindowProc.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace shell::menus {
namespace {

// The value of a side-bar keyword ("|WIDTH:" ...), found anywhere without
// regard to case and running up to the next "|".
std::optional<QString> keyword(const QString& markup, const QString& name) {
    const qsizetype at = markup.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + name.size();
    const qsizetype end = markup.indexOf(QLatin1Char('|'), start);
    return markup.mid(start, end < 0 ? -1 : end - start);
}

bool hasWord(const QString& markup, const char* word) { return markup.contains(QLatin1String(word), Qt::CaseInsensitive); }

QList<QWidget*> loadedForms() {
    QList<QWidget*> forms;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        forms << w;
        for (QMdiArea* area : w->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->widget())
                    forms << sub->widget();
    }
    return forms;
}

bool isMdiForm(const QWidget* w) {
    const auto* main = qobject_cast<const QMainWindow*>(w);
    return main && qobject_cast<QMdiArea*>(main->centralWidget());
}

// The picture control a picture bar names: "Pics" or "Pics(3)", the latter
// being the one of several "Pics" whose Index is 3.
QLabel* pictureControl(QWidget* form, QString name) {
    int index = -1;
    if (name.endsWith(QLatin1Char(')')) && name.contains(QLatin1Char('('))) {
        const qsizetype open = name.indexOf(QLatin1Char('('));
        index = int(db::Val(name.mid(open + 1)));
        name = name.left(open);
    }
    for (QLabel* label : form->findChildren<QLabel*>(name))
        if (index < 0 || label->property("Index").toInt() == index)
            return label;
    return nullptr;
}

// Fits the text bar's caption: the largest size up to the asked one whose
// upward text fits the popup's height and the bar's width.
void fitTextBar(const QString& markup, PanelInfo& a, QString& caption, int& textWidth, int& textHeight) {
    caption = keyword(markup, QStringLiteral("|CAPTION:")).value_or(QString());
    QFont font(keyword(markup, QStringLiteral("|FONT:")).value_or(QStringLiteral("Arial")).toUpper());
    // The face is asked for with " Bold" or " Italic" appended; the font
    // mapper here reads those as the style.
    font.setBold(hasWord(markup, "|BOLD"));
    font.setItalic(hasWord(markup, "|ITALIC"));
    font.setUnderline(hasWord(markup, "|UNDERLINE"));
    int size = 12;
    if (const auto value = keyword(markup, QStringLiteral("|FSIZE:"))) {
        size = int(db::Val(*value));
        if (size < 4)
            size = 12;
        else if (size > 24)
            size = 24;
    }
    for (; size >= 4; --size) {
        font.setPixelSize(int(ui::roundHalfEven(size * 20.0 / 15.0)));
        const QRect measured = ui::textExtent(font, caption);
        if (measured.width() <= a[1] && measured.height() <= a[4]) {
            a[10] = gdi::CreateFontHandle(font);
            textWidth = measured.width();
            textHeight = measured.height();
            a[8] = textWidth;
            a[5] = textHeight;
            return;
        }
    }
}

// A picture bar: its picture, scaled to fit the bar and the popup, centred.
void placePicture(PanelInfo& a, const QImage& picture, bool back) {
    int width = picture.width(), height = picture.height();
    if (back)
        a[6] = gdi::colourNumber(picture.pixelColor(0, 0));
    if (a[4] < width || a[1] < height) {
        const float byHeight = float(height) / float(a[1]);
        const float byWidth = float(width) / float(a[4]);
        const float factor = byHeight >= byWidth ? float(a[1]) / float(height) : float(a[4]) / float(width);
        width = int(ui::roundHalfEven(width * factor));
        height = int(ui::roundHalfEven(height * factor));
    }
    a[7] = MakeLong(width, height);
    a[5] = MakeLong((a[4] - width) / 2, (a[1] - height) / 2);
}

}

clsMyMenu* windowObject(const QString& key) {
    if (!MenuWindows)
        return nullptr;
    const auto it = MenuWindows->find(key);
    return it == MenuWindows->end() ? nullptr : it->second.get();
}

clsMyMenu& parentRecord() {
    clsMyMenu* window = windowObject(CurrentMenuWindow);
    clsMyMenu* parent = window ? windowObject(QString::number(window->ParentForm)) : nullptr;
    if (!parent)
        throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
    return *parent;
}

void InstallOwnerDrawnMenus(qint64 window, const ImageList* images) {
    bool mdi = false;
    if (FindFormByHandle(window, mdi) < 0)
        return;
    const QString key = QString::number(window);
    if (windowObject(key))
        return;
    if (!MenuWindows)
        MenuWindows.emplace();
    auto object = std::make_unique<clsMyMenu>();
    object->SetImageViewer(images);
    if (auto* main = qobject_cast<QMainWindow*>(formByHandle(window)))
        object->MainMenuID = handleOf(main->menuBar());
    object->ParentForm = window;
    MenuWindows->emplace(key, std::move(object));
    CurrentMenuWindow = key;
    bool install = true;
    SetSubclass(install);
}

void BuildSideBar(const QString& parentKey, QString& markup, PanelInfo& a, gdi::DeviceContext*) {
    QString m = markup;
    if (m.endsWith(QLatin1Char('}')))
        m.chop(1);
    m += QLatin1Char('|');
    m = m.mid(m.indexOf(QLatin1Char(':')) + 1);
    const QString kind = m.left(m.indexOf(QLatin1Char('|')));

    clsMyMenu* parent = windowObject(parentKey);
    if (parent && parent->SideBarIsText() && parent->SideBarItem())
        gdi::DeleteFontHandle(parent->SideBarItem());   // the bar is being rebuilt

    a[10] = 0;
    const auto width = keyword(m, QStringLiteral("|WIDTH:"));
    a[4] = width ? qint64(db::Val(*width)) : 32;

    bool text = false, numeric = false;
    kind.toLongLong(&numeric);
    QString caption;
    int textWidth = 0, textHeight = 0;
    QImage picture;
    if (numeric) {
        a[10] = kind.toLongLong();
    } else if (kind != QLatin1String("TEXT")) {
        bool mdi = false;
        if (QWidget* form = formByHandle(parentKey.toLongLong()); form && FindFormByHandle(parentKey.toLongLong(), mdi) >= 0) {
            QWidget* owner = form;
            if (mdi)
                if (QMdiArea* area = form->findChild<QMdiArea*>(); area && area->activeSubWindow())
                    owner = area->activeSubWindow()->widget();
            if (QLabel* control = pictureControl(owner, kind); control && !control->pixmap().isNull()) {
                picture = control->pixmap().toImage();
                a[10] = gdi::CreatePictureHandle(picture, false);
                a[9] = sidebar::Bitmap;
            }
        }
    } else {
        text = true;
        a[9] = 0;
        fitTextBar(m, a, caption, textWidth, textHeight);
    }
    if (a[10] == 0) {
        a[4] = 0;
        return;
    }

    const auto back = keyword(m, QStringLiteral("|BCOLOR:"));
    const QString backWord = back ? back->left(4).toUpper() : QString();
    const bool backFromPicture = !text && backWord == QLatin1String("BACK");
    if (back && backWord != QLatin1String("NONE") && backWord != QLatin1String("BACK"))
        a[6] = qint64(db::Val(*back));
    else
        a[6] = gdi::colourNumber(gdi::sysColour(4));

    if (text) {
        if (hasWord(m, "|GRADIENT"))
            a[9] |= sidebar::Gradient;
        const auto fore = keyword(m, QStringLiteral("|FCOLOR:"));
        a[7] = fore ? qMax<qint64>(0, qint64(db::Val(*fore))) : 0;
        a[5] = MakeLong(textHeight, textWidth);
    } else {
        if (picture.isNull())
            picture = gdi::PictureOf(a[10]);
        if (picture.isNull()) {
            a[10] = 0;
            a[4] = 0;
            return;
        }
        a[9] = gdi::PictureIsIcon(a[10]) ? sidebar::Icon : sidebar::Bitmap;
        QImage measured = picture;
        if (a[9] == sidebar::Icon)   // an icon is measured by its hot spot: half its size
            measured = picture.scaled(picture.width() / 2, picture.height() / 2);
        placePicture(a, measured, backFromPicture);
    }
    a[9] |= text ? sidebar::Text : sidebar::Picture;
    a[0] += a[4];
    markup = caption;
}

int DetectWindowsVersion(gdi::DeviceContext*, const QString& version) {
    if (version == QLatin1String("1.4.10"))
        ShortcutWidthCorrection = 32;
    else if (version == QLatin1String("2.5.0") || version == QLatin1String("2.4.0") || version == QLatin1String("2.5.1"))
        ShortcutWidthCorrection = 0;
    // Rotated text needs no special graphics mode here.
    return 0;
}

int FindFormByHandle(qint64 window, bool& mdi) {
    const QList<QWidget*> forms = loadedForms();
    for (qsizetype i = forms.size() - 1; i >= 0; --i) {
        if (handleOf(forms[i]) == window) {
            mdi = isMdiForm(forms[i]);
            return int(i);
        }
    }
    return -1;
}

QWidget* formByHandle(qint64 window) { return qobject_cast<QWidget*>(objectOf(window)); }

qint16 HiWord(qint64 value) { return qint16(quint16((quint32(value) >> 16) & 0xFFFF)); }
qint16 LoWord(qint64 value) { return qint16(quint16(quint32(value) & 0xFFFF)); }
qint64 MakeLong(qint64 low, qint64 high) { return qint32((quint32(quint16(high)) << 16) | quint16(low)); }

void resetMenusForTesting() {
    MenuWindows.reset();
    CurrentMenuWindow.clear();
    CurrentPopupMenu = 0;
    PreparedPopups.reset();
    ShortcutWidthCorrection = 0;
    MenuDrawState = {};
}

}
