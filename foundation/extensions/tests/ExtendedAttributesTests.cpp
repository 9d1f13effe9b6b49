/*
 * Tests the extended-attribute helpers against the real file system and against other tools.
 * Values written here must read back the same through getfattr and Python, values written by
 * setfattr must read back here, and each failure must carry its errno and the matching strerror
 * text. The fixture makes a fresh temporary folder and a small file for every test, so no test
 * sees another's attributes. Later tests cover the in-memory attribute map of a file wrapper,
 * copying that map to and from disk, and a URL-based existence check. The tools getfattr, setfattr
 * and python3 must be on the path; otherwise their output comes back empty and the comparisons
 * fail.
 */
#include "foundation/extensions/ExtendedAttributes.h"
#include "foundation/extensions/FileExistence.h"
#include "foundation/extensions/FileWrapperAttributes.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using namespace TessExtensions;

namespace {

class ExtendedAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp stops the test before its body runs if the temporary folder could not be
        // made.
        ASSERT_TRUE(m_folder.isValid());
        m_file = m_folder.filePath(QStringLiteral("document.shotlist"));
        QFile file(m_file);
        // The file gets some content and is closed when `file` leaves scope at the end of SetUp,
        // before any test body touches it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
    }

    // The raw value as another program sees it.
    static QByteArray getfattr(const QString& path, const QString& fullName) {
        QProcess process;
        process.start(QStringLiteral("getfattr"),
                      {QStringLiteral("--only-values"), QStringLiteral("--absolute-names"),
                       QStringLiteral("-n"), fullName, path});
        // waitForFinished uses Qt's default 30-second limit; if the tool is missing or fails,
        // standard output is empty and the caller's comparison fails.
        process.waitForFinished();
        return process.readAllStandardOutput();
    }

    static QByteArray pythonGetxattr(const QString& path, const QString& fullName) {
        QProcess process;
        process.start(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import os,sys; sys.stdout.buffer.write(os.getxattr(sys.argv[1], sys.argv[2]))"),
             path, fullName});
        process.waitForFinished();
        return process.readAllStandardOutput();
    }

    QTemporaryDir m_folder;
    QString m_file;
};

TEST_F(ExtendedAttributes, RoundTripSeenByOtherPrograms) {
    const QString identifier = QStringLiteral("5F0C-Ünï");
    // The name is given without the "user." prefix, yet the next lines read it under "user.", so
    // the test expects the helper to add the prefix.
    setExtendedAttribute(m_file, identifier, QStringLiteral("photo.vantmere.shotlist-id"));
    // Comparing with toUtf8 checks that a non-ASCII string is stored as UTF-8 bytes.
    EXPECT_EQ(getfattr(m_file, QStringLiteral("user.photo.vantmere.shotlist-id")), identifier.toUtf8());
    EXPECT_EQ(pythonGetxattr(m_file, QStringLiteral("user.photo.vantmere.shotlist-id")), identifier.toUtf8());
    EXPECT_EQ(extendedAttributeString(m_file, QStringLiteral("photo.vantmere.shotlist-id")), identifier);

    // The explicit length of 3 is needed because the literal starts with a NUL; without it
    // QByteArray would stop at that zero and hold nothing.
    const QByteArray binary("\x00\x01\xff", 3);
    setExtendedAttribute(m_file, binary, QStringLiteral("bytes"));
    EXPECT_EQ(pythonGetxattr(m_file, QStringLiteral("user.bytes")), binary);
    EXPECT_EQ(extendedAttribute(m_file, QStringLiteral("bytes")), binary);

    // Replacing keeps one attribute with the new value.
    setExtendedAttribute(m_file, QStringLiteral("b"), QStringLiteral("bytes"));
    EXPECT_EQ(extendedAttribute(m_file, QStringLiteral("bytes")), QByteArray("b"));
}

