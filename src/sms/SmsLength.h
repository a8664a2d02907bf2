#pragma once

#include <QString>

namespace sms {

// Characters of a message as the gateway counts them: a line break is CR LF, two.
int smsCharacters(const QString& text);
// Messages of 160 characters it takes: 0 for none, 1 for 1-160, 2 for 161-320 ...
int smsParts(int characters);

// Templates keep their line breaks as CR LF and show them as lines.
QString storedLines(const QString& shown);
QString shownLines(const QString& stored);

}
