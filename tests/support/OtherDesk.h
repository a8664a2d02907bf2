#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Another desk running the program on these data: a child process holding the
// shared desk lock until it is let go. Record locks belong to a process, so
// the lock must be taken by another one. The child only makes system calls.
// A desk whose start brings the library up to this version holds the first
// two bytes alone (`bytes` 2); a restore holds the first alone.
class OtherDesk {
public:
    explicit OtherDesk(const QString& lockFile, short type = F_RDLCK, int bytes = 1) {
        const QByteArray path = QFile::encodeName(lockFile);
        if (::pipe(up_) != 0 || ::pipe(down_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0666);
            struct flock lock {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            lock.l_len = bytes;
            const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            char go;
            if (::write(up_[1], &held, 1) == 1)
                while (::read(down_[0], &go, 1) < 0 && errno == EINTR) {}
            ::_exit(0);
        }
        char held = 'n';
        if (pid_ > 0 && ::read(up_[0], &held, 1) == 1)
            holding_ = held == 'y';
    }
    ~OtherDesk() { close(); }
    bool holding() const { return holding_; }
    // The other desk closes the program.
    void close() {
        if (pid_ <= 0)
            return;
        const char go = 'x';
        (void)!::write(down_[1], &go, 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        for (int fd : {up_[0], up_[1], down_[0], down_[1]})
            ::close(fd);
        pid_ = -1;
        holding_ = false;
    }

private:
    int up_[2] = {-1, -1};
    int down_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool holding_ = false;
};
