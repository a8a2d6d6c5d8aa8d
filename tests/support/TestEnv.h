#pragma once
// A throw-away machine for one test: VESPERA_ROOT and XDG_CONFIG_HOME point
// into a temporary folder that holds its own passwd, login.defs, machine-id
// and hostname. Nothing in a test touches the real /etc or /var.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <sys/types.h>

namespace vespera::test {

struct Account {
    QString name;
    uid_t uid;
    QString shell = QStringLiteral("/bin/bash");
};

class TestEnv {
public:
    // Default accounts: root, a few system accounts, nobody (65534) and the
    // normal accounts "alice" (1000) and "bob" (1001).
    TestEnv();
    explicit TestEnv(const QList<Account> &accounts);
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    [[nodiscard]] QString root() const;       // VESPERA_ROOT
    [[nodiscard]] QString configHome() const; // XDG_CONFIG_HOME
    void writePasswd(const QList<Account> &accounts) const;
    void writeFile(const QString &relative, const QByteArray &content) const;

    [[nodiscard]] static QList<Account> defaultAccounts();

private:
    QTemporaryDir m_dir;
    QByteArray m_oldRoot, m_oldConfig;
};

[[nodiscard]] bool isRoot();

// Runs fn in a forked child that has dropped to uid/gid (root only) and
// returns the child's exit code (fn's result), or -1 if it died.
// The child never returns into the test framework.
int runAs(uid_t uid, gid_t gid, const std::function<int()> &fn);
// Runs fn in a forked child (same account) and returns its exit code.
int runInChild(const std::function<int()> &fn);

} // namespace vespera::test
