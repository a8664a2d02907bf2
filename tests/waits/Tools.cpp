/*
 * Runs helper programs through posix_spawnp, their stdin and stdout wired to pipes or to /dev/null
 * and their stderr always discarded. startTool hands back the pid and the test's pipe ends;
 * stopTool or runTool then close those ends and reap the child with waitpid, retrying on EINTR.
 * runTool writes all its input, closes stdin so the program sees end of file, then reads its
 * output to end of file before waiting.
 */
#include "Tools.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// parts owns the encoded bytes and pointers points into them, so parts must not change once
// pointers is built; the closing nullptr ends the list as exec expects.
struct Argv {
    explicit Argv(const QStringList& command) {
        for (const QString& part : command)
            parts.push_back(QFile::encodeName(part));
        for (QByteArray& p : parts)
            pointers.push_back(p.data());
        pointers.push_back(nullptr);
    }
    std::vector<QByteArray> parts;
    std::vector<char*> pointers;
};

}

Started startTool(const QStringList& command, bool withInput, bool withOutput) {
    Started tool;
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    // O_CLOEXEC keeps the test's pipe ends out of the child, which gets its own copies on 0 and 1
    // through the dup2 actions.
    if ((withInput && ::pipe2(in, O_CLOEXEC) != 0) || (withOutput && ::pipe2(out, O_CLOEXEC) != 0))
        return tool;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (withOutput)
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Argv argv(command);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv.pointers[0], &actions, nullptr, argv.pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here, so a read from out sees end of file once the child exits.
    if (withInput)
        ::close(in[0]);
    if (withOutput)
        ::close(out[1]);
    if (failed != 0) {
        for (int fd : {in[1], out[0]})
            if (fd >= 0)
                ::close(fd);
        return tool;
    }
    tool.pid = pid;
    tool.in = withInput ? in[1] : -1;
    tool.out = withOutput ? out[0] : -1;
    return tool;
}

void stopTool(Started& tool) {
    for (int* fd : {&tool.in, &tool.out})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    // A pid of zero or less means nothing was started, or it was already stopped, so there is
    // nothing to signal or reap.
    if (tool.pid <= 0)
        return;
    ::kill(tool.pid, SIGTERM);
    int status = 0;
    while (::waitpid(tool.pid, &status, 0) < 0 && errno == EINTR) {}
    tool.pid = -1;
}

ToolRun runTool(const QStringList& command, const QByteArray& input) {
    ToolRun run;
    Started tool = startTool(command, !input.isEmpty(), true);
    if (tool.pid <= 0)
        return run;
    if (tool.in >= 0) {
        qsizetype done = 0;
        while (done < input.size()) {
            const ssize_t n = ::write(tool.in, input.constData() + done, size_t(input.size() - done));
            if (n <= 0 && errno != EINTR)
                break;
            done += n > 0 ? n : 0;
        }
        ::close(tool.in);
        tool.in = -1;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(tool.out, buffer, sizeof buffer);
        if (n > 0)
            run.output.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(tool.out);
    int status = 0;
    while (::waitpid(tool.pid, &status, 0) < 0 && errno == EINTR) {}
    // A program ended by a signal gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// One string for the whole process, made on the first call.
QString& desktopMissing() {
    static QString missing;
    return missing;
}
