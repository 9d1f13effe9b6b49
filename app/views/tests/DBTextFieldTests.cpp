/*
 * Drives a DBTextField bound to shot columns in a fresh document by sending key events, and checks
 * what Return, Escape and losing focus store, what the undo manager records, what is logged and
 * which alerts appear. The fixture's dialog override records each alert's description and failure
 * reason instead of showing it, so tests compare lists. Every bind refetches the shot, so a bind
 * after a database write stands for a redelivery of that row. A parameterised suite covers undo
 * and redo steps whose text another shot has taken meanwhile. The last test uses DBTextCommit on
 * its own, on a matchingPattern record.
 */
#include "app/data/editing/TextColumns.h"
#include "app/views/editing/DBTextField.h"
#include "app/views/editing/UndoManager.h"
#include "app/views/tests/ViewTesting.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using Keelstone::Shot;
using Platform::Sql::Database;
using ViewTesting::shotColumn;

// One document, one undo history and a window holding a field; alerts are collected
// instead of shown.
class DBTextFieldTest : public ::testing::Test {
protected:
    // Each alert adds one entry to both lists, so the two lists stay the same length.
    DBTextFieldTest()
        : m_alerts({.showAlert = [this](QWidget*, const TessUI::Dialogs::Alert& alert) {
            m_alertTexts << alert.description;
            m_alertReasons << alert.failureReason;
        }}) {
        // Hero starts with no nickname and Wide with the nickname "W", so either of Wide's values
        // can later collide with an edit of Hero.
        m_worker.dbQueue().write([&](Database& db) {
            m_hero = ViewTesting::insertShot(db, QStringLiteral("Hero"), std::nullopt, 1);
            m_wide = ViewTesting::insertShot(db, QStringLiteral("Wide"), QStringLiteral("W"), 0);
        });
        // The field is a child of the window, and the window is shown and made active so that
        // setFocus and hasFocus behave as they would in use.
        m_field = new DBTextField(&m_window);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }

    // Dereferences the fetch result, so the shot must still exist when bind is called.
    Shot shot(std::int64_t id) {
        return m_worker.dbQueue().read([&](Database& db) { return *Platform::Sql::fetchOne<Shot>(db, id); });
    }

    // The undo manager may be null, which the test without an undo manager relies on.
    ViewContext context(UndoManager* undo) {
        return ViewContext{m_worker.queries(), m_worker.edits(), nullptr, nullptr, nullptr, undo};
    }

    void bind(const TextColumn<Shot>& column, std::int64_t id, UndoManager* undo) {
        m_field->bind(context(undo), shot(id), column);
    }

    // Selecting all and sending Backspace clears the field first; each character then goes as a
    // key press with no key code and only its text, so an empty string just leaves the field
    // empty.
    void type(const QString& text) {
        m_field->setFocus();
        m_field->selectAll();
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(m_field, &backspace);
        for (const QChar character : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(m_field, &key);
        }
    }

    // Sends a key press with no text, as Return and Escape arrive.
    void press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(m_field, &event);
    }

    // Members are destroyed in reverse order, so the window deletes the field before the undo
    // manager and the worker go.
    SessionWorker m_worker{false};
    UndoManager m_undo;
    QWidget m_window;
    DBTextField* m_field = nullptr;
    QStringList m_alertTexts;
    QStringList m_alertReasons;
    // Constructed after the window and the field pointer, and active from the constructor body on,
    // so alerts raised during setup are recorded too.
    TessUI::Dialogs::ScopedDialogOverride m_alerts;
    std::int64_t m_hero = 0;
    std::int64_t m_wide = 0;
};

