#include "platform/ui/MessageBox.h"

#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/InputThrough.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/SafePath.h"
#include "platform/system/Stillness.h"
#include "platform/system/UserSettings.h"
#include "platform/ui/KeyboardWatch.h"
#include "platform/ui/ScreenFocus.h"
#include "platform/ui/ScreenRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <limits>

namespace ui {
namespace {
Responder& responder() {
    static Responder r;
    return r;
}
QPointer<QWidget>& boxParent() {
    static QPointer<QWidget> p;
    return p;
}
quint64 serial = 0;

int showMessageBox(const BoxRecord& record);

// A step put off to the next turn of the loop, perhaps past a wait, leaves in
// front a window that came up meanwhile (a slip's viewer a save opened after
// its box): without the wait it would have come before.
bool cameUpSince(quint64 windows) { return sys::windowsCameUp() != windows; }

// The screen that showed a box is the one in use when the box closes, with the
// keyboard where it was: closing a box by Enter or Space must not hand the
// front to another child window (the home screen) as the window system may.
// What the caller does after the box (moving the focus on) still comes later.
class KeepScreenInUse {
public:
    KeepScreenInUse() : focus_(QApplication::focusWidget()), sub_(subWindowOf(focus_)) {
        if (!sub_ && mdiArea())
            sub_ = mdiArea()->activeSubWindow();
    }
    ~KeepScreenInUse() {
        if (!sub_)
            return;
        if (focus_ && focus_->isVisible() && focus_->isEnabled())
            focus_->setFocus(Qt::OtherFocusReason);
        QWidget* window = sub_->window();
        if (window->isActiveWindow()) {
            giveScreenTheKeyboard(sub_);
            // The caller's next steps may disable the control in use (a save
            // returning the screen to idle), which leaves the keyboard nowhere;
            // it then stays with this screen, not with the next window in line.
            sys::later(window, [sub = sub_, up = sys::windowsCameUp()] {
                if (sub && !QApplication::focusWidget() && sub->window()->isActiveWindow() && !cameUpSince(up))
                    giveScreenTheKeyboard(sub);
            });
            return;
        }
        // The window comes back to the front a little later; only then may the
        // child window be chosen, after the workspace has chosen its own. One
        // the person has left meanwhile stays as it is; a busy X server may
        // still name the box just closed, or no window, and neither is a
        // window the person went to.
        if (keyboardElsewhere())
            return;
        window->installEventFilter(new Reactivate(sub_, window));
        window->activateWindow();
    }
    KeepScreenInUse(const KeepScreenInUse&) = delete;
    KeepScreenInUse& operator=(const KeepScreenInUse&) = delete;

private:
    class Reactivate : public QObject {
    public:
        Reactivate(QMdiSubWindow* sub, QObject* parent) : QObject(parent), sub_(sub), up_(sys::windowsCameUp()) {}

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::WindowActivate || done_)
                return false;
            done_ = true;
            deleteLater();
            // A window that came up since the box (a slip's viewer, a print's
            // progress) keeps its place in front.
            if (cameUpSince(up_))
                return false;
            // Before the window picks a control itself: its first one may
            // belong to another child window, which would come forward.
            giveScreenTheKeyboard(sub_);
            sys::later(parent(), [sub = sub_, up = up_] {
                if (!cameUpSince(up))
                    giveScreenTheKeyboard(sub);
            });
            return false;
        }

    private:
        QPointer<QMdiSubWindow> sub_;
        quint64 up_;
        bool done_ = false;
    };

    QPointer<QWidget> focus_;
    QPointer<QMdiSubWindow> sub_;
};

// The old boxes broke a line at a lone carriage return as at "\r\n"; a Qt box
// breaks only at a line feed.
QString shownText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Every box is counted, then answered by the test responder or shown for real.
template <typename Show>
BoxAnswer present(const BoxRecord& record, Show show) {
    ++serial;
    // Keys and clicks a wait kept were not meant for a box the person has not
    // seen yet, whether it is shown or a test answers it.
    sys::refuseKeptInput();
    if (hasResponder())
        return responder()(record);
    const KeepScreenInUse keep;
    return show();
}

// Input, file and folder boxes answer with text, empty when cancelled.
QString askForText(const BoxRecord& record, const std::function<QString()>& show) {
    return present(record, [&] { return BoxAnswer{OK, show()}; }).text;
}

