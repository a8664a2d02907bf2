#pragma once

#include <QString>

// The data folder's working folder: where a backup keeps its snapshot of the
// school's database and a restore the database it decodes, each task under a
// name of its own. A task cut short (the program killed, the machine off) leaves
// its files there, and the next start removes them. The data folder may be
// shared by several desks: each task holds a record lock on a ticket file of
// its own while it runs, so a start elsewhere never removes what a task still uses.
namespace sys {

inline const char* WorkingFolderName = "Working";

// The working folder of the data folder (not made).
QString workingFolder();

// One task's working file "<kind>-<random>.mdb" in the working folder, with
// its ticket "<kind>-<random>.lock" locked for as long as the object lives.
// The destructor removes the file, what SQLite keeps beside it (-journal,
// -wal, -shm) and the ticket.
class WorkingFile {
public:
    // Makes the working folder when missing. Throws AppError 75 when it cannot.
    explicit WorkingFile(const QString& kind);
    ~WorkingFile();
    WorkingFile(const WorkingFile&) = delete;
    WorkingFile& operator=(const WorkingFile&) = delete;

    // The working file's full path; nothing is made under it.
    QString path() const;

private:
    QString stem_;   // full path without extension
    int ticket_ = -1;
};

// Removes what tasks cut short left in the working folder: every file of a
// task whose ticket nobody holds, and working files without a ticket. Files of
// a running task, at this desk or another, stay, and so does any file whose
// name the program does not make. Called once at start; never throws.
void removeStaleWorkingFiles();

}
