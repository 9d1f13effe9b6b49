#pragma once

#include "platform/sql/Configuration.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseFunction.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/Row.h"
#include "platform/sql/RowChange.h"
#include "platform/sql/SqlNames.h"
#include "platform/sql/Statement.h"
#include "platform/sql/StatementArguments.h"
#include "platform/sql/TransactionObserver.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

struct sqlite3;

namespace SQLite {
class Database;
}

namespace Platform::Sql {

// One SQLite connection. It is reached only through its DatabaseQueue, so every
// method runs on that queue's thread. Triggers stored in the file never run on it.
class Database {
public:
    // Opens `path` (":memory:" for a private in-memory database), switches foreign
    // keys as configured, registers the collation and runs the configuration's
    // preparation. Throws DatabaseError, or whatever the preparation throws.
    Database(const QString& path, Configuration configuration);
    ~Database();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const;
    const Configuration& configuration() const { return m_configuration; }
    const QString& path() const { return m_path; }

    // Runs one or more statements separated by semicolons; positional arguments
    // are taken by the statements in order.
    void execute(const QString& sql, const StatementArguments& arguments = {});
    std::unique_ptr<Statement> makeStatement(const QString& sql);
    // A statement kept for reuse by its SQL text (for statements run often, such
    // as the record helpers'), for as long as the connection lives.
    Statement& cachedStatement(const QString& sql);
    // A read-only SELECT (or WITH … SELECT) of at most `reusedSqlLimit` characters keeps
    // its prepared statement among the last `reusedStatementCount` ones, by its SQL
    // text; a fetch that runs while the same text is being fetched (from a function or
    // an observer) prepares one of its own.
    std::vector<Row> fetchAll(const QString& sql, const StatementArguments& arguments = {});
    std::optional<Row> fetchOne(const QString& sql, const StatementArguments& arguments = {});
    static constexpr std::size_t reusedStatementCount = 32;
    static constexpr qsizetype reusedSqlLimit = 2000;

    // The first column of the first row, converted to T; nullopt without a row or
    // for NULL.
    template <typename T>
    std::optional<T> fetchValue(const QString& sql, const StatementArguments& arguments = {}) {
        const auto row = fetchOne(sql, arguments);
        if (!row || row->count() == 0) {
            return std::nullopt;
        }
        return row->get<std::optional<T>>(0);
    }

    // The first column of every row, converted to T (std::optional<U> for a column
    // that may hold NULL); throws RowDecodingError for a value that does not convert.
    template <typename T>
    std::vector<T> fetchValues(const QString& sql, const StatementArguments& arguments = {}) {
        std::vector<T> values;
        for (const Row& row : fetchAll(sql, arguments)) {
            values.push_back(row.get<T>(0));
        }
        return values;
    }

    std::int64_t lastInsertedRowID() const;
    int changesCount() const;
    bool isInsideTransaction() const;
    bool tableExists(const QString& table);
    QStringList columnNames(const QString& table);

    void add(const std::shared_ptr<const DatabaseFunction>& function);

    // Transactions. `inTransaction` commits when `body` returns and rolls back when
    // it throws; a statement that rolled the transaction back (ON CONFLICT ROLLBACK)
    // makes it throw that statement's error, never report success.
    void inTransaction(const std::function<void()>& body);
    void beginTransaction();
    void commit();
    void rollback();

    // Transaction observation on this connection; the id removes the observer.
    int addTransactionObserver(std::shared_ptr<TransactionObserver> observer);
    int addCommitObserver(std::function<void(Database&, const TableSet&)> observer);
    void removeTransactionObserver(int id);

    // While followed, the rows each transaction changes in `rows.table` (of the main
    // database) are recorded with the values of the columns named, and the commit
    // observers read them through committedRowChanges(). Throws DatabaseError for a
    // table or column that does not exist. The id ends the following.
    int followRowChanges(const FollowedRows& rows);
    void unfollowRowChanges(int id);
    // The changes of the commit being reported; valid only inside databaseDidCommit.
    const RowChanges& committedRowChanges() const { return *m_committedRows; }
    // The same, to keep past the report: each observer holds one copy, not its own.
    const std::shared_ptr<const RowChanges>& sharedCommittedRowChanges() const { return m_committedRows; }

    // Row changes past this many in one transaction are not recorded one by one.
    static constexpr std::size_t rowChangeLimit = 20'000;

    // Runs `body` and returns the tables (and the tables under the views) that the
    // statements prepared meanwhile read.
    TableSet recordingReadTables(const std::function<void()>& body);

