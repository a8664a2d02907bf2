#pragma once

namespace circulation {
// Adds this folder's screens to the screen registry; called once at start-up.
void registerScreens();
}
