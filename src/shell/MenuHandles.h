#pragma once

#include <QtGlobal>

class QObject;

// Menus, items and windows are known to the menu engine by number, as the
// engine's records store them.
namespace shell {

// The handle of a menu or window (made on first use, never 0, never given to
// another object).
qint64 handleOf(const QObject* object);
// The object behind a handle, or nullptr once it is gone.
QObject* objectOf(qint64 handle);

}
