#pragma once

// Registers the screens of every part of the program with the screen registry.
void registerAllScreens();