// Typing alone writes nothing; Return commits, drops the focus and registers one undo step, and
// two rounds show that undo and redo can alternate repeatedly.
TEST_F(DBTextFieldTest, ReturnCommitsAndUndoAndRedoAlternateAsOftenAsAsked) {
    bind(TextColumns::shotName(), m_hero, &m_undo);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    type(QStringLiteral("Hero Close"));
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("name")), QStringLiteral("Hero"))
        << "typing stores nothing";
    press(Qt::Key_Return);
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("name")), QStringLiteral("Hero Close"));
    EXPECT_FALSE(m_field->hasFocus());
    // The logged values appear as '<private>' rather than the names themselves.
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Registering Undo from '<private>' to '<private>'")));
    ASSERT_TRUE(m_undo.canUndo());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_undo.undo();
        EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("name")), QStringLiteral("Hero"));
        EXPECT_EQ(m_field->text(), QStringLiteral("Hero"));
        EXPECT_FALSE(m_undo.canUndo());
        ASSERT_TRUE(m_undo.canRedo());
        m_undo.redo();
        EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("name")), QStringLiteral("Hero Close"));
        EXPECT_EQ(m_field->text(), QStringLiteral("Hero Close"));
        // The redone edit can be undone again.
        EXPECT_TRUE(m_undo.canUndo());
        EXPECT_FALSE(m_undo.canRedo());
    }
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Performing undo to '<private>'")));
    EXPECT_TRUE(m_alertTexts.isEmpty());
}

// Each case types the value Wide already holds in that column, so the save is refused.
TEST_F(DBTextFieldTest, ATakenNameOrNicknameShowsTheAlertAndKeepsTheOldValue) {
    const std::pair<TextColumn<Shot> (*)(), QString> cases[] = {
        {&TextColumns::shotName, QStringLiteral("Wide")},
        {&TextColumns::shotNickname, QStringLiteral("W")},
    };
    for (const auto& [column, taken] : cases) {
        SCOPED_TRACE(taken.toStdString());
        // Only the descriptions are cleared per case, so each case expects exactly one alert of
        // its own.
        m_alertTexts.clear();
        bind(column(), m_hero, &m_undo);
        const QString before = m_field->text();
        Platform::LogCapture log(QStringLiteral("Tessery"));
        type(taken);
        press(Qt::Key_Return);
        EXPECT_EQ(m_alertTexts,
                  QStringList{QStringLiteral("The name \"%1\" is already taken. Please choose a "
                                             "different name.")
                                  .arg(taken)});
        EXPECT_EQ(m_field->text(), before);
        EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("name")), QStringLiteral("Hero"));
        // shotColumn renders SQL NULL as the text "NULL", as for Hero's nickname, which was
        // inserted without one.
        EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("nickname")), QStringLiteral("NULL"));
        EXPECT_TRUE(log.messages().contains(QStringLiteral("Could not save model: <private>")));
        EXPECT_FALSE(m_undo.canUndo()) << "a failed save registers no undo";
        // The field keeps the focus after a refused save, unlike after a successful Return.
        EXPECT_TRUE(m_field->hasFocus()) << "the focus stays for another try";
    }
}

TEST_F(DBTextFieldTest, EmptiedOptionalColumnsStoreNullAndAnEmptiedNameStaysEmpty) {
    // Gives Hero a nickname and a set list first, so emptying them changes what is stored.
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET nickname = 'H', setList = 'Day 1' WHERE id = ?"),
                   {m_hero});
    });
    // Emptied optional columns become NULL, while the name is stored as empty text rather than
    // NULL.
    const std::tuple<const char*, TextColumn<Shot> (*)(), QString> cases[] = {
        {"nickname", &TextColumns::shotNickname, QStringLiteral("NULL")},
        {"setList", &TextColumns::shotSetList, QStringLiteral("NULL")},
        {"name", &TextColumns::shotName, QString()},
    };
    for (const auto& [columnName, column, stored] : cases) {
        SCOPED_TRACE(columnName);
        bind(column(), m_hero, &m_undo);
        // With empty text, type only clears the field.
        type({});
        press(Qt::Key_Return);
        EXPECT_EQ(shotColumn(m_worker, m_hero, QString::fromLatin1(columnName)), stored);
    }
    EXPECT_TRUE(m_alertTexts.isEmpty());
}

