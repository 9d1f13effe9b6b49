/*
 * Finds the computer's display name and the current user's names. A machine-info lookup scans the
 * file for the first trimmed line that starts with KEY= and strips shell quoting from the rest.
 * The user's names come from a reentrant password-database lookup for the real user id, retried
 * with a larger buffer while it reports ERANGE.
 */
#include "tokens/token_naming/SystemNames.h"

#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Quillmark {

namespace {

// A shell-style value: unquoted, in double quotes (backslash escapes) or single quotes.
QString unquoted(QStringView value) {
    QString result;
    QChar quote;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash outside quotes or inside double quotes takes the next character literally;
        // inside single quotes it stays. A trailing lone backslash is kept, and an unclosed quote
        // runs to the end. For example, 'x y'"a\"b" reads as x ya"b.
        if (quote.isNull()) {
            if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'\\' && i + 1 < value.size()) {
                result += value[++i];
            } else {
                result += c;
            }
        } else if (c == quote) {
            quote = QChar();
        } else if (quote == u'"' && c == u'\\' && i + 1 < value.size()) {
            result += value[++i];
        } else {
            result += c;
        }
    }
    return result;
}

struct PasswordEntry {
    QString login;
    QString gecos;
};

PasswordEntry currentUser() {
    // sysconf can report -1 when there is no fixed limit; 16384 bytes is then the starting size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the buffer was too small, so its size is doubled and the call repeated. Any
    // other error, or no entry for the user, leaves found null.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    // A user with no entry gets empty login and full names.
    if (found == nullptr) {
        return {};
    }
    return {QString::fromLocal8Bit(found->pw_name), QString::fromLocal8Bit(found->pw_gecos)};
}

} // namespace

QString machineInfoValue(const QString& machineInfoPath, const QString& key) {
    QFile file(machineInfoPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    // Matching on the key plus '=' keeps a key from matching a longer one: NAME= does not match
    // NAMES=.
    const QString prefix = key + u'=';
    while (!file.atEnd()) {
        // Lines are trimmed, so blanks before the key are ignored, and the first matching line
        // wins.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix)) {
            return unquoted(QStringView(line).mid(prefix.size()));
        }
    }
    return {};
}

QString computerName(const QString& machineInfoPath) {
    const QString pretty = machineInfoValue(machineInfoPath, QStringLiteral("PRETTY_HOSTNAME"));
    if (!pretty.isEmpty()) {
        return pretty;
    }
    return QSysInfo::machineHostName();
}

QString computerName() {
    return computerName(QStringLiteral("/etc/machine-info"));
}

QString fullUserName() {
    const PasswordEntry user = currentUser();
    // GECOS is comma-separated and its first field is the full name: "Full Name,Room 4,," gives
    // "Full Name".
    const QString name = user.gecos.section(u',', 0, 0).trimmed();
    return name.isEmpty() ? user.login : name;
}

QString shortUserName() {
    return currentUser().login;
}

} // namespace Quillmark
