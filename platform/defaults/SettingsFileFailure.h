#pragma once

#include <QString>

namespace Platform {

// Why the settings file could not be written. QSettings says only that it could not
// ("access error", a full disk too), so the file, its folder and its disk are looked at
// afterwards, as the writer would have used them: the file opened for writing, a new
// file made and written in its folder.
class SettingsFileFailure {
public:
    // Looks at the file at `fileName` and at its folder and disk. The thread that writes.
    static SettingsFileFailure find(const QString& fileName);
    SettingsFileFailure(QString fileName, int systemError, bool inFolder);

    // The errno of what failed; 0 when nothing failed when looked at again.
    int systemError() const { return m_systemError; }
    // Why, naming the file (or its folder), as a sentence.
    QString reason() const;
    // What to do, and what becomes of the changes meanwhile.
    QString suggestion() const;
    // For the log: the cause, plainly, with the system's own words.
    QString logText() const;

private:
    QString m_fileName;
    int m_systemError;
    // Whether the folder failed (a new file in it) rather than the file itself.
    bool m_inFolder;
};

} // namespace Platform
