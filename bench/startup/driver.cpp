// bench_startup [runs]: starts the empty program and the real one alternately,
// each on the offscreen platform, and reports the medians of the time from
// process start to first paint and of the peak resident memory.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample {
    double ms;
    long kib;
};

Sample runOnce(const QString &mode, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(BENCH_CHILD), {mode});
    if (!p.waitForStarted())
        qFatal("cannot start %s", BENCH_CHILD);
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    const double ms = t.nsecsElapsed() / 1e6;
    p.waitForFinished(30000);
    out += p.readAllStandardOutput();
    const QList<QByteArray> parts = out.trimmed().split(' ');
    if (parts.size() != 2 || parts[0] != "painted")
        qFatal("unexpected output from %s: %s", qPrintable(mode), out.constData());
    return {ms, parts[1].toLong()};
}

template <typename T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 21;

    // A machine of its own with a handful of accounts, so the real start-up
    // reads accounts and settings as it would on a family computer.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("root/etc"));
    QDir(dir.path()).mkpath(QStringLiteral("config"));
    QFile passwd(dir.path() + QStringLiteral("/root/etc/passwd"));
    passwd.open(QIODevice::WriteOnly);
    passwd.write("root:x:0:0:root:/root:/bin/bash\n");
    for (int i = 0; i < 6; ++i)
        passwd.write(QStringLiteral("user%1:x:%2:%2::/home/user%1:/bin/bash\n").arg(i).arg(1000 + i).toUtf8());
    passwd.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VESPERA_ROOT"), dir.path() + QStringLiteral("/root"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));

    // One warm-up of each, so both start from the same file cache.
    runOnce(QStringLiteral("empty"), env);
    runOnce(QStringLiteral("label"), env);
    runOnce(QStringLiteral("vespera"), env);

    std::vector<double> emptyMs, labelMs, vesperaMs;
    std::vector<long> emptyKib, labelKib, vesperaKib;
    for (int i = 0; i < runs; ++i) {
        const Sample e = runOnce(QStringLiteral("empty"), env);
        const Sample l = runOnce(QStringLiteral("label"), env);
        const Sample v = runOnce(QStringLiteral("vespera"), env);
        emptyMs.push_back(e.ms);
        emptyKib.push_back(e.kib);
        labelMs.push_back(l.ms);
        labelKib.push_back(l.kib);
        vesperaMs.push_back(v.ms);
        vesperaKib.push_back(v.kib);
    }
    const double em = median(emptyMs), lm = median(labelMs), vm = median(vesperaMs);
    const long ek = median(emptyKib), lk = median(labelKib), vk = median(vesperaKib);
    std::printf("runs: %d (alternating)\n", runs);
    std::printf("empty window      : first paint %.1f ms, peak RSS %ld KiB\n", em, ek);
    std::printf("window + one label: first paint %.1f ms, peak RSS %ld KiB\n", lm, lk);
    std::printf("Vespera.exe       : first paint %.1f ms, peak RSS %ld KiB\n", vm, vk);
    std::printf("ratio to empty    : time %.2fx, memory %.2fx\n", vm / em, double(vk) / double(ek));
    std::printf("ratio to label    : time %.2fx, memory %.2fx\n", vm / lm, double(vk) / double(lk));
    return 0;
}