// Escape restores the stored text, here an empty field for a NULL set list, drops the focus and
// registers nothing.
TEST_F(DBTextFieldTest, EscapePutsTheStoredTextBackAndWritesNothing) {
    bind(TextColumns::shotSetList(), m_hero, &m_undo);
    type(QStringLiteral("/Outdoor/"));
    press(Qt::Key_Escape);
    EXPECT_EQ(m_field->text(), QString());
    EXPECT_FALSE(m_field->hasFocus());
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("setList")), QStringLiteral("NULL"));
    EXPECT_FALSE(m_undo.canUndo());
    // Leaving the field commits nothing either.
    type(QStringLiteral("Studio"));
    // Losing the focus after typing writes nothing either; the set list stays NULL.
    m_field->clearFocus();
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("setList")), QStringLiteral("NULL"));
}

// Return with no typing still writes and registers an undo step whose old and new values are the
// same, so undoing it leaves "Hero".
TEST_F(DBTextFieldTest, ReturnWithTheTextUnchangedStillWritesAndRegistersAStepToItself) {
    bind(TextColumns::shotName(), m_hero, &m_undo);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    m_field->setFocus();
    press(Qt::Key_Return);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Registering Undo from '<private>' to '<private>'")));
    EXPECT_TRUE(m_undo.canUndo());
    m_undo.undo();
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("name")), QStringLiteral("Hero"));
}

// Undo and redo put back only the edited column, keeping a status and nickname written by someone
// else after the commit.
TEST_F(DBTextFieldTest, UndoKeepsWhatOthersChangedInTheRowMeanwhile) {
    bind(TextColumns::shotSetList(), m_hero, &m_undo);
    type(QStringLiteral("Outdoor"));
    press(Qt::Key_Return);
    // Indexing recomputes the status and the sidebar gives a nickname after the edit.
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET status = 4, nickname = 'Late' WHERE id = ?"),
                   {m_hero});
    });
    m_undo.undo();
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("setList")), QStringLiteral("NULL"));
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("status")), QStringLiteral("4"));
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("nickname")), QStringLiteral("Late"));
    m_undo.redo();
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("setList")), QStringLiteral("Outdoor"));
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("status")), QStringLiteral("4"));
}

// The shot is deleted after binding, so the commit finds no row: it logs instead of alerting, and
// the field keeps the typed text.
TEST_F(DBTextFieldTest, ADeletedShotIsOnlyLoggedAndItsUndoFailsQuietly) {
    bind(TextColumns::shotName(), m_hero, &m_undo);
    m_worker.dbQueue().write([&](Database& db) { Platform::Sql::deleteOne<Shot>(db, m_hero); });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    type(QStringLiteral("Renamed"));
    press(Qt::Key_Return);
    EXPECT_TRUE(m_alertTexts.isEmpty());
    EXPECT_EQ(m_field->text(), QStringLiteral("Renamed"));
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("Attempting to update a model that no longer exists.")));
    // An undo step is still registered; undoing it only logs the failure.
    ASSERT_TRUE(m_undo.canUndo());
    m_undo.undo();
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Failed to undo change: <private>")));
    EXPECT_TRUE(m_alertTexts.isEmpty());
    // Only Wide remains, so the failed undo did not recreate Hero.
    EXPECT_EQ(m_worker.dbQueue().read([](Database& db) { return Platform::Sql::fetchAll<Shot>(db).size(); }),
              1u);
}

// An undo (false) or a redo (true) whose text another shot has taken as its name meanwhile.
class DBTextFieldStepTest : public DBTextFieldTest, public ::testing::WithParamInterface<bool> {};