TEST_F(ExtendedAttributes, ReadsWhatAnotherProgramWrote) {
    // setfattr takes the full name "user.other", while the read below uses "other", the name
    // without its prefix.
    QProcess::execute(QStringLiteral("setfattr"), {QStringLiteral("-n"), QStringLiteral("user.other"),
                                                   QStringLiteral("-v"), QStringLiteral("abc"), m_file});
    EXPECT_EQ(extendedAttribute(m_file, QStringLiteral("other")), QByteArray("abc"));
}

TEST_F(ExtendedAttributes, ValueChangingWhileReadIsReadWhole) {
    const QByteArray shortValue("short");
    // A 5-byte value and a 3000-byte value alternate, so a reader that sized its buffer for one
    // may find the other in place by the time it reads.
    const QByteArray longValue(3000, 'L');
    setExtendedAttribute(m_file, shortValue, QStringLiteral("changing"));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            // Odd passes write the long value and even passes the short one, as fast as the loop
            // runs, until the main thread sets stop.
            setExtendedAttribute(m_file, i % 2 ? longValue : shortValue, QStringLiteral("changing"));
        }
    });
    int wrong = 0;
    for (int i = 0; i < 3000; ++i) {
        try {
            const QByteArray value = extendedAttribute(m_file, QStringLiteral("changing"));
            // Any value other than one of the two whole values, such as a truncated or mixed read,
            // counts as wrong.
            wrong += value == shortValue || value == longValue ? 0 : 1;
        } catch (const ExtendedAttributeError& error) {
            // Only a value that kept growing through every retry may fail, and only with ERANGE.
            wrong += error.code() == ERANGE ? 0 : 1;
        }
    }
    // The writer is stopped and joined before the test ends, because it uses m_file by reference
    // and the fixture is destroyed afterwards.
    stop = true;
    writer.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(ExtendedAttributes, EmptyValue) {
    // An empty QString writes a zero-length value; the attribute still exists, as the listing
    // below shows.
    setExtendedAttribute(m_file, QString(), QStringLiteral("empty"));
    EXPECT_EQ(extendedAttribute(m_file, QStringLiteral("empty")), QByteArray());
    EXPECT_EQ(extendedAttributeString(m_file, QStringLiteral("empty")), QString());
    EXPECT_EQ(listExtendedAttributes(m_file), QStringList{QStringLiteral("empty")});
}

TEST_F(ExtendedAttributes, InvalidUtf8IsRepaired) {
    setExtendedAttribute(m_file,
                         QByteArray("a\xff"
                                    "b"),
                         QStringLiteral("bad"));
    // The single invalid byte in the middle becomes one replacement character, and the letters on
    // either side survive.
    EXPECT_EQ(extendedAttributeString(m_file, QStringLiteral("bad")), QStringLiteral("a\uFFFDb"));
    // A sequence cut off at the end is ill-formed too.
    setExtendedAttribute(m_file, QByteArray("a\xe2\x82"), QStringLiteral("cut"));
    const QString cut = extendedAttributeString(m_file, QStringLiteral("cut"));
    EXPECT_TRUE(cut.startsWith(QStringLiteral("a\uFFFD")));
    // Every character after the leading "a" must be a replacement character, however many the
    // decoder makes for the cut sequence.
    EXPECT_EQ(cut.count(QChar(QChar::ReplacementCharacter)), cut.size() - 1);
}

TEST_F(ExtendedAttributes, SymbolicLinkActsOnTarget) {
    const QString link = m_folder.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(m_file, link));
    setExtendedAttribute(link, QStringLiteral("v"), QStringLiteral("through-link"));
    EXPECT_EQ(extendedAttribute(m_file, QStringLiteral("through-link")), QByteArray("v"));
    EXPECT_EQ(listExtendedAttributes(link), QStringList{QStringLiteral("through-link")});
    removeExtendedAttribute(link, QStringLiteral("through-link"));
    EXPECT_TRUE(listExtendedAttributes(m_file).isEmpty());
}

