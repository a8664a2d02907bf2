#pragma once

#include <QString>
#include <QStringList>

namespace sys {

// The data folder, where everything a school writes lives: the databases,
// Tomevale.ini, BarDB, the Bar pictures, backups and its own copies of layout
// files. It lies outside the build and install trees, so no rebuild or clean
// can reach it: "--data FOLDER" on the command line, else the TOMEVALE_DATA
// environment variable, else "Tomevale" in the user's home folder.
QString programFolder();
// programFolder() + "/" + relative.
QString programFile(const QString& relative);

// The data folder for these command-line arguments ("--data FOLDER" or
// "--data=FOLDER"), the environment and the home folder, as an absolute path
// (a relative one is taken from the current folder). Throws AppError 5 when
// "--data" names no folder.
QString dataFolderFromArguments(const QStringList& arguments);
// Fixes the data folder for the rest of the run (the program at start).
void setProgramFolder(const QString& folder);

// The folder of the executable, where the build or install puts what it
// ships: the report layouts and pictures a school may copy and change.
QString installFolder();
// A file that ships with the program and that a school may replace by its own
// copy in the data folder: that copy when there is one, else the shipped file.
QString shippedFile(const QString& relative);

// Base name of the running program file ("Tomevale").
QString programBaseName();
// The application's title shown on boxes that carry no title of their own.
QString appTitle();

bool fileExists(const QString& path);

// Tests point the program at a temporary folder; an empty path restores the real one.
void setProgramFolderForTesting(const QString& folder);
// Tests stand a temporary folder in for the folder of the shipped files.
void setInstallFolderForTesting(const QString& folder);

}