    // Copies the whole main database into `destination` (online backup). Under a token
    // that can stop, the pages are copied in parts, each told to `copied` as the fraction
    // of the pages copied so far, and once a stop is requested the copy ends between two
    // with SQLITE_INTERRUPT, `destination` as it was.
    void backup(Database& destination);
    void backup(sqlite3* destination, const std::stop_token& stop = {},
                const std::function<void(double)>& copied = {});

private:
    friend class Statement;
    friend std::vector<Row> Platform::Sql::fetchAll(ReadOnlyDatabase db, const QString& sql,
                                                    const StatementArguments& arguments);
    friend std::optional<Row> Platform::Sql::fetchOne(ReadOnlyDatabase db, const QString& sql,
                                                      const StatementArguments& arguments);

    static int authorize(void* context, int action, const char* first, const char* second,
                         const char* database, const char* source);
    static int onCommit(void* context);
    static void onRollback(void* context);
    static void onUpdate(void* context, int operation, const char* database, const char* table,
                         long long rowID);
    static void onPreUpdate(void* context, sqlite3* db, int operation, const char* database,
                            const char* table, long long oldRowID, long long newRowID);
    void updateFollowedTables();

    DatabaseError lastError(const QString& sql) const;
    QString exhaustedCounter() const;
    // Called by statements as they prepare, before they step and when they end.
    std::unique_ptr<Statement> prepare(const char*& cursor, const char* end, const QString& sql);
    void willStep(const Statement& statement);
    // The statement was prepared again as it stepped (the schema changed): the tables
    // the authorizer has just seen are now its own.
    void didReprepare(Statement& statement);
    // A statement for fetchAll/fetchOne, and its return after the fetch. With `onlyReads`,
    // one prepared as ReadOnlyDatabase says, or refused.
    std::unique_ptr<Statement> takeReadStatement(const QString& sql, bool onlyReads);
    void returnReadStatement(std::unique_ptr<Statement> statement);
    // Prepares `sql` refusing what is not a read (see ReadOnlyDatabase).
    std::unique_ptr<Statement> makeReadOnlyStatement(const QString& sql);
    // Runs `use` with a read statement of `sql`, returned to the cache however `use` ends.
    template <typename Use>
    auto withReadStatement(const QString& sql, bool onlyReads, Use&& use);
    std::vector<Row> fetchAllRows(const QString& sql, const StatementArguments& arguments, bool onlyReads);
    std::optional<Row> fetchOneRow(const QString& sql, const StatementArguments& arguments, bool onlyReads);
    void didFail(const DatabaseError& error);
    void statementDidEnd();

    QString m_path;
    Configuration m_configuration;
    std::unique_ptr<SQLite::Database> m_connection;

    TableSet* m_readRecording = nullptr;
    // Set while a ReadOnlyDatabase prepares: the authorizer lets only reads through.
    bool m_preparingOnlyReads = false;
    TableSet m_preparingReads;
    TableSet m_preparingWrites;
    bool m_preparingDrop = false;
    TableSet m_changedTables;
    // The table the update hook last took into m_changedTables, as SQLite names it.
    QByteArray m_lastChangedTable;
    bool m_commitPending = false;
    bool m_rollbackPending = false;

    // Set while a transaction opened by inTransaction/beginTransaction is expected;
    // records the error of a statement that rolled it back.
    bool m_expectsTransaction = false;
    std::optional<DatabaseError> m_abortError;

    int m_nextObserverID = 1;
    std::map<int, std::shared_ptr<TransactionObserver>> m_observers;

    // A followed table: its name as SQLite passes it (lower-case UTF-8), the followed
    // columns' indexes and names.
    struct FollowedTable {
        QByteArray name;
        QString table;
        std::vector<int> columnIndexes;
        std::shared_ptr<const QStringList> columns;
    };
    std::map<int, FollowedRows> m_followers;
    int m_nextFollowerID = 1;
    std::vector<FollowedTable> m_followedTables;
    RowChanges m_rowChanges;
    static const std::shared_ptr<const RowChanges>& noRowChanges();
    std::shared_ptr<const RowChanges> m_committedRows = noRowChanges();
    // Declared last: their statements are finalized before the connection closes.
    std::map<QString, std::unique_ptr<Statement>> m_statementCache;
    // Reusable read statements not in use, the most recently used first.
    std::vector<std::unique_ptr<Statement>> m_readStatements;
};

} // namespace Platform::Sql
