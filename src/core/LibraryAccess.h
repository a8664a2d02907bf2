#pragma once

#include <QString>
#include <QStringList>

namespace core {

// Every desk writes the library's files, whoever made them. Before a desk
// logs in, the files and folders of the library this user owns get what their
// folder lets its group and others do (a library an earlier version made
// under a narrow umask, a working folder another run made); what this user
// may still not write (or, for what is only read, read) is returned, one line
// each: the path, its owner, group and permissions.
QStringList libraryFilesOutOfReach();

// Why the program cannot start on the data folder `folder` with those files, in words.
QString outOfReachWords(const QString& folder, const QStringList& files);

}
