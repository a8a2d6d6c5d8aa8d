#include "platform/registry/Store.h"

#include "platform/core/Paths.h"
#include "platform/core/SystemMessages.h"
#include "platform/registry/Identity.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Security.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <string>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vespera::reg::detail {

namespace {

// Values a reader may see must never be half written: a rollback journal with
// full syncs makes each commit atomic and durable, keeps readers that cannot
// write the folder working, and commits the public and the private file
// together (ATTACH with a rollback journal is atomic across files).
// secure_delete: a value moved to the private file, or deleted, must not stay
// readable in the public file's free pages.
const char *const Pragmas = "PRAGMA main.journal_mode=TRUNCATE;PRAGMA main.synchronous=FULL;PRAGMA main.secure_delete=ON;";
const char *const PrivPragmas = "PRAGMA priv.journal_mode=TRUNCATE;PRAGMA priv.synchronous=FULL;PRAGMA priv.secure_delete=ON;";
constexpr int BusyTimeoutMs = 10000;

// One table of values, in the public file (main) or the private one (priv).
#define VALUES_TABLE(schema)                                                                                   \
    "CREATE TABLE IF NOT EXISTS " schema ".vals("                                                              \
    " id INTEGER PRIMARY KEY,"                                                                                 \
    " key INTEGER NOT NULL,"                                                                                   \
    " name TEXT NOT NULL,"                                                                                     \
    " lname TEXT NOT NULL,"                                                                                    \
    " type INTEGER NOT NULL,"                                                                                  \
    " data BLOB NOT NULL,"                                                                                     \
    " UNIQUE(key, lname));"

const char *const Schema =
    "CREATE TABLE IF NOT EXISTS main.keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER,"
    " name TEXT NOT NULL,"
    " lname TEXT NOT NULL,"
    " path TEXT NOT NULL,"
    " lpath TEXT NOT NULL UNIQUE,"
    " owner TEXT NOT NULL,"
    " aclrev INTEGER NOT NULL,"
    " dacl TEXT NOT NULL,"
    " private INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS main.keys_parent ON keys(parent, lname);"
    VALUES_TABLE("main");

// The private file holds values of protected keys in a table of the same shape.
const char *const PrivSchema = VALUES_TABLE("priv");

#undef VALUES_TABLE

int codeFor(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return err::AccessDenied;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return err::RegistryCorrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return err::Timeout;
    case SQLITE_NOMEM:
        return err::NotEnoughMemory;
    default:
        return err::RegistryIoFailed;
    }
}

struct Cache {
    unsigned generation = ~0u;
    uid_t euid = static_cast<uid_t>(-1);
    std::map<QString, std::unique_ptr<Hive>> hives;
    std::map<QString, std::unique_ptr<Hive>> virtuals;
    // The last real hive of each kind with the environment it was found
    // for, so that a read on an open key costs no path building.
    struct Fast {
        std::string env;
        Hive *hive = nullptr;
    } fast[2];
};

Cache &cache()
{
    static Cache c;
    return c;
}

// A connection opened before fork() belongs to the parent: the child must
// neither use nor close it, so it is left alone (and its memory with it).
void abandon(std::map<QString, std::unique_ptr<Hive>> &m)
{
    for (auto &[path, h] : m) {
        Q_UNUSED(path);
        (void)h.release();
    }
    m.clear();
}

void dropFast(Cache &c)
{
    c.fast[0] = {};
    c.fast[1] = {};
}

void checkProcess(bool checkAccount)
{
    Cache &c = cache();
    if (c.generation != forkGeneration()) {
        abandon(c.hives);
        abandon(c.virtuals);
        dropFast(c);
        c.generation = forkGeneration();
        c.euid = geteuid();
    } else if (checkAccount && c.euid != geteuid()) {
        c.hives.clear();
        c.virtuals.clear();
        dropFast(c);
        c.euid = geteuid();
    }
}

std::string envKey(HiveKind kind, uid_t euid)
{
    const char *v = ::getenv(kind == HiveKind::Machine ? "VESPERA_ROOT" : "XDG_CONFIG_HOME");
    std::string key = v ? v : "\x01unset";
    if (kind == HiveKind::User)
        key += '|' + std::to_string(euid); // the default folder depends on the account
    return key;
}

bool exists(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

[[noreturn]] void throwErrno(int e)
{
    throw RegError(e == EACCES || e == EPERM || e == EROFS ? err::AccessDenied : err::RegistryIoFailed);
}

// Creates the missing folders of path, each with mode.
void makeDirs(const QString &path, mode_t mode)
{
    if (path.isEmpty() || exists(path))
        return;
    makeDirs(QFileInfo(path).path(), mode == 0700 ? 0700 : 0755);
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), mode) != 0) {
        if (errno == EEXIST)
            return;
        throwErrno(errno);
    }
    ::chmod(p.constData(), mode); // not narrowed by the umask
}