// For a redo, the commit is undone first, so the step under test is the redo back to "Renamed".
TEST_P(DBTextFieldStepTest, AStepThatCannotStoreItsTextIsTold) {
    const bool redo = GetParam();
    bind(TextColumns::shotName(), m_hero, &m_undo);
    type(QStringLiteral("Renamed"));
    press(Qt::Key_Return);
    if (redo) {
        m_undo.undo();
    }
    // Wide takes the text the step would write: "Hero" for an undo, "Renamed" for a redo.
    const QString taken = redo ? QStringLiteral("Renamed") : QStringLiteral("Hero");
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET name = ? WHERE id = ?"), {taken, m_wide});
    });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // The alert's description names the step, its failure reason is the taken-name text, and Hero
    // keeps the name from before the step.
    redo ? m_undo.redo() : m_undo.undo();
    EXPECT_EQ(m_alertTexts, QStringList{redo ? QStringLiteral("The change could not be redone.")
                                             : QStringLiteral("The change could not be undone.")});
    EXPECT_EQ(
        m_alertReasons,
        QStringList{
            QStringLiteral("The name \"%1\" is already taken. Please choose a different name.").arg(taken)});
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("name")),
              redo ? QStringLiteral("Hero") : QStringLiteral("Renamed"));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Failed to undo change: <private>")));
}

// Names the two instances "Undo" and "Redo" after the parameter.
INSTANTIATE_TEST_SUITE_P(UndoAndRedo, DBTextFieldStepTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& step) {
                             return step.param ? std::string("Redo") : std::string("Undo");
                         });

// With no undo manager, each commit is still stored and logs the ignored undo once, so two commits
// give two messages.
TEST_F(DBTextFieldTest, WithoutUndoManagerCommitsWorkAndEachLogsTheMissingUndo) {
    bind(TextColumns::shotName(), m_hero, nullptr);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    for (const QString& name : {QStringLiteral("One"), QStringLiteral("Two")}) {
        type(name);
        press(Qt::Key_Return);
        EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("name")), name);
    }
    EXPECT_EQ(log.messages().count(QStringLiteral(
                  "Undo requested but undoManager is nil. Ignoring from '<private>' to '<private>'")),
              2);
}

TEST_F(DBTextFieldTest, AWindowWithoutDatabaseShowsTheGenericAlert) {
    // Edits outlive the worker that made them, and its database.
    auto gone = std::make_unique<SessionWorker>(false);
    // Queries come from the live worker and edits from a second worker that is then destroyed.
    const ViewContext withoutDatabase{m_worker.queries(), gone->edits(), nullptr, nullptr, nullptr, &m_undo};
    gone.reset();
    // The generic alert appears and the field shows the stored name again.
    m_field->bind<Shot>(withoutDatabase, shot(m_hero), TextColumns::shotName());
    type(QStringLiteral("Anything"));
    press(Qt::Key_Return);
    EXPECT_EQ(m_alertTexts, QStringList{QStringLiteral("The record could not be saved, please try again.")});
    EXPECT_EQ(m_field->text(), QStringLiteral("Hero"));
}