TEST_F(ExtendedAttributes, ListAndRemove) {
    // A freshly written file starts with no user attributes.
    EXPECT_TRUE(listExtendedAttributes(m_file).isEmpty());
    setExtendedAttribute(m_file, QStringLiteral("1"), QStringLiteral("one"));
    setExtendedAttribute(m_file, QStringLiteral("2"), QStringLiteral("two"));
    QStringList names = listExtendedAttributes(m_file);
    // The test does not rely on listing order, so the names are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    removeExtendedAttribute(m_file, QStringLiteral("one"));
    EXPECT_EQ(listExtendedAttributes(m_file), QStringList{QStringLiteral("two")});
}

TEST_F(ExtendedAttributes, FailuresCarryErrnoAndItsText) {
    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
    };
    const QString missing = m_folder.filePath(QStringLiteral("missing"));
    const std::vector<Case> cases = {
        {"missing attribute", [&] { extendedAttribute(m_file, QStringLiteral("absent")); }, ENODATA},
        {"missing attribute as text", [&] { extendedAttributeString(m_file, QStringLiteral("absent")); },
         ENODATA},
        {"remove missing attribute", [&] { removeExtendedAttribute(m_file, QStringLiteral("absent")); },
         ENODATA},
        {"missing file", [&] { extendedAttribute(missing, QStringLiteral("x")); }, ENOENT},
        {"set on missing file",
         [&] { setExtendedAttribute(missing, QStringLiteral("v"), QStringLiteral("x")); }, ENOENT},
        {"list missing file", [&] { listExtendedAttributes(missing); }, ENOENT},
        // A file system without user attributes.
        {"no user attributes",
         [&] {
             // The /proc file system has no user attributes, so writing one there is expected to
             // fail with EOPNOTSUPP.
             setExtendedAttribute(QStringLiteral("/proc/version"), QStringLiteral("v"), QStringLiteral("x"));
         },
         EOPNOTSUPP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            // ADD_FAILURE records the failure but lets the loop go on to the remaining cases,
            // where FAIL would return from the test.
            ADD_FAILURE() << "did not throw";
        } catch (const ExtendedAttributeError& error) {
            EXPECT_EQ(error.code(), c.code);
            // The description must be the system's strerror text for the same code, decoded from
            // the local 8-bit encoding.
            EXPECT_EQ(error.description(), QString::fromLocal8Bit(std::strerror(c.code)));
            EXPECT_EQ(ExtendedAttributeError::domain(), QStringLiteral("NSPOSIXErrorDomain"));
        }
    }
}