void makeFile(const QString &path, mode_t mode)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        throwErrno(errno);
    }
    ::fchmod(fd, mode);
    ::close(fd);
}

bool canOpen(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void insertDefaultKey(Hive &h, qint64 id, qint64 parent, const QString &name, const QString &path,
                      const QString &owner, const QList<Ace> &dacl)
{
    Query q(h, "INSERT OR IGNORE INTO main.keys(id, parent, name, lname, path, lpath, owner, aclrev, dacl, private)"
               " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    q.bind(1, id);
    if (parent)
        q.bind(2, parent);
    q.bind(3, name).bind(4, name.toLower()).bind(5, path).bind(6, path.toLower()).bind(7, owner);
    q.bind(8, qint64(ACL_REVISION)).bind(9, encodeDacl(dacl)).bind(10, qint64(valuesKeptPrivate(dacl) ? 1 : 0));
    q.run();
}

void initSchema(Hive &h)
{
    writeTransaction(h, [&] {
        h.exec(Schema);
        if (h.hasPriv)
            h.exec(PrivSchema);
        if (h.kind == HiveKind::Machine) {
            const QList<Ace> dacl = machineRootDacl();
            const QString owner = ident::AdministratorsSid;
            insertDefaultKey(h, RootKeyId, 0, QString(), QString(), owner, dacl);
            insertDefaultKey(h, SoftwareKeyId, RootKeyId, QStringLiteral("Software"), QStringLiteral("Software"),
                             owner, dacl);
            insertDefaultKey(h, ClassesKeyId, SoftwareKeyId, QStringLiteral("Classes"),
                             QStringLiteral("Software\\Classes"), owner, dacl);
        } else {
            const QString user = ident::currentToken().userSid;
            insertDefaultKey(h, RootKeyId, 0, QString(), QString(), user, userRootDacl(user));
        }
    });
}

bool hasTable(Hive &h, const char *sql)
{
    Query q(h, sql);
    return q.next();
}

std::unique_ptr<Hive> openVirtual(HiveKind kind, const QString &pub)
{
    auto h = std::make_unique<Hive>(kind, pub, QString());
    h->isVirtual = true;
    const int rc = sqlite3_open_v2(":memory:", &h->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    if (rc != SQLITE_OK)
        h->fail(rc);
    initSchema(*h);
    return h;
}

// Opens existing files; nullptr when the public file holds no hive yet and
// cannot be written by this account.
std::unique_ptr<Hive> openFiles(HiveKind kind, const QString &pub, const QString &priv)
{
    auto h = std::make_unique<Hive>(kind, pub, priv);
    const QByteArray p = QFile::encodeName(pub);
    // Falls back to read-only on its own when the file is not writable.
    int rc = sqlite3_open_v2(p.constData(), &h->db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        if (!canOpen(pub, O_RDONLY))
            throwErrno(errno);
        h->fail(rc);
    }
    sqlite3_busy_timeout(h->db, BusyTimeoutMs);
    sqlite3_extended_result_codes(h->db, 1);
    h->exec(Pragmas);
    const bool writable = sqlite3_db_readonly(h->db, "main") == 0;

    if (!priv.isEmpty()) {
        if (writable && geteuid() == 0)
            makeFile(priv, 0600);
        // Another account cannot open the private file: it simply has no
        // readable values there (the access check refuses them first anyway).
        if (canOpen(priv, writable ? O_RDWR : O_RDONLY)) {
            Query q(*h, "ATTACH DATABASE ?1 AS priv");
            q.bind(1, priv);
            q.run();
            h->exec(PrivPragmas);
            h->hasPriv = true;
        }
    }

    const bool ready = hasTable(*h, "SELECT 1 FROM main.sqlite_master WHERE name='vals'")
        && (!h->hasPriv || hasTable(*h, "SELECT 1 FROM priv.sqlite_master WHERE name='vals'"));
    if (!ready) {
        if (!writable)
            return nullptr;
        initSchema(*h);
    }
    return h;
}

} // namespace

unsigned forkGeneration()
{
    static std::atomic<unsigned> generation{0};
    // getpid() is a system call on every read; a fork handler is not.
    static const bool registered = [] {
        pthread_atfork(nullptr, nullptr, [] { generation.fetch_add(1, std::memory_order_relaxed); });
        return true;
    }();
    (void)registered;
    return generation.load(std::memory_order_relaxed);
}

Hive::Hive(HiveKind k, QString pub, QString priv)
    : kind(k), pubPath(std::move(pub)), privPath(std::move(priv)) {}

Hive::~Hive()
{
    for (auto &[sql, stmt] : stmts) {
        Q_UNUSED(sql);
        sqlite3_finalize(stmt);
    }
    if (db)
        sqlite3_close(db);
}

sqlite3_stmt *Hive::prepare(const char *sql)
{
    const auto it = stmts.find(sql);
    if (it != stmts.end())
        return it->second;
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    stmts.emplace(sql, stmt);
    return stmt;
}

void Hive::exec(const char *sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Hive::fail(int rc) const
{
    if (inWrite && ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED))
        throw Busy{};
    throw RegError(codeFor(rc));
}

std::recursive_mutex &storeLock()
{
    static std::recursive_mutex m;
    return m;
}

QString hivePath(HiveKind kind)
{
    return kind == HiveKind::Machine ? paths::machineHiveDir() + QStringLiteral("/machine.db")
                                     : paths::userHiveDir() + QStringLiteral("/user.db");
}

Hive &hive(HiveKind kind, bool forWrite, bool checkAccount)
{
    checkProcess(checkAccount);
    Cache &c = cache();
    auto &fast = c.fast[kind == HiveKind::Machine ? 0 : 1];
    const std::string env = envKey(kind, c.euid);
    if (fast.hive && fast.env == env)
        return *fast.hive;
    const QString pub = hivePath(kind);
    if (const auto it = c.hives.find(pub); it != c.hives.end()) {
        fast = {env, it->second.get()};
        return *it->second;
    }
    const QString priv = kind == HiveKind::Machine ? paths::machineHiveDir() + QStringLiteral("/machine-private.db")
                                                   : QString();
    if (!exists(pub) && forWrite) {
        if (kind == HiveKind::Machine) {
            makeDirs(paths::machineHiveDir(), 0755);
            makeFile(pub, 0644);
            makeFile(priv, 0600);
        } else {
            makeDirs(paths::userHiveDir(), 0700);
            makeFile(pub, 0600);
        }
    }
    if (exists(pub)) {
        if (auto h = openFiles(kind, pub, priv)) {
            c.virtuals.erase(pub);
            Hive &opened = *c.hives.emplace(pub, std::move(h)).first->second;
            fast = {env, &opened};
            return opened;
        }
        if (forWrite)
            throw RegError(err::AccessDenied);
    }
    auto &v = c.virtuals[pub];
    if (!v)
        v = openVirtual(kind, pub);
    return *v;
}

void beginWrite(Hive &h)
{
    // Deferred: the private file joins the transaction only when it is
    // written, so an ordinary write commits one file.
    h.exec("BEGIN");
    h.inWrite = true;
}

void commitWrite(Hive &h)
{
    h.exec("COMMIT");
    h.inWrite = false;
}

void rollbackWrite(Hive &h) noexcept
{
    h.inWrite = false;
    if (!sqlite3_get_autocommit(h.db))
        sqlite3_exec(h.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool waitBeforeRetry(int attempt)
{
    // Lock upgrades inside a transaction do not wait on their own; back off
    // for up to the busy timeout in all.
    const int ms = attempt < 10 ? 1 + attempt : 20;
    if (attempt > 10 + BusyTimeoutMs / 20)
        return false;
    sqlite3_sleep(ms);
    return true;
}

Query::Query(Hive &h, const char *sql) : m_hive(h), m_stmt(h.prepare(sql)) {}

Query::~Query()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

Query &Query::bind(int i, qint64 v)
{
    sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}

Query &Query::bind(int i, const QString &v)
{
    const QByteArray u = v.toUtf8();
    sqlite3_bind_text(m_stmt, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    return *this;
}

Query &Query::bind(int i, const QByteArray &v)
{
    // A null pointer would bind NULL: an empty value is an empty blob.
    sqlite3_bind_blob(m_stmt, i, v.isEmpty() ? "" : v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Query::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_hive.fail(rc);
}

void Query::run()
{
    while (next()) {
    }
}

qint64 Query::int64(int col) const { return sqlite3_column_int64(m_stmt, col); }

QString Query::text(int col) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, col));
}

QByteArray Query::blob(int col) const
{
    const void *b = sqlite3_column_blob(m_stmt, col);
    return QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(m_stmt, col));
}

} // namespace vespera::reg::detail

namespace vespera::reg {

void resetCaches()
{
    const std::lock_guard guard(detail::storeLock());
    auto &c = detail::cache();
    if (c.generation != detail::forkGeneration()) {
        detail::abandon(c.hives);
        detail::abandon(c.virtuals);
    }
    detail::dropFast(c);
    c.hives.clear();
    c.virtuals.clear();
    c.generation = detail::forkGeneration();
    c.euid = geteuid();
    ident::resetIdentityCache();
}

} // namespace vespera::reg
