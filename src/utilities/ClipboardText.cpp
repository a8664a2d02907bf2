#include "utilities/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace utilities {
namespace {
std::function<bool(const QString&)>& writer() {
    static std::function<bool(const QString&)> w;
    return w;
}
}

bool putClipboardText(const QString& text) {
    if (writer())
        return writer()(text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    // Another program may own the clipboard and refuse it; only a read-back tells.
    return clipboard->text() == text;
}

void setClipboardWriterForTesting(std::function<bool(const QString&)> w) { writer() = std::move(w); }

}
