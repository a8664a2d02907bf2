#pragma once

#include <QString>

class QWidget;

namespace administration {

// The folder dialog of the school screens: the chosen folder's full path, or ""
// when the user cancels. Only folders of the file system can be chosen.
QString BrowseForFolder(QWidget* owner, const QString& prompt, qint32 flags = 0);

}
