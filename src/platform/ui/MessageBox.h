#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMessageBox;
class QWidget;

namespace ui {

// Buttons and icons of a box, added together as the old boxes were.
enum BoxStyle : int {
    OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
    Critical = 16, Question = 32, Exclamation = 48, Information = 64,
    DefaultButton2 = 256,
};
enum Answer : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class BoxKind { Message, Input, OpenFile, SaveFile, Folder };

// What a file or folder box is for: each use remembers, for the person, the
// folder last chosen in it, and opens there next time (the documents folder
// at first).
enum class FileUse { Other, Photo, WorkbookImport, WorkbookExport, PdfExport, BackupFolder, SchoolFolder };

// Everything a box showed, as a test sees it.
struct BoxRecord {
    BoxKind kind = BoxKind::Message;
    QString text;     // message, prompt, or dialog caption
    QString title;    // as shown (the application's title when none was passed)
    int style = 0;    // buttons + icon
    QString defaultText;  // input default or file filter
    QString folder;   // file and folder boxes: the folder they open in
    QString fileName; // file boxes: the name they propose, if any
};

// A message box. A null `title` shows the application's title; an empty one shows none.
int msgBox(const QString& text, int style = OKOnly, const QString& title = QString());
// Fills `box` as msgBox shows it: text, icon, buttons (each holding its answer
// in the property "answer"), a frame with only a close button, and a width
// that shows the whole title.
void buildMessageBox(QMessageBox& box, const BoxRecord& record);
// An input box; returns empty text when cancelled.
QString inputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = {});
// File and folder dialogs; return empty text when cancelled. `preset` is a
// path to open at (its folder, with its name filled in), or a bare file name
// proposed in the folder of `use`; empty opens that folder with no name.
QString openFileName(const QString& caption, const QString& filter, const QString& preset = {},
                     FileUse use = FileUse::Other);
QString saveFileName(const QString& caption, const QString& filter, const QString& preset = {},
                     FileUse use = FileUse::Other);
QString folderName(const QString& caption, const QString& preset = {}, FileUse use = FileUse::Other);
// The folder a box for `use` opens in: the one last chosen there while it
// still exists, else the person's documents folder (the home folder when
// that is missing).
QString startFolder(FileUse use);
// "<title> dd-MM-yyyy<suffix>" for today, made safe as a file name: the name
// an export proposes.
QString datedFileName(const QString& title, const QString& suffix);

// Counts every box shown; the queued Enter-as-Tab uses it to know that a handler
// showed a box (which cancels the Tab).
quint64 boxSerial();

// The answer of a box that a responder handles: `answer` for message boxes,
// `text` for input and file boxes.
struct BoxAnswer {
    int answer = OK;
    QString text;
};
// Tests install a responder; every box then goes to it and none is shown.
using Responder = std::function<BoxAnswer(const BoxRecord&)>;
void setResponder(Responder responder);   // empty restores real boxes
bool hasResponder();

// The widget that boxes are parented to (the main window once it exists).
void setBoxParent(QWidget* parent);

// A box or a progress window comes up over the program's own window. While the
// person works in another window (another desk's program beside this one), it
// does not take the keyboard: it comes up as a window not in use, and the
// person goes to it. Called on the window before it is shown; true when the
// person works in the program, and the window may then take the keyboard.
bool keepKeyboardWhereItIs(QWidget* window);
// The window a progress window of the program comes up over.
QWidget* ownWindow();

}
