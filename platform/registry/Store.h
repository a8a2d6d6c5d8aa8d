#pragma once
// The SQLite side of the registry: one open connection per hive and process,
// its cached statements, and durable write transactions. Internal to
// platform/registry; the rest of the program uses RegKey.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace vespera::reg::detail {

enum class HiveKind { Machine, User };

// Ids of the keys every hive starts with.
constexpr qint64 RootKeyId = 1;
constexpr qint64 SoftwareKeyId = 2;
constexpr qint64 ClassesKeyId = 3;

// A lock conflict inside a write transaction: the transaction is retried.
struct Busy {};

class Hive {
public:
    Hive(HiveKind kind, QString pubPath, QString privPath);
    ~Hive();
    Hive(const Hive &) = delete;
    Hive &operator=(const Hive &) = delete;

    HiveKind kind;
    QString pubPath;  // the key tree, security and readable values
    QString privPath; // values only administrators may read ("" for a user hive)
    sqlite3 *db = nullptr;
    bool hasPriv = false;   // the private file is attached as "priv"
    bool isVirtual = false; // files do not exist yet: an in-memory hive with the defaults
    bool inWrite = false;
    std::map<const char *, sqlite3_stmt *> stmts;

    [[nodiscard]] sqlite3_stmt *prepare(const char *sql);
    void exec(const char *sql);
    [[noreturn]] void fail(int rc) const;
};

// The process-wide lock around the connection cache and every statement.
[[nodiscard]] std::recursive_mutex &storeLock();

// The hive of the running account and VESPERA_ROOT. For reading, a hive whose
// files are missing is an in-memory one with the default keys; for writing,
// the files are created first.
// checkAccount false skips the account check (a system call): operations on
// an open key keep the rights it was opened with, like any handle.
[[nodiscard]] Hive &hive(HiveKind kind, bool forWrite, bool checkAccount = true);
// Counts the forks of this process: a child never uses its parent's connections.
[[nodiscard]] unsigned forkGeneration();
[[nodiscard]] QString hivePath(HiveKind kind);

// A cached statement in use: reset and unbound again when it goes.
class Query {
public:
    Query(Hive &h, const char *sql);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Query &bind(int i, qint64 v);
    Query &bind(int i, const QString &v);
    Query &bind(int i, const QByteArray &v);
    [[nodiscard]] bool next();
    void run();
    [[nodiscard]] qint64 int64(int col) const;
    [[nodiscard]] QString text(int col) const;
    [[nodiscard]] QByteArray blob(int col) const;

private:
    Hive &m_hive;
    sqlite3_stmt *m_stmt;
};

// Runs body as one durable transaction, retrying it when another process
// holds a conflicting lock; any exception rolls it back.
template <class F>
void writeTransaction(Hive &h, F &&body);

void beginWrite(Hive &h);
void commitWrite(Hive &h);
void rollbackWrite(Hive &h) noexcept;
[[nodiscard]] bool waitBeforeRetry(int attempt); // false once the retry time is used up

template <class F>
void writeTransaction(Hive &h, F &&body)
{
    for (int attempt = 0;; ++attempt) {
        try {
            beginWrite(h);
            body();
            commitWrite(h);
            return;
        } catch (const Busy &) {
            rollbackWrite(h);
            if (!waitBeforeRetry(attempt))
                h.fail(5 /* SQLITE_BUSY */);
        } catch (...) {
            rollbackWrite(h);
            throw;
        }
    }
}

} // namespace vespera::reg::detail
