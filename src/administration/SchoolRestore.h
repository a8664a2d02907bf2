#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace administration {

class clsHuffman;

// Brings a backup back as a school's database. The backup's coder decodes it
// into a working file; the restore checks that what it holds is a school
// database of this program before any statement the file brings runs (its
// layout text, then its pages), asks about another installation's, and puts
// it in place of the school's database by one rename over its name.
class SchoolRestore : public QObject {
    Q_OBJECT
public:
    explicit SchoolRestore(clsHuffman& coder, QObject* parent = nullptr) : QObject(parent), coder_(coder) {}

    // Restores `backup` as the database of the school folder `folder`. A
    // database whose password verifier is another installation's is installed,
    // with this installation's verifier, only when `acceptForeign` says yes
    // (returns false, nothing changed, when it says no; without it such a file
    // is refused). Every refusal names the backup and what is wrong with it.
    // Throws AppError; the school's database is then as it was.
    bool restore(const QString& backup, const QString& folder, const std::function<bool()>& acceptForeign = {});

signals:
    // A phase whose share of the work is not known, by its name, again and
    // again (at least once a second) while it lasts.
    void Phase(const QString& name);
    // A phase whose share is counted: `done` of `total`, again as it moves
    // and at least once a second while it lasts.
    void Share(const QString& name, qint64 done, qint64 total);

private:
    clsHuffman& coder_;
};

}
