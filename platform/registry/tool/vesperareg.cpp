// vesperareg: look at and change the registry store from a shell. It runs
// with the rights of the calling account, like any other program.

#include "platform/core/Errors.h"
#include "platform/core/SystemMessages.h"
#include "platform/registry/Identity.h"
#include "platform/registry/Registry.h"

#include <QStringList>
#include <QtEndian>

#include <cstdio>
#include <optional>

namespace reg = vespera::reg;
namespace ident = vespera::ident;

namespace {

// Bad input: the message is shown as it stands, nothing is changed.
class UsageError : public vespera::Exception {
public:
    using Exception::Exception;
};

// Printed on its own for --help and after the message of every UsageError. In this C string "\\0"
// is the two characters backslash and zero, which is what the user types to separate REG_MULTI_SZ
// items.
const char *const Usage =
    "usage: vesperareg query KEY [--value NAME]\n"
    "       vesperareg add KEY --value NAME --type TYPE --data DATA\n"
    "       vesperareg delete KEY [--value NAME]\n"
    "       vesperareg acl KEY\n"
    "       vesperareg export KEY\n"
    "KEY starts with HKLM, HKCU, HKCR (or HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,\n"
    "HKEY_CLASSES_ROOT), then backslash-separated key names.\n"
    "TYPE is REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ (items separated by \\0), REG_DWORD\n"
    "(decimal or 0x hex) or REG_BINARY (hex digits).\n";

// A parsed key name: the root, plus the path below it without a leading root part. An empty path
// stands for the root key itself.
struct KeyName {
    reg::Root root;
    QString path;
};

// The long root name, used both for matching input and for printing. The final empty return is
// reached only for a value outside the three enumerators.
QString rootName(reg::Root root)
{
    switch (root) {
    case reg::Root::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case reg::Root::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case reg::Root::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    }
    return {};
}

QString fullName(reg::Root root, const QString &path)
{
    return path.isEmpty() ? rootName(root) : rootName(root) + QLatin1Char('\\') + path;
}

// Splits at the first backslash and matches the first part, ignoring case, against each root's
// short or long name. For example "hkcu\Software\Foo" gives CurrentUser with "Software\Foo", and
// "HKLM" alone gives LocalMachine with an empty path.
KeyName parseKey(const QString &text)
{
    const QString first = text.section(QLatin1Char('\\'), 0, 0);
    const QString rest = text.section(QLatin1Char('\\'), 1);
    struct Alias {
        const char *shortName;
        reg::Root root;
    };
    for (const Alias &a : {Alias{"HKLM", reg::Root::LocalMachine}, Alias{"HKCU", reg::Root::CurrentUser},
                           Alias{"HKCR", reg::Root::ClassesRoot}}) {
        if (first.compare(QLatin1String(a.shortName), Qt::CaseInsensitive) == 0
            || first.compare(rootName(a.root), Qt::CaseInsensitive) == 0) {
            // A trailing or doubled backslash in the rest would name an empty key, so the name is
            // refused before anything is opened.
            if (rest.endsWith(QLatin1Char('\\')) || rest.contains(QLatin1String("\\\\")))
                throw UsageError(QStringLiteral("Invalid key name: %1").arg(text));
            return {a.root, rest};
        }
    }
    throw UsageError(QStringLiteral("Invalid key name: %1 (the root must be HKLM, HKCU or HKCR)").arg(text));
}

// Reads two characters at a time, so "A0ff" gives the bytes A0 and FF, and empty text gives an
// empty array. Each pair must convert in base 16 and both characters must be letters or digits, or
// the whole command stops.
QByteArray parseHex(const QString &text)
{
    if (text.size() % 2 != 0)
        throw UsageError(QStringLiteral("Invalid binary data: an odd number of hex digits"));
    QByteArray out;
    for (int i = 0; i < text.size(); i += 2) {
        bool ok = false;
        const uint b = text.mid(i, 2).toUInt(&ok, 16);
        if (!ok || !text[i].isLetterOrNumber() || !text[i + 1].isLetterOrNumber())
            throw UsageError(QStringLiteral("Invalid binary data: %1 is not hex digits").arg(text.mid(i, 2)));
        out.append(static_cast<char>(b));
    }
    return out;
}

// Turns command-line text into the stored bytes for the type. REG_SZ and REG_EXPAND_SZ become
// UTF-8 plus one zero, so "abc" is 4 bytes. Any other type that is not a string or REG_DWORD is
// read as hex.
QByteArray parseData(std::uint32_t type, const QString &text)
{
    switch (type) {
    case reg::REG_SZ:
    case reg::REG_EXPAND_SZ:
        if (text.contains(QChar(0)))
            throw UsageError(QStringLiteral("Invalid string data: it contains a zero character"));
        return text.toUtf8() + '\0';
    // Items are split on the two characters backslash and zero, and each is followed by a zero,
    // then one more zero ends the list. So "a\0b" becomes a, 0, b, 0, 0 (5 bytes), and empty text
    // becomes a single zero byte.
    case reg::REG_MULTI_SZ: {
        QByteArray out;
        if (!text.isEmpty()) {
            for (const QString &item : text.split(QStringLiteral("\\0")))
                out += item.toUtf8() + '\0';
        }
        return out + '\0';
    }
    case reg::REG_DWORD: {
        bool ok = false;
        qulonglong n = 0;
        // A bare "0x" fails this size test and falls to the decimal branch, where it does not
        // convert and is refused. The leading-digit test turns away signs such as "-1".
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && text.size() > 2)
            n = text.mid(2).toULongLong(&ok, 16);
        else if (!text.isEmpty() && text[0].isDigit())
            n = text.toULongLong(&ok, 10);
        // The range check refuses 4294967296 and above; then "0x10" is stored little-endian as 10
        // 00 00 00.
        if (!ok || n > 0xFFFFFFFFull)
            throw UsageError(QStringLiteral("Invalid REG_DWORD data: %1").arg(text));
        char le[4];
        qToLittleEndian(static_cast<quint32>(n), le);
        return QByteArray(le, 4);
    }
    default:
        return parseHex(text);
    }
}

