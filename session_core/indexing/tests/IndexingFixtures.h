#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace IndexingTesting {

// A temporary folder that tests fill with files.
class FixtureFolder {
public:
    FixtureFolder();

    QString path() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Writes `content` to the relative path, making its folders.
    void write(const QString& relative, const QByteArray& content = QByteArrayLiteral("raw")) const;
    void makeFolder(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// A shoot as a capture folder holds it: shot folders, Capture One's folders beside
// the RAW files (also nested), a test folder "Test", hidden items, files that are not
// RAW and RAW extensions in mixed case. Eight RAW files count with the test folder
// pruned, eleven without.
void makeShoot(const FixtureFolder& folder);

// Runs a program to completion and returns its standard output; fails the test when
// it cannot start or exits with an error.
QByteArray run(const QString& program, const QStringList& arguments, const QString& workingFolder = {});

// A Capture One settings document with the given entries ("Basic_Rating" and
// "Color_Tag_Index" under IMG/VAR/AL, the exposure keys under IMG).
QByteArray settingsDocument(const QList<std::pair<QString, QString>>& variantEntries,
                            const QList<std::pair<QString, QString>>& imageEntries = {});

// `inner` wrapped in `levels` nested elements, as a hostile file nests them.
QByteArray nestedElements(int levels, const QByteArray& inner);

// An EIP manifest naming `settingsPath` (none when empty).
QByteArray eipManifest(const QString& settingsPath);

} // namespace IndexingTesting