QString shownTitle(const QString& title) { return title.isNull() ? sys::appTitle() : title; }

}

quint64 boxSerial() { return serial; }
void setResponder(Responder r) { responder() = std::move(r); }
bool hasResponder() { return bool(responder()); }
void setBoxParent(QWidget* parent) { boxParent() = parent; }

bool keepKeyboardWhereItIs(QWidget* window) {
    const bool inUse = programInUse();
    window->setAttribute(Qt::WA_ShowWithoutActivating, !inUse);
    return inUse;
}

QWidget* ownWindow() {
    QWidget* active = QApplication::activeWindow();
    return active ? active : boxParent().data();
}

int msgBox(const QString& text, int style, const QString& title) {
    const BoxRecord record{BoxKind::Message, text, shownTitle(title), style, {}, {}, {}};
    return present(record, [&] { return BoxAnswer{showMessageBox(record), {}}; }).answer;
}

namespace {
// The window manager draws the title in a bold face beside the window's icon
// and its close button; Qt's own allowance for them is smaller and the title
// would be cut short.
int widthForTitle(const QWidget& box, const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    return QFontMetrics(font).horizontalAdvance(title) + 4 * bar;   // icon, close button, margins
}

// The box sizes itself from its layout when shown; a spacer across the top
// row makes that at least the title's width (never wider than the screen).
void fitTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins m = grid->contentsMargins();
    int width = widthForTitle(box, box.windowTitle());
    if (const QScreen* screen = box.screen())
        width = qMin(width, screen->availableGeometry().width());
    grid->addItem(new QSpacerItem(qMax(0, width - m.left() - m.right()), 0, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 0,
                  1, grid->columnCount());
}

// A box that comes while the person works in another window (the end of a long
// import they left to run) waits for them over its own window, as a window not
// in use: a modal box would ask the window manager for the keyboard. The
// program is still meanwhile, and the box takes a click. Once the person comes
// back to the program, the box is the modal box it always is.
void awaitThePerson(QMessageBox& box) {
    if (programInUse())
        return;
    // Shown modal, it would ask for the keyboard at once.
    const Qt::WindowModality modality = box.windowModality();
    box.setWindowModality(Qt::NonModal);
    box.setAttribute(Qt::WA_ShowWithoutActivating);
    box.show();
    {
        const sys::InputThrough own(box.windowHandle());
        sys::stillPause(std::numeric_limits<int>::max(), [&] { return !box.isVisible() || programInUse(); });
    }
    box.setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (box.isVisible())
        box.hide();
    box.setWindowModality(modality);
}

int showMessageBox(const BoxRecord& record) {
    QMessageBox box(boxParent());
    buildMessageBox(box, record);
    awaitThePerson(box);
    if (!box.clickedButton())
        box.exec();
    if (QAbstractButton* clicked = box.clickedButton())
        return clicked->property("answer").isValid() ? clicked->property("answer").toInt() : int(Cancel);
    return (record.style & 0x7) == OKOnly ? OK : Cancel;
}
}

void buildMessageBox(QMessageBox& box, const BoxRecord& record) {
    const int style = record.style;
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.setTextFormat(Qt::PlainText);
    box.setText(shownText(record.text));
    box.setWindowTitle(record.title);
    switch (style & 0x70) {
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B { int answer; const char* caption; QMessageBox::ButtonRole role; };
    QList<B> buttons;
    switch (style & 0x7) {
    case OKCancel: buttons = {{OK, "OK", QMessageBox::AcceptRole}, {Cancel, "Cancel", QMessageBox::RejectRole}}; break;
    case AbortRetryIgnore:
        buttons = {{Abort, "&Abort", QMessageBox::RejectRole}, {Retry, "&Retry", QMessageBox::AcceptRole}, {Ignore, "&Ignore", QMessageBox::AcceptRole}};
        break;
    case YesNoCancel:
        buttons = {{Yes, "&Yes", QMessageBox::YesRole}, {No, "&No", QMessageBox::NoRole}, {Cancel, "Cancel", QMessageBox::RejectRole}};
        break;
    case YesNo: buttons = {{Yes, "&Yes", QMessageBox::YesRole}, {No, "&No", QMessageBox::NoRole}}; break;
    case RetryCancel: buttons = {{Retry, "&Retry", QMessageBox::AcceptRole}, {Cancel, "Cancel", QMessageBox::RejectRole}}; break;
    default: buttons = {{OK, "OK", QMessageBox::AcceptRole}}; break;
    }
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = box.addButton(QString::fromLatin1(buttons[i].caption), buttons[i].role);
        b->setProperty("answer", buttons[i].answer);
        if (i == ((style & DefaultButton2) ? 1 : 0))
            box.setDefaultButton(b);
    }
    fitTitle(box);
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    const BoxRecord record{BoxKind::Input, prompt, shownTitle(title), 0, defaultText, {}, {}};
    return askForText(record, [&] {
        bool ok = false;
        const QString text = QInputDialog::getText(boxParent(), record.title, prompt, QLineEdit::Normal, defaultText, &ok);
        return ok ? text : QString();
    });
}