// Rebinding the same shot while it is being edited keeps the typed text and the editing state.
TEST_F(DBTextFieldTest, TypedTextSurvivesARefetchOfTheSameShot) {
    bind(TextColumns::shotName(), m_hero, &m_undo);
    type(QStringLiteral("Hero Wi"));
    // Redelivered unchanged (another column changed, or a plain refetch).
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET status = 2 WHERE id = ?"), {m_hero});
    });
    bind(TextColumns::shotName(), m_hero, &m_undo);
    EXPECT_EQ(m_field->text(), QStringLiteral("Hero Wi"));
    EXPECT_TRUE(m_field->isEditing());
    // Renamed elsewhere meanwhile: the typing stays, Escape goes to the newer name.
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET name = 'Hero (sidebar)' WHERE id = ?"), {m_hero});
    });
    // After a rename elsewhere, the typed text stays but the original value becomes the newer
    // stored name, which is also what the later undo restores.
    bind(TextColumns::shotName(), m_hero, &m_undo);
    EXPECT_EQ(m_field->text(), QStringLiteral("Hero Wi"));
    EXPECT_EQ(m_field->originalValue(), QStringLiteral("Hero (sidebar)"));
    type(QStringLiteral("Hero Wide"));
    press(Qt::Key_Return);
    m_undo.undo();
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("name")), QStringLiteral("Hero (sidebar)"));
    // A field that is not being edited follows the stored text.
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET name = 'Hero B' WHERE id = ?"), {m_hero});
    });
    // After the commit, the field is no longer editing, so a rebind shows the stored "Hero B".
    bind(TextColumns::shotName(), m_hero, &m_undo);
    EXPECT_EQ(m_field->text(), QStringLiteral("Hero B"));
    // Another record is never mixed with the typing of the first.
    type(QStringLiteral("typed for Hero"));
    // Binding a different shot shows that shot's stored text, discarding what was typed for Hero.
    bind(TextColumns::shotName(), m_wide, &m_undo);
    EXPECT_EQ(m_field->text(), QStringLiteral("Wide"));
}

// The typed "/Set A/Day 1/" is stored as "Set A/Day 1" without its outer slashes, and the field
// then shows the stored form rather than what was typed.
TEST_F(DBTextFieldTest, ASetListIsShownAsStoredAfterItsCommit) {
    bind(TextColumns::shotSetList(), m_hero, &m_undo);
    type(QStringLiteral("/Set A/Day 1/"));
    press(Qt::Key_Return);
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("setList")), QStringLiteral("Set A/Day 1"));
    EXPECT_EQ(m_field->text(), QStringLiteral("Set A/Day 1"));
    m_undo.undo();
    EXPECT_EQ(shotColumn(m_worker, m_hero, QStringLiteral("setList")), QStringLiteral("NULL"));
    EXPECT_EQ(m_field->text(), QString());
}

// A table's cell editor commits through DBTextCommit alone, for any record type.
TEST_F(DBTextFieldTest, TheCommitWorksWithoutTheFieldForAnyRecord) {
    // Replaces every pattern row with two rows, so the rename can be seen to leave TIFF alone.
    const auto pattern = m_worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("DELETE FROM matchingPattern"));
        db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) VALUES "
                                  "('JPEG', '{Filename}', 1, 0), ('TIFF', '{Filename}', 1, 0)"));
        return *Platform::Sql::fetchOne<Keelstone::MatchingPattern>(
            db, QStringLiteral("SELECT * FROM matchingPattern WHERE name = 'JPEG'"));
    });
    const auto commit = DBTextCommit::make(context(&m_undo), pattern, TextColumns::patternName());
    // The commit receives the old text "JPEG" and the new text "Web", and reports both the outcome
    // and the text it stored.
    const auto renamed = commit->commit(QStringLiteral("JPEG"), QStringLiteral("Web"), &m_window);
    EXPECT_EQ(renamed.outcome, DBTextCommit::Outcome::saved);
    EXPECT_EQ(renamed.storedText, QStringLiteral("Web"));
    const auto names = [&] {
        return m_worker.dbQueue().read([](Database& db) {
            QStringList result;
            for (const auto& row :
                 db.fetchAll(QStringLiteral("SELECT name FROM matchingPattern ORDER BY id"))) {
                // A NULL name is read as an empty string.
                result << row.value(0).as<QString>().value_or(QString());
            }
            return result;
        });
    };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Web"), QStringLiteral("TIFF")}));
    QString shown;
    // A callback set after the commit still receives the text the undo restores.
    commit->setOnUndoApplied([&](const QString& text) { shown = text; });
    m_undo.undo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("JPEG"), QStringLiteral("TIFF")}));
    EXPECT_EQ(shown, QStringLiteral("JPEG"));
}

} // namespace
