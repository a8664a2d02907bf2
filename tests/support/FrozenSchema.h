#pragma once

#include "platform/db/Schema.h"

#include <QString>

// A database laid out as version 1 of the program, from that version's
// statements frozen in tests/fixtures/schema-v1 (written once from the files
// version 1 made, never regenerated from today's schema), stamped with
// `userVersion` (0: made before versions were kept). It carries the password
// verifier of `password` where the kind of file has one.
void makeVersion1Database(const QString& path, schema::DbFile file, int userVersion, const QString& password = {});
