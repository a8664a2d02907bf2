#pragma once

#include "core/Globals.h"

namespace core {

// What CompanyTask holds: which screen asked another one for a pick.
enum class SchoolTask : int {
    None = 0,
    Backup = 22,         // the school picker hands its pick to the backup screen
    NewSchool = 24,      // ... to the new-school screen, which sets it while it loads
    DeleteSchool = 25,   // ... to the school deletion screen
    Restore = 26,        // ... to the restore screen
    StudentFirst = 101,  // the student search hands its pick to one receiving screen
    StudentSecond = 102, // ... or to the other
};

inline void setSchoolTask(SchoolTask task) { CompanyTask = static_cast<int>(task); }
inline SchoolTask schoolTask() { return static_cast<SchoolTask>(CompanyTask); }

}