namespace {
QString useKey(FileUse use) {
    switch (use) {
    case FileUse::Photo: return QStringLiteral("Photo");
    case FileUse::WorkbookImport: return QStringLiteral("WorkbookImport");
    case FileUse::WorkbookExport: return QStringLiteral("WorkbookExport");
    case FileUse::PdfExport: return QStringLiteral("PdfExport");
    case FileUse::BackupFolder: return QStringLiteral("BackupFolder");
    case FileUse::SchoolFolder: return QStringLiteral("SchoolFolder");
    case FileUse::Other: break;
    }
    return QStringLiteral("Other");
}

const QString FoldersSection = QStringLiteral("Folders");

// A folder that cannot be remembered costs the person a click next time,
// never the file just chosen.
void rememberFolder(FileUse use, const QString& folder) {
    try {
        sys::setUserSetting(FoldersSection, useKey(use), folder);
    } catch (const AppError&) {
    }
}

// Where a file box opens and the name it proposes.
struct Proposal {
    QString folder;
    QString fileName;
    QString path() const { return fileName.isEmpty() ? folder : folder + QLatin1Char('/') + fileName; }
};

Proposal proposalFor(const QString& preset, FileUse use) {
    if (preset.isEmpty())
        return {startFolder(use), {}};
    if (!preset.contains(QLatin1Char('/')))
        return {startFolder(use), preset};
    const QFileInfo info(preset);
    if (info.isDir())
        return {info.absoluteFilePath(), {}};
    return {info.absolutePath(), info.fileName()};
}

// A file or folder box: recorded with where it opens, and its folder remembered
// for the next box of the same use.
QString askForPath(BoxRecord record, const QString& preset, FileUse use,
                   const std::function<QString(const QString& start)>& show) {
    const Proposal proposal = proposalFor(preset, use);
    record.folder = proposal.folder;
    record.fileName = proposal.fileName;
    const QString chosen = askForText(record, [&] { return show(proposal.path()); });
    if (!chosen.isEmpty()) {
        const QFileInfo info(chosen);
        rememberFolder(use, record.kind == BoxKind::Folder ? info.absoluteFilePath() : info.absolutePath());
    }
    return chosen;
}
}

QString startFolder(FileUse use) {
    QString remembered;
    try {
        remembered = sys::userSetting(FoldersSection, useKey(use));
    } catch (const AppError&) {
    }
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString datedFileName(const QString& title, const QString& suffix) {
    const QString date = sys::today().toString(QStringLiteral("dd-MM-yyyy"));
    const QString name = title.trimmed().isEmpty() ? date : title.trimmed() + QLatin1Char(' ') + date;
    return sys::safeFileName(name) + suffix;
}

QString openFileName(const QString& caption, const QString& filter, const QString& preset, FileUse use) {
    return askForPath(BoxRecord{BoxKind::OpenFile, caption, caption, 0, filter, {}, {}}, preset, use,
                      [&](const QString& start) { return QFileDialog::getOpenFileName(boxParent(), caption, start, filter); });
}

QString saveFileName(const QString& caption, const QString& filter, const QString& preset, FileUse use) {
    return askForPath(BoxRecord{BoxKind::SaveFile, caption, caption, 0, filter, {}, {}}, preset, use,
                      [&](const QString& start) { return QFileDialog::getSaveFileName(boxParent(), caption, start, filter); });
}

QString folderName(const QString& caption, const QString& preset, FileUse use) {
    return askForPath(BoxRecord{BoxKind::Folder, caption, caption, 0, {}, {}, {}}, preset, use,
                      [&](const QString& start) { return QFileDialog::getExistingDirectory(boxParent(), caption, start); });
}

}
