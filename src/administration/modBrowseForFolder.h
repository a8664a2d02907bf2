#pragma once

#include "platform/ui/MessageBox.h"

#include <QString>

class QWidget;

namespace administration {

// The folder dialog of the school screens: the chosen folder's full path, or ""
// when the user cancels. Only folders of the file system can be chosen; the
// dialog opens where the last one for the same use was chosen.
QString BrowseForFolder(QWidget* owner, const QString& prompt, qint32 flags = 0, ui::FileUse use = ui::FileUse::Other);

}
