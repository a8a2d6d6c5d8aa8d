#include "platform/shell/ShellOpen.h"

#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vespera::shell {

namespace {

// The opener runs detached from this program: in a session of its own (a
// terminal's Ctrl-C or hang-up does not reach the browser it may start) and
// not as our child (it outlives the program; nothing is left to reap). A
// middle process starts it, waits for it, and reports its wait status
// through a pipe. Only async-signal-safe calls happen after the fork.

bool writeAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Returns the pipe's read end (the opener's wait status, or EOF), or -1.
int launchDetached(const QByteArray &program, const QByteArray &argument)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    char *const argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(argument.constData()),
                          nullptr};

    const pid_t first = ::fork();
    if (first < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (first == 0) {
        // Middle process: a new session, then the opener, then its status.
        ::close(fds[0]);
        ::setsid();
        const pid_t reporter = ::fork();
        if (reporter != 0)
            ::_exit(reporter < 0 ? 1 : 0); // the parent reaps this one at once
        const pid_t opener = ::fork();
        if (opener < 0)
            ::_exit(1);
        if (opener == 0) {
            ::close(fds[1]);
            // A fresh start for the opener: no signal ignored or blocked
            // because this program (or whoever started it) had it so.
            for (int sig = 1; sig < NSIG; ++sig)
                if (sig != SIGKILL && sig != SIGSTOP)
                    ::signal(sig, SIG_DFL);
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            const int devNull = ::open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                ::dup2(devNull, STDIN_FILENO);
                ::dup2(devNull, STDOUT_FILENO);
                if (devNull > STDERR_FILENO)
                    ::close(devNull);
            }
            ::execve(argv[0], argv, environ);
            ::_exit(127);
        }
        int status = 0;
        while (::waitpid(opener, &status, 0) < 0 && errno == EINTR) {
        }
        (void)writeAll(fds[1], &status, sizeof status);
        ::_exit(0);
    }
    ::close(fds[1]);
    int ignored = 0;
    while (::waitpid(first, &ignored, 0) < 0 && errno == EINTR) {
    }
    return fds[0];
}

} // namespace

int shellOpen(const QString &address, std::chrono::milliseconds wait)
{
    if (address.trimmed().isEmpty())
        return OpenOutOfResources;
    const QString opener = qEnvironmentVariable("VESPERA_URL_OPENER", QStringLiteral("xdg-open"));
    const QString program = QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return OpenFileNotFound;
    // The address is one argument; nothing is interpreted by a shell.
    const int statusFd = launchDetached(QFile::encodeName(program), address.toUtf8());
    if (statusFd < 0)
        return OpenOutOfResources;

    // Wait for the verdict; windows repaint meanwhile but take no input.
    int status = 0;
    qsizetype got = 0;
    bool closed = false;
    {
        QEventLoop loop;
        QSocketNotifier notifier(statusFd, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            const ssize_t n = ::read(statusFd, reinterpret_cast<char *>(&status) + got,
                                     sizeof status - size_t(got));
            if (n > 0)
                got += n;
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN) || got == qsizetype(sizeof status)) {
                closed = true;
                loop.quit();
            }
        });
        QTimer::singleShot(wait, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    ::close(statusFd);

    // Still running: the address has been handed over (an opener may run the
    // browser in the foreground).
    if (!closed)
        return OpenSucceeded;
    if (got != qsizetype(sizeof status))
        return OpenOutOfResources; // the middle process died before reporting
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case 0: return OpenSucceeded;
        case 2: return OpenFileNotFound;   // xdg-open: the file does not exist
        case 127: return OpenFileNotFound; // the opener could not be started
        default: return OpenNoAssociation; // xdg-open 3: no tool for it; 4: the tool failed
        }
    }
    return OpenNoAssociation; // killed by a signal
}

} // namespace vespera::shell
