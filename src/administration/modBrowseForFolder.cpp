/*
 * Hands the school screens' folder choice to the platform folder dialog.
 */
#include "administration/modBrowseForFolder.h"

namespace administration {

QString BrowseForFolder(QWidget*, const QString& prompt, qint32, ui::FileUse use) { return ui::folderName(prompt, {}, use); }

}
