#pragma once

#include <QString>

namespace Quillmark {

// The computer's user-visible name: PRETTY_HOSTNAME of /etc/machine-info, else the host name;
// "" when the system gives neither.
QString computerName();
// The same, reading the given machine-info file (tests).
QString computerName(const QString& machineInfoPath);

// The value of one key of a machine-info file (shell-style KEY=value lines, quotes removed);
// "" when the file or key is missing.
QString machineInfoValue(const QString& machineInfoPath, const QString& key);

// The full name of the user running the program (the first field of the password database's
// GECOS entry; the login name when that is empty) and the login name.
QString fullUserName();
QString shortUserName();

} // namespace Quillmark
