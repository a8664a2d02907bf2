#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;
class QLineEdit;
class QAbstractButton;
class QKeyEvent;
class QDateTimeEdit;

namespace ui {

// Shift state of a KeyDown, as the old key events gave it.
enum ShiftState : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// Character codes of KeyPress for the keys that type no visible character;
// printable characters compare with character literals ('0', '.').
enum CharCode : int { AsciiBackspace = 8, AsciiEnter = 13, AsciiSpace = 32 };

// Key codes of KeyDown.
enum KeyCode : int {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyEscape = 27, vbKeySpace = 32,
    vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35, vbKeyHome = 36,
    vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40, vbKeyInsert = 45, vbKeyDelete = 46,
    vbKeyA = 65, vbKeyC = 67, vbKeyV = 86,
    vbKeyF1 = 112, vbKeyF2, vbKeyF3, vbKeyF4, vbKeyF5, vbKeyF6, vbKeyF7, vbKeyF8,
    vbKeyF9, vbKeyF10, vbKeyF11, vbKeyF12,
};

// The key model of a screen: KeyDown with a key code and shift state, KeyPress
// with a character a handler may change or drop (set to 0), key preview at the
// screen, Enter sending a Tab once the Enter's own handlers are done (unless one
// of them showed a box), Enter on a focused button pressing it, and typing
// limits. Install one per screen; it watches every child, also later ones.
class KeyHelper : public QObject {
    Q_OBJECT
public:
    using KeyDownHandler = std::function<void(int& keyCode, int shift)>;
    using KeyPressHandler = std::function<void(int& keyAscii)>;

    explicit KeyHelper(QWidget* form);

    // Enter anywhere on the screen sends one Tab after its handlers ran.
    void setEnterAsTab(bool on) { enterAsTab_ = on; }
    // Screen-level handlers that see every key first (key preview).
    void onFormKeyDown(KeyDownHandler h) { formKeyDown_ = std::move(h); }
    void onFormKeyPress(KeyPressHandler h) { formKeyPress_ = std::move(h); }
    // Control handlers.
    void onKeyDown(QWidget* control, KeyDownHandler h);
    void onKeyPress(QWidget* control, KeyPressHandler h);
    // Typing stops at `length` characters; text set from code is never cut.
    void setMaxLength(QWidget* control, int length);
    // The whole text is selected when the control gets the focus.
    void setSelectOnFocus(QWidget* control);
    // Esc anywhere on the screen presses this button.
    void setCancelButton(QAbstractButton* button) { cancelButton_ = button; }
    // `h` runs once the person has left `control` for another control of the
    // screen by Tab, Shift+Tab, a click or an access key (not when a box or
    // another window takes the keyboard, nor when the program moves it).
    void onLeave(QWidget* control, std::function<void()> h);
    // Keys that reach `control` as a barcode scanner sends them (a burst of
    // characters ended by Return, each within ScanKeyGapMs of the one before,
    // by the window system's clock) are not taken: the box gets back the text
    // it had before the burst, the Return does nothing else, and `refused` runs.
    static constexpr int ScanKeyGapMs = 35;
    void refuseScans(QWidget* control, std::function<void()> refused);
    // Every other scan on the screen: `scanned` gets the control it went
    // into, the characters scanned, and a step that gives the control back
    // what it held before the burst. It returns whether it took the scan:
    // then the Return does nothing else (it presses no button); else the
    // keys stand as typed and the Return is handled as a typed one.
    using ScanHandler = std::function<bool(QWidget* control, const QString& scanned, const std::function<void()>& undo)>;
    void onScan(ScanHandler scanned) { scanned_ = std::move(scanned); }

    // Translates a Qt key to the old key code (0 when it has none).
    static int keyCodeOf(int qtKey);
    // The old shift state (ShiftMask, CtrlMask, AltMask) of Qt's modifiers.
    static int shiftOf(Qt::KeyboardModifiers m);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    bool handleKey(QWidget* target, QKeyEvent* event);
    // Whether the key ends a scan (then handled).
    bool tookScan(QWidget* target, const QKeyEvent* event);

    // The keys of a quick run typed into one control.
    struct Run {
        QPointer<QWidget> control;
        QVariant before;       // what the control held before the run
        QString typed;         // the characters of the run so far
        quint64 lastKeyAt = 0; // the window system's time of its last key
    };

    QPointer<QWidget> form_;
    bool enterAsTab_ = false;
    KeyDownHandler formKeyDown_;
    KeyPressHandler formKeyPress_;
    QHash<QWidget*, KeyDownHandler> keyDown_;
    QHash<QWidget*, KeyPressHandler> keyPress_;
    QHash<QWidget*, int> maxLength_;
    QPointer<QAbstractButton> cancelButton_;
    QSet<QWidget*> selectOnFocus_;
    QHash<QWidget*, std::function<void()>> leave_;
    QHash<QWidget*, std::function<void()>> scans_;
    ScanHandler scanned_;
    Run run_;
    bool reposting_ = false;
};

}
