#pragma once

#include <QStringList>

class QWidget;

// What a person looks for on a shown screen: the text of every visible label
// and button fits its width (a wrapping label its height), and no two visible
// controls that share a container overlap. Returns one line per fault.
QStringList untidiness(QWidget* screen);

// Fails the test with every fault untidiness finds.
void expectTidy(QWidget* screen);
