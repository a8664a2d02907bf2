#pragma once

#include <QString>
#include <functional>

namespace utilities {

// Puts plain text on the clipboard; false when it could not be written.
bool putClipboardText(const QString& text);
// Tests replace the clipboard (an empty function restores the real one).
void setClipboardWriterForTesting(std::function<bool(const QString&)> writer);

}
