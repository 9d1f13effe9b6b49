/*
 * Helpers for indexing tests: a temporary folder that writes files and folders below it, a fixed
 * shoot layout to index, a runner for external programs, and builders for settings XML, deeply
 * nested XML and manifests. Problems are reported through gtest expectations and assertions, so a
 * failing helper still returns and the test goes on with whatever it produced.
 */
#include "session_core/indexing/tests/IndexingFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace IndexingTesting {

FixtureFolder::FixtureFolder() {
    // A fatal gtest assertion cannot be used in a constructor, so an invalid folder is only
    // recorded as a failure.
    EXPECT_TRUE(m_dir.isValid());
}

void FixtureFolder::write(const QString& relative, const QByteArray& content) const {
    const QString full = path(relative);
    // Parent folders are created first, so a deep relative path such as "Shot
    // A/CaptureOne/Cache/Proxies/…" needs one call.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    // ASSERT_TRUE returns only from write, not from the test; the full path in the message shows
    // which file could not be opened.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
    file.write(content);
}

void FixtureFolder::makeFolder(const QString& relative) const {
    QDir().mkpath(path(relative));
}

// A shoot as a capture folder holds it: shot folders, Capture One's folders beside the
// RAW files, a test folder, hidden items and files that are not RAW.
void makeShoot(const FixtureFolder& folder) {
    // This is the one file with a chosen size, 1234 bytes, so tests can check the recorded
    // fileSize.
    folder.write(QStringLiteral("Shot A/Shot A_0001.IIQ"), QByteArray(1234, 'x'));
    folder.write(QStringLiteral("Shot A/Shot A_0002.iiq"));
    folder.write(QStringLiteral("Shot A/Shot A_0001.xmp"));
    folder.write(QStringLiteral("Shot A/Shot A_0001.jpg"));
    folder.write(QStringLiteral("Shot A/CaptureOne/Settings153/Shot A_0001.IIQ.cos"));
    folder.write(QStringLiteral("Shot A/CaptureOne/Cache/Proxies/Shot A_0001.IIQ"));
    folder.write(QStringLiteral("Shot A/Selects/Shot A_0003.CR3"));
    folder.write(QStringLiteral("Shot A/Selects/CaptureOne/Shot A_0003.CR3"));
    folder.write(QStringLiteral("Shot B/Shot B_0001.eip"));
    folder.write(QStringLiteral("Shot B/Shot B_0001.NEF"));
    folder.write(QStringLiteral("Shot B/captureone/Shot B_0002.nef"));
    folder.write(QStringLiteral("Shot B/Test/Shot B_0009.IIQ"));
    folder.write(QStringLiteral("Test/Test_0001.IIQ"));
    folder.write(QStringLiteral("Test/Nested/Test_0002.IIQ"));
    folder.write(QStringLiteral("Tests/Tests_0001.IIQ"));
    folder.write(QStringLiteral(".hidden/Hidden_0001.IIQ"));
    folder.write(QStringLiteral("Shot B/.Shot B_0003.IIQ"));
    folder.write(QStringLiteral("Root_0001.EIP"));
    folder.write(QStringLiteral("notes.txt"));
    folder.write(QStringLiteral("README"));
    // These are folders with no files: one empty, and one whose name ends in a RAW-looking
    // extension.
    folder.makeFolder(QStringLiteral("Empty Shot"));
    folder.makeFolder(QStringLiteral("Folder.IIQ"));
}

QByteArray run(const QString& program, const QStringList& arguments, const QString& workingFolder) {
    QProcess process;
    if (!workingFolder.isEmpty()) {
        process.setWorkingDirectory(workingFolder);
    }
    process.start(program, arguments);
    // Waits at most 60000 ms. A timeout is a non-fatal failure, and whatever output was produced
    // is still returned.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Standard error is read only for the failure message; standard output is what the caller
    // gets.
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

namespace {

QString entries(const QList<std::pair<QString, QString>>& values) {
    QString text;
    for (const auto& [key, value] : values) {
        // Key and value are inserted as given, so callers must pass text already valid inside an
        // XML attribute.
        text += QStringLiteral("<E K=\"%1\" V=\"%2\"/>").arg(key, value);
    }
    return text;
}

} // namespace

QByteArray settingsDocument(const QList<std::pair<QString, QString>>& variantEntries,
                            const QList<std::pair<QString, QString>>& imageEntries) {
    // Image entries sit directly under IMG and variant entries inside VAR/AL. Note that %1 takes
    // imageEntries, the second parameter.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<IMG K=\"IMG\">%1<VAR K=\"Variant\"><AL K=\"Adjustments\">%2</AL></VAR></IMG>\n")
        .arg(entries(imageEntries), entries(variantEntries))
        .toUtf8();
}

QByteArray nestedElements(int levels, const QByteArray& inner) {
    // For levels 2 and inner "x" this gives "<n><n>x</n></n>"; a levels value below 1 gives just
    // inner.
    return QByteArrayLiteral("<n>").repeated(levels) + inner + QByteArrayLiteral("</n>").repeated(levels);
}

QByteArray eipManifest(const QString& settingsPath) {
    // An empty settingsPath leaves out the SettingsPath element entirely, so the manifest holds
    // only RawPath.
    const QString path = settingsPath.isEmpty()
                             ? QString()
                             : QStringLiteral("<SettingsPath>%1</SettingsPath>").arg(settingsPath);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Manifest><File><RawPath>IMG_0001.IIQ</RawPath>%1</File></Manifest>\n")
        .arg(path)
        .toUtf8();
}

} // namespace IndexingTesting