// Uppercase digits with no separators, the same form parseHex reads back.
QString hex(const QByteArray &data) { return QString::fromLatin1(data.toHex()).toUpper(); }

// Reverses parseData for display. Data that does not have the expected shape for its type is still
// shown rather than refused.
QString formatData(const reg::Value &v)
{
    switch (v.type) {
    case reg::REG_SZ:
    case reg::REG_EXPAND_SZ: {
        QByteArray d = v.data;
        if (d.endsWith('\0'))
            d.chop(1);
        return QString::fromUtf8(d);
    }
    // Up to two trailing zeros are dropped before splitting, so a, 0, b, 0, 0 shows as "a\0b". A
    // lone zero or two zeros (the empty list) show as empty text instead of one empty item.
    case reg::REG_MULTI_SZ: {
        QByteArray d = v.data;
        if (d.endsWith('\0'))
            d.chop(1);
        if (d.endsWith('\0'))
            d.chop(1);
        QStringList items;
        for (const QByteArray &item : d.split('\0'))
            items << QString::fromUtf8(item);
        return d.isEmpty() && v.data.size() <= 2 ? QString() : items.join(QStringLiteral("\\0"));
    }
    // A REG_DWORD of exactly 4 bytes shows as 8 hex digits, so 16 gives 0x00000010. Any other
    // length falls back to plain hex.
    case reg::REG_DWORD:
        if (v.data.size() == 4)
            return QStringLiteral("0x%1").arg(qFromLittleEndian<quint32>(v.data.constData()), 8, 16, QLatin1Char('0'));
        return hex(v.data);
    default:
        return hex(v.data);
    }
}

// The value with the empty name is the key's default value and is labelled (Default).
QString valueLine(const QString &name, const reg::Value &v)
{
    return QStringLiteral("    %1    %2    %3\n")
        .arg(name.isEmpty() ? QStringLiteral("(Default)") : name, reg::typeName(v.type), formatData(v));
}

// Shows "DOMAIN\name (SID)", or "name (SID)" with no domain, or the bare SID when the lookup finds
// nothing.
QString accountOf(const QString &sid)
{
    const auto name = ident::lookupName(sid);
    if (!name)
        return sid;
    const QString account = name->domain.isEmpty() ? name->name : name->domain + QLatin1Char('\\') + name->name;
    return QStringLiteral("%1 (%2)").arg(account, sid);
}

// Lists the inheritance bits that are set, joined with "|", for example "OI|CI", or "-" when none
// is set. Bits not in the table are not shown.
QString flagText(std::uint8_t flags)
{
    static const struct {
        std::uint8_t bit;
        const char *name;
    } names[] = {{reg::OBJECT_INHERIT_ACE, "OI"},       {reg::CONTAINER_INHERIT_ACE, "CI"},
                 {reg::NO_PROPAGATE_INHERIT_ACE, "NP"}, {reg::INHERIT_ONLY_ACE, "IO"},
                 {reg::INHERITED_ACE, "INHERITED"}};
    QStringList out;
    for (const auto &n : names) {
        if (flags & n.bit)
            out << QLatin1String(n.name);
    }
    return out.isEmpty() ? QStringLiteral("-") : out.join(QLatin1Char('|'));
}