TEST(FileWrapperAttributes, MapOperations) {
    // 0644 is an octal permission value under an unrelated key; it must survive every change made
    // to the extended attributes.
    QVariantMap fileAttributes{{QStringLiteral("NSFilePosixPermissions"), 0644}};
    EXPECT_TRUE(extendedAttributes(fileAttributes).isEmpty());

    // A value of the wrong type under the extended-attributes key counts as no attributes at all.
    fileAttributes.insert(fileExtendedAttributesKey, QStringLiteral("not a map"));
    EXPECT_TRUE(extendedAttributes(fileAttributes).isEmpty());

    // Setting an empty map still creates the key and leaves other entries untouched.
    setExtendedAttributes(fileAttributes, {});
    EXPECT_TRUE(fileAttributes.contains(fileExtendedAttributesKey));
    EXPECT_EQ(fileAttributes.value(QStringLiteral("NSFilePosixPermissions")).toInt(), 0644);

    setExtendedAttribute(fileAttributes, QVariant(QByteArray("id")), QStringLiteral("bytes"));
    setExtendedAttribute(fileAttributes, QVariant(QStringLiteral("text")), QStringLiteral("text"));
    EXPECT_EQ(readExtendedAttribute<QByteArray>(fileAttributes, QStringLiteral("bytes")), QByteArray("id"));
    // A typed read does no conversion: a value stored as QString reads as nullopt when asked for
    // as QByteArray.
    EXPECT_EQ(readExtendedAttribute<QByteArray>(fileAttributes, QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(readExtendedAttribute<QString>(fileAttributes, QStringLiteral("text")), QStringLiteral("text"));
    EXPECT_EQ(readExtendedAttribute(fileAttributes, QStringLiteral("text")),
              QVariant(QStringLiteral("text")));
    EXPECT_EQ(readExtendedAttribute(fileAttributes, QStringLiteral("none")), std::nullopt);

    // Setting nullopt removes that one entry and keeps the others.
    setExtendedAttribute(fileAttributes, std::nullopt, QStringLiteral("bytes"));
    EXPECT_EQ(readExtendedAttribute(fileAttributes, QStringLiteral("bytes")), std::nullopt);
    EXPECT_EQ(readExtendedAttribute<QString>(fileAttributes, QStringLiteral("text")), QStringLiteral("text"));
}

TEST_F(ExtendedAttributes, FileWrapperCarriesAttributesToAndFromDisk) {
    setExtendedAttribute(m_file, QStringLiteral("ABC"), QStringLiteral("photo.vantmere.shotlist-id"));
    // Reading the wrapper attributes picks up the on-disk value written just above into the map.
    QVariantMap attributes = readFileWrapperAttributes(m_file);
    EXPECT_EQ(readExtendedAttribute<QByteArray>(attributes, QStringLiteral("photo.vantmere.shotlist-id")),
              QByteArray("ABC"));

    const QString copy = m_folder.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QFile::copy(m_file, copy));
    setExtendedAttribute(attributes, QVariant(QStringLiteral("t")), QStringLiteral("text"));
    // The int is checked below: the test expects it not to be written to disk, so reading "number"
    // from the copy throws.
    setExtendedAttribute(attributes, QVariant(3), QStringLiteral("number"));
    // The copy starts with no extended attributes, so every one found on it afterwards came from
    // this write.
    writeFileWrapperAttributes(attributes, copy);
    EXPECT_EQ(extendedAttribute(copy, QStringLiteral("photo.vantmere.shotlist-id")), QByteArray("ABC"));
    EXPECT_EQ(extendedAttribute(copy, QStringLiteral("text")), QByteArray("t"));
    EXPECT_THROW(extendedAttribute(copy, QStringLiteral("number")), ExtendedAttributeError);
}

TEST(FileExistence, FilesFoldersLinksAndMissingPaths) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a file"));
    // The file is created empty; only its existence matters.
    QFile(file).open(QIODevice::WriteOnly);
    const QString link = folder.filePath(QStringLiteral("link"));
    // One link points at the folder and one at a name never created, so it dangles.
    QFile::link(folder.path(), link);
    const QString dangling = folder.filePath(QStringLiteral("dangling"));
    QFile::link(folder.filePath(QStringLiteral("gone")), dangling);

    struct Case {
        QString path;
        bool exists;
        bool isDirectory;
    };
    const std::vector<Case> cases = {
        {file, true, false},
        {folder.path(), true, true},
        {link, true, true},
        {dangling, false, false},
        {folder.filePath(QStringLiteral("missing")), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // isDirectory starts as the opposite of the expected answer, so the check after the call
        // proves fileExists wrote it; for the missing cases it starts true and must come back
        // false.
        bool isDirectory = !c.isDirectory;
        EXPECT_EQ(fileExists(QUrl::fromLocalFile(c.path), isDirectory), c.exists);
        EXPECT_EQ(isDirectory, c.isDirectory);
        // fileIsDirectory is expected true only for paths that exist and are directories, so the
        // link to the folder counts and the dangling link does not.
        EXPECT_EQ(fileIsDirectory(QUrl::fromLocalFile(c.path)), c.exists && c.isDirectory);
    }
    // The URL's path is percent-decoded.
    bool isDirectory = true;
    // Fully encoding turns the space in "a file" into %20; the test expects fileExists to decode
    // it back before it checks the path.
    EXPECT_TRUE(fileExists(QUrl(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)), isDirectory));
    EXPECT_FALSE(isDirectory);
}

} // namespace
