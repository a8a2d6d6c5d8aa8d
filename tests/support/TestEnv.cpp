/*
 * Builds a throwaway system root for tests: a temporary directory with root/etc holding passwd,
 * machine-id and hostname, plus a config directory. VESPERA_ROOT and XDG_CONFIG_HOME point at
 * these for the object's lifetime, and the destructor restores their earlier values. runAs and
 * runInChild run a function in a forked child, with runAs first switching to a given uid and gid.
 * Both hand back the function's result only as the child's exit status.
 */
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vespera::test {

// Each account's uid is also used as its gid in passwd. Only some entries give a shell.
QList<Account> TestEnv::defaultAccounts()
{
    return {
        {QStringLiteral("root"), 0},
        {QStringLiteral("daemon"), 1, QStringLiteral("/usr/sbin/nologin")},
        {QStringLiteral("sync"), 4, QStringLiteral("/bin/sync")},
        {QStringLiteral("alice"), 1000},
        {QStringLiteral("bob"), 1001},
        {QStringLiteral("nobody"), 65534, QStringLiteral("/usr/sbin/nologin")},
    };
}

TestEnv::TestEnv() : TestEnv(defaultAccounts()) {}

// The old values are saved before being overwritten. A null QByteArray records that a variable was
// unset, which is different from set but empty.
TestEnv::TestEnv(const QList<Account> &accounts)
    : m_oldRoot(qgetenv("VESPERA_ROOT")), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    // World-traversable so that a test that drops to another account can
    // reach the hives (their own modes then decide).
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QDir(m_dir.path()).mkpath(QStringLiteral("root/etc"));
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    qputenv("VESPERA_ROOT", root().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    writePasswd(accounts);
    writeFile(QStringLiteral("etc/machine-id"), "0123456789abcdef0123456789abcdef\n");
    writeFile(QStringLiteral("etc/hostname"), "testhost\n");
}

// A variable that was unset before is unset again rather than left set to an empty value.
TestEnv::~TestEnv()
{
    if (m_oldRoot.isNull())
        qunsetenv("VESPERA_ROOT");
    else
        qputenv("VESPERA_ROOT", m_oldRoot);
    if (m_oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

QString TestEnv::root() const { return m_dir.path() + QStringLiteral("/root"); }
QString TestEnv::configHome() const { return m_dir.path() + QStringLiteral("/config"); }

void TestEnv::writePasswd(const QList<Account> &accounts) const
{
    QByteArray text;
    for (const Account &a : accounts) {
        // One line per account in the form name:x:uid:uid:name:/home/name:shell. For example,
        // daemon becomes daemon:x:1:1:daemon:/home/daemon:/usr/sbin/nologin.
        text += QStringLiteral("%1:x:%2:%2:%1:/home/%1:%3\n").arg(a.name).arg(a.uid).arg(a.shell).toUtf8();
    }
    writeFile(QStringLiteral("etc/passwd"), text);
}

void TestEnv::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString path = root() + QLatin1Char('/') + relative;
    // Missing parent directories are created first. A file that cannot be opened stops the whole
    // test program through qFatal.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
}

bool isRoot() { return geteuid() == 0; }

// Returns the child's exit code, or -1 when waiting fails or the child ended other than by exiting
// normally, for example by a signal.
static int waitChild(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runAs(uid_t uid, gid_t gid, const std::function<int()> &fn)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The group list and gid are changed before the uid, because once setuid has dropped root
        // the process may no longer change them. Any failure exits with 125 before fn runs.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(125);
        int rc = 126;
        try {
            rc = fn();
        } catch (...) {
            rc = 124;
        }
        // _exit leaves the child without running exit handlers or flushing stdio buffers copied
        // from the parent. A result of 124 means fn threw.
        _exit(rc);
    }
    return waitChild(pid);
}

// Like runAs, but the child keeps the current account. It is used to isolate work that changes
// process state.
int runInChild(const std::function<int()> &fn)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int rc = 126;
        try {
            rc = fn();
        } catch (...) {
            rc = 124;
        }
        _exit(rc);
    }
    return waitChild(pid);
}

} // namespace vespera::test