// Backslashes are escaped first, so the backslash added in front of a quote is not doubled again.
// Escaping newlines keeps each value on one export line.
QString quoted(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString childPath(const QString &path, const QString &name)
{
    return path.isEmpty() ? name : path + QLatin1Char('\\') + name;
}

// Writes the key header, owner, access entries and values as hex, then a blank line, then recurses
// depth first into each subkey. Headers use the stored path from k.path(). A value that disappears
// between listing and reading is skipped. Any key that fails to open throws and ends the whole
// export, and nothing has been printed by then.
void exportKey(reg::Root root, const QString &path, QString &out)
{
    const reg::RegKey k = reg::RegKey::open(root, path, reg::KEY_READ);
    const reg::SecurityDescriptor sd = k.security();
    out += QStringLiteral("[%1]\n").arg(fullName(root, k.path()));
    out += QStringLiteral("owner %1\n").arg(sd.owner);
    for (const reg::Ace &a : sd.dacl) {
        out += QStringLiteral("ace %1 0x%2 0x%3 %4\n")
                   .arg(a.type == reg::ACCESS_DENIED_ACE_TYPE ? QStringLiteral("deny") : QStringLiteral("allow"))
                   .arg(a.flags, 2, 16, QLatin1Char('0'))
                   .arg(a.mask, 8, 16, QLatin1Char('0'))
                   .arg(a.sid);
    }
    for (const QString &name : k.valueNames()) {
        const auto v = k.value(name);
        if (v)
            out += QStringLiteral("value %1 %2 %3\n").arg(quoted(name), reg::typeName(v->type), hex(v->data));
    }
    out += QLatin1Char('\n');
    for (const QString &sub : k.subKeyNames())
        exportKey(root, childPath(k.path(), sub), out);
}

// The options are optional, so parseArgs can tell an option that was left out from one given
// twice.
struct Args {
    QString command;
    QString key;
    std::optional<QString> value, type, data;
};

// Takes the arguments without the program name: command, key, then option and argument pairs in
// any order. The command itself is only checked later in run, so "acl HKLM --value x" is refused
// here while an unknown command is not.
Args parseArgs(const QStringList &argv)
{
    if (argv.size() < 2)
        throw UsageError(QStringLiteral("missing command"));
    Args a;
    a.command = argv[0];
    a.key = argv[1];
    for (int i = 2; i < argv.size(); ++i) {
        const QString &opt = argv[i];
        std::optional<QString> *slot = opt == QLatin1String("--value") ? &a.value
            : opt == QLatin1String("--type")                         ? &a.type
            : opt == QLatin1String("--data")                         ? &a.data
                                                                      : nullptr;
        if (!slot)
            throw UsageError(QStringLiteral("unknown option %1").arg(opt));
        if (i + 1 >= argv.size())
            throw UsageError(QStringLiteral("%1 needs an argument").arg(opt));
        if (slot->has_value())
            throw UsageError(QStringLiteral("%1 given twice").arg(opt));
        *slot = argv[++i];
    }
    const bool mayHaveValue = a.command == QLatin1String("query") || a.command == QLatin1String("delete")
        || a.command == QLatin1String("add");
    if ((a.type || a.data) && a.command != QLatin1String("add"))
        throw UsageError(QStringLiteral("--type and --data belong to add"));
    if (a.value && !mayHaveValue)
        throw UsageError(QStringLiteral("--value does not belong to %1").arg(a.command));
    return a;
}

// All output is gathered in out and written only when the command has finished, so a failure
// leaves standard output empty. The key is parsed before the command is checked, so a bad key is
// reported even for an unknown command.
int run(const QStringList &argv)
{
    const Args a = parseArgs(argv);
    const KeyName key = parseKey(a.key);
    QString out;

    if (a.command == QLatin1String("query")) {
        const reg::RegKey k = reg::RegKey::open(key.root, key.path, reg::KEY_READ);
        out += fullName(key.root, k.path()) + QLatin1Char('\n');
        if (a.value) {
            const auto v = k.value(*a.value);
            if (!v)
                throw UsageError(QStringLiteral("The value %1 does not exist.").arg(*a.value));
            // Replaces the typed name with the stored spelling of any name that matches it
            // ignoring case; if several match, the last one listed wins.
            QString stored = *a.value;
            for (const QString &name : k.valueNames()) {
                if (name.compare(stored, Qt::CaseInsensitive) == 0)
                    stored = name;
            }
            out += valueLine(stored, *v);
        } else {
            for (const QString &name : k.valueNames()) {
                if (const auto v = k.value(name))
                    out += valueLine(name, *v);
            }
            const QStringList subs = k.subKeyNames();
            // The blank line between values and subkeys appears only when there are subkeys.
            if (!subs.isEmpty())
                out += QLatin1Char('\n');
            for (const QString &sub : subs)
                out += fullName(key.root, childPath(k.path(), sub)) + QLatin1Char('\n');
        }
    } else if (a.command == QLatin1String("add")) {
        if (!a.value || !a.type || !a.data)
            throw UsageError(QStringLiteral("add needs --value, --type and --data"));
        const auto type = reg::typeFromName(*a.type);
        if (!type)
            throw UsageError(QStringLiteral("Invalid type: %1").arg(*a.type));
        // The data is parsed before the key is created, so bad data leaves the store untouched.
        const QByteArray data = parseData(*type, *a.data);
        reg::RegKey k = reg::RegKey::create(key.root, key.path, reg::KEY_SET_VALUE);
        k.setValue(*a.value, {*type, data});
    } else if (a.command == QLatin1String("delete")) {
        if (a.value) {
            reg::RegKey k = reg::RegKey::open(key.root, key.path, reg::KEY_SET_VALUE);
            k.deleteValue(*a.value);
        } else {
            // For "Software\Foo\Bar" the parent is "Software\Foo" and the child is "Bar". For
            // "Software", cut is -1, so the parent is the root and the child is the whole path.
            const int cut = key.path.lastIndexOf(QLatin1Char('\\'));
            if (key.path.isEmpty())
                throw UsageError(QStringLiteral("A root key cannot be deleted."));
            // Deleting needs DELETE on the key itself, nothing on its parent.
            reg::RegKey parent = reg::RegKey::open(key.root, cut < 0 ? QString() : key.path.left(cut), 0);
            parent.deleteSubKey(key.path.mid(cut + 1));
        }
    } else if (a.command == QLatin1String("acl")) {
        // Only READ_CONTROL is asked for, which is enough to read the owner and the access
        // entries. "Deny " is padded to the width of "Allow" so the columns line up.
        const reg::RegKey k = reg::RegKey::open(key.root, key.path, reg::READ_CONTROL);
        const reg::SecurityDescriptor sd = k.security();
        out += fullName(key.root, k.path()) + QLatin1Char('\n');
        out += QStringLiteral("Owner: %1\n").arg(accountOf(sd.owner));
        for (const reg::Ace &ace : sd.dacl) {
            out += QStringLiteral("    %1  0x%2  %3  %4\n")
                       .arg(ace.type == reg::ACCESS_DENIED_ACE_TYPE ? QStringLiteral("Deny ") : QStringLiteral("Allow"))
                       .arg(ace.mask, 8, 16, QLatin1Char('0'))
                       .arg(flagText(ace.flags), accountOf(ace.sid));
        }
    } else if (a.command == QLatin1String("export")) {
        // The format line with its number comes first, and a blank line follows before the first
        // key block.
        out += QStringLiteral("VESPERAREG EXPORT 1\n\n");
        exportKey(key.root, key.path, out);
    } else {
        throw UsageError(QStringLiteral("unknown command %1").arg(a.command));
    }
    // Written as UTF-8 whatever the locale, the same encoding parseData stores for strings.
    std::fputs(out.toUtf8().constData(), stdout);
    return 0;
}

} // namespace

// Arguments are decoded from the local 8-bit encoding. --help or -h counts only when it is the
// sole argument. Every handled error prints to stderr and gives exit status 1.
int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    try {
        try {
            // A RegError is wrapped again as a plain Exception carrying the typed key in front of
            // the system text. That new exception skips the RegError handler below and reaches the
            // last one.
            return run(args);
        } catch (const reg::RegError &e) {
            // Say which key the system text is about.
            if (args.size() >= 2)
                throw vespera::Exception(QStringLiteral("%1: %2").arg(args[1], e.message()));
            throw;
        }
    } catch (const UsageError &e) {
        // Usage errors also print the full usage text after the message; other errors print only
        // the message.
        std::fprintf(stderr, "vesperareg: %s\n%s", e.what(), Usage);
    } catch (const reg::RegError &e) {
        std::fprintf(stderr, "vesperareg: ERROR: %s\n", e.what());
    } catch (const vespera::Exception &e) {
        std::fprintf(stderr, "vesperareg: ERROR: %s\n", e.what());
    }
    return 1;
}
