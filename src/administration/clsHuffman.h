#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace administration {

// Test seam: every file write of the coder fails with `errnoValue` (ENOSPC: a
// full disk); 0 disarms.
void failWritesForTesting(int errnoValue);
// Test seam: every disk reports `bytes` of free room; a negative value disarms.

// The container coder as the school screens use it: buffers, Latin-1 text and
// whole files, with the percentage done raised through Progress.
class clsHuffman : public QObject {
    Q_OBJECT
public:
    explicit clsHuffman(QObject* parent = nullptr) : QObject(parent) {}

    // Encodes a whole file into a container file and tells the user how it went;
    // raises nothing. The old backup stays whole until the new one is complete.
    // Returns true on success.
    bool EncodeFile(const QString& SourceFile, const QString& DestFile);
    // Decodes a container into `DestFile` and installs it as "Vexmoor12.mdb" of
    // `companyPath`, refusing anything that is not a database of this program
    // (named by `SourceFile` in the message, with what is wrong with it). The
    // container is decoded as it is read, straight to `DestFile`; a decoded
    // size larger than the free room (error 61) and a first block that is not
    // the header of a database of that size are refused before anything more is
    // decoded. The installed file keeps no statistics of the backup's. A
    // database whose password verifier is another installation's is installed,
    // with this installation's verifier, only when `acceptForeign` says yes
    // (returns false, nothing changed, when it says no; without it such a file
    // is refused). Throws AppError; on failure the installed database is
    // untouched and `DestFile` is gone. The phases after decoding are named
    // through Phase, again and again while they last.
    bool DecodeFile(const QString& SourceFile, const QString& DestFile, const QString& companyPath,
                    const std::function<bool()>& acceptForeign = {});
    // Buffer and text forms; decoding failures throw AppError (buffer unchanged).
    void EncodeByte(QByteArray& ByteArray, qint32 ByteLen);
    void DecodeByte(QByteArray& ByteArray, qint32 ByteLen);
    QString EncodeString(const QString& Text);
    QString DecodeString(const QString& Text);

signals:
    void Progress(qint16& Procent);
    // A phase of a restore whose share of the work is not known, by its name.
    void Phase(const QString& name);

private:
    static bool FileExists(const QString& path);
    void encodeBuffer(std::vector<std::uint8_t>& buffer);
    void decodeBuffer(std::vector<std::uint8_t>& buffer);
};

}
