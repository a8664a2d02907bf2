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

// The container coder as the school screens use it: buffers, Latin-1 text and
// whole files, with the percentage done raised through Progress.
class clsHuffman : public QObject {
    Q_OBJECT
public:
    explicit clsHuffman(QObject* parent = nullptr) : QObject(parent) {}

    // Encodes a whole file into a container file, sealed with the checksum of
    // what it holds, and tells the user how it went; raises nothing. The old
    // backup stays whole until the new one is complete. Returns true on success.
    bool EncodeFile(const QString& SourceFile, const QString& DestFile);
    // What a caller checks while a container decodes: its decoded size before
    // a byte of it is decoded, and its first decoded block (empty when it
    // decodes to nothing) before anything is written. Either throws to stop.
    struct DecodeChecks {
        std::function<void(std::uint64_t size)> size;
        std::function<void(const std::uint8_t* head, std::size_t count, std::uint64_t size)> head;
    };
    // Decodes the container `SourceFile` into the new file `DestFile`, as it is
    // read, and puts it on the disk; what it holds must match the file's seal,
    // when it has one. Progress is raised for a stored container too, by the
    // bytes written (never 100: nothing is coded). Throws AppError; `DestFile`
    // is then gone.
    void DecodeFile(const QString& SourceFile, const QString& DestFile, const DecodeChecks& checks = {});
    // Buffer and text forms; decoding failures throw AppError (buffer unchanged).
    void EncodeByte(QByteArray& ByteArray, qint32 ByteLen);
    void DecodeByte(QByteArray& ByteArray, qint32 ByteLen);
    QString EncodeString(const QString& Text);
    QString DecodeString(const QString& Text);

signals:
    void Progress(qint16& Procent);

private:
    static bool FileExists(const QString& path);
    // Raises Progress with each percentage the coder reports.
    std::function<void(std::int16_t&)> progress();
    void encodeBuffer(std::vector<std::uint8_t>& buffer);
    void decodeBuffer(std::vector<std::uint8_t>& buffer);
};

}
