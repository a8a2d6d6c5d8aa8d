// Durable single-value writes and single-value reads on the registry store,
// against a bare SQLite single-row commit with the same journal mode and
// synchronous setting, in a temporary root on the same disk.
//
// usage: bench_registry [DIR] [ROUNDS]   (DIR defaults to a folder under /var/tmp)

#include "platform/registry/Registry.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace reg = vespera::reg;
using Clock = std::chrono::steady_clock;

namespace {

// Runs op n times with the round index and returns the median time in microseconds. nth_element
// places only the middle element; for an even n it takes the upper middle, so index 100 of 200.
double medianMicros(int n, const std::function<void(int)> &op)
{
    std::vector<double> t;
    t.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        op(i);
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(t.begin(), t.begin() + n / 2, t.end());
    return t[static_cast<size_t>(n / 2)];
}

void check(int rc, sqlite3 *db)
{
    // OK, DONE and ROW all count as success. Any other code prints SQLite's message and ends the
    // process at once.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/var/tmp");
    // atoi turns a non-numeric ROUNDS into 0, which prints only the header line.
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    constexpr int Writes = 200;
    constexpr int Reads = 20000;
    QTemporaryDir dir(base + QStringLiteral("/bench_registry-XXXXXX"));
    QDir().mkpath(dir.path() + QStringLiteral("/root/etc"));
    QDir().mkpath(dir.path() + QStringLiteral("/config"));
    // Both variables are set before the first registry call, so that call already sees the
    // temporary tree.
    qputenv("VESPERA_ROOT", (dir.path() + QStringLiteral("/root")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());

    // Bare SQLite: one row rewritten per commit.
    sqlite3 *db = nullptr;
    check(sqlite3_open((dir.path() + QStringLiteral("/bare.db")).toLocal8Bit().constData(), &db), db);
    // TRUNCATE journaling with FULL sync makes each commit durable, matching the registry side.
    // The seeded row gives the UPDATE its target.
    check(sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=FULL;"
                           "CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB); INSERT INTO t VALUES(1, x'00000000');",
                       nullptr, nullptr, nullptr), db);
    sqlite3_stmt *upd = nullptr;
    sqlite3_stmt *sel = nullptr;
    // Both statements are prepared once and reset after each step, so parsing stays out of the
    // timings.
    check(sqlite3_prepare_v2(db, "UPDATE t SET v = ?1 WHERE k = 1", -1, &upd, nullptr), db);
    check(sqlite3_prepare_v2(db, "SELECT v FROM t WHERE k = 1", -1, &sel, nullptr), db);

    const QString path = QStringLiteral("Software\\Quillon Software\\Vespera");
    reg::RegKey key = reg::RegKey::create(reg::Root::LocalMachine, path, reg::KEY_ALL_ACCESS);
    // The value is written before any timing so every read finds it: "0" plus its terminating NUL,
    // two bytes.
    key.setValue(QStringLiteral("LogOffBehav_ItemIndex"), {reg::REG_SZ, QByteArray("0\0", 2)});

    std::printf("round  bare-write  reg-write  ratio  bare-read  reg-read  reg-open+read   (median microseconds)\n");
    for (int r = 0; r < rounds; ++r) {
        const double bareWrite = medianMicros(Writes, [&](int i) {
            const int v = i;
            // SQLITE_TRANSIENT makes SQLite copy the four bytes. Each step in autocommit mode is
            // one commit.
            sqlite3_bind_blob(upd, 1, &v, sizeof v, SQLITE_TRANSIENT);
            check(sqlite3_step(upd), db);
            sqlite3_reset(upd);
        });
        const double regWrite = medianMicros(Writes, [&](int i) {
            // QByteArray::number(i) plus a NUL gives "42\0", three bytes, for i = 42, terminated
            // like the seed.
            key.setValue(QStringLiteral("LogOffBehav_ItemIndex"), {reg::REG_SZ, QByteArray::number(i) + '\0'});
        });
        // Writing to the volatile sink keeps the compiler from dropping the reads as unused.
        volatile int sink = 0;
        const double bareRead = medianMicros(Reads, [&](int) {
            check(sqlite3_step(sel), db);
            sink = sink + sqlite3_column_bytes(sel, 0);
            sqlite3_reset(sel);
        });
        const double regRead = medianMicros(Reads, [&](int) {
            // The value is dereferenced without a check because it was written before the rounds.
            sink = sink + static_cast<int>(key.value(QStringLiteral("LogOffBehav_ItemIndex"))->data.size());
        });
        const double regOpenRead = medianMicros(Reads, [&](int) {
            // Opening the key on every read adds the open cost; comparing with reg-read shows that
            // cost alone.
            const reg::RegKey k = reg::RegKey::open(reg::Root::LocalMachine, path, reg::KEY_READ);
            sink = sink + static_cast<int>(k.value(QStringLiteral("LogOffBehav_ItemIndex"))->data.size());
        });
        // The ratio is registry write over bare write, so 900 µs against 600 µs prints 1.50.
        std::printf("%5d  %10.1f  %9.1f  %5.2f  %9.2f  %8.2f  %13.2f\n", r + 1, bareWrite, regWrite,
                    regWrite / bareWrite, bareRead, regRead, regOpenRead);
    }
    sqlite3_finalize(upd);
    sqlite3_finalize(sel);
    sqlite3_close(db);
    return 0;
}
