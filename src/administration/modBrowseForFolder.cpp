#include "administration/modBrowseForFolder.h"

#include "platform/ui/MessageBox.h"

namespace administration {

QString BrowseForFolder(QWidget*, const QString& prompt, qint32) { return ui::folderName(prompt); }

}
