/*
 * Wraps one SQLite connection. It opens the file with the Configuration's flags, switches off
 * stored triggers, installs the authorizer, commit, rollback and update hooks, and adds a
 * pre-update hook whenever rows are followed; it also runs, prepares and caches statements. As
 * each statement is prepared, the authorizer records the tables it reads and writes; willStep
 * merges these into the changed set, and into any read recording, before the statement runs. The
 * commit and rollback hooks only set flags, and statementDidEnd later hands the changed tables and
 * followed row changes to observers, outside SQLite's callbacks. beginTransaction, commit and
 * rollback keep m_expectsTransaction, so a transaction SQLite ended on its own is reported instead
 * of continued.
 */
#include "platform/sql/Database.h"

#include "platform/core/LocalizedCompare.h"
#include "platform/sql/LongValueMemory.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace Platform::Sql {

namespace {

// Registered with SQLITE_UTF16, so SQLite hands both sides as native UTF-16 with lengths in bytes;
// halving gives code units, e.g. 10 bytes become a view of 5 characters. The sign of the result
// gives the order.
int compareLocalizedStandard(void*, int leftBytes, const void* left, int rightBytes, const void* right) {
    const QStringView leftText(static_cast<const char16_t*>(left), leftBytes / 2);
    const QStringView rightText(static_cast<const char16_t*>(right), rightBytes / 2);
    return Platform::localizedStandardCompare(leftText, rightText);
}

// A followed text or blob of more bytes than this is told by whether it changed: a row
// holding a text of 100 MB would otherwise be copied twice, as UTF-16, at each write.
constexpr int longValueBytes = 4096;

// True only for a text or blob above longValueBytes, e.g. 4097 bytes but not 4096; a null pointer,
// for a value the pre-update hook could not give, counts as short.
bool isLongValue(sqlite3_value* value) {
    if (value == nullptr) {
        return false;
    }
    const int type = sqlite3_value_type(value);
    return (type == SQLITE_TEXT || type == SQLITE_BLOB) && sqlite3_value_bytes(value) > longValueBytes;
}

// What a change holds of a long value: longer than any short value, so that it never
// equals one; '<' before and '>' after a change, '=' on both sides of a value that stayed.
// Made once for each: a copy shares its bytes.
QByteArray longValueStandIn(char side) {
    static const QByteArray before(longValueBytes + 1, '<');
    static const QByteArray after(longValueBytes + 1, '>');
    static const QByteArray kept(longValueBytes + 1, '=');
    return side == '<' ? before : side == '>' ? after : kept;
}

// Whether two values are of one type and hold the same bytes.
bool sameValue(sqlite3_value* left, sqlite3_value* right) {
    // Only text and blob can compare equal; integers, reals and nulls return false. Its one caller
    // reaches it only when one side is a long text or blob.
    const int type = sqlite3_value_type(left);
    if (type != sqlite3_value_type(right)) {
        return false;
    }
    if (type == SQLITE_TEXT) {
        const unsigned char* leftText = sqlite3_value_text(left);
        const unsigned char* rightText = sqlite3_value_text(right);
        const int bytes = sqlite3_value_bytes(left);
        // Lengths are compared before bytes; two empty values are equal without reading their
        // pointers, which may be null for zero bytes.
        return bytes == sqlite3_value_bytes(right) &&
               (bytes == 0 ||
                (leftText && rightText && std::memcmp(leftText, rightText, std::size_t(bytes)) == 0));
    }
    if (type == SQLITE_BLOB) {
        const void* leftBytes = sqlite3_value_blob(left);
        const void* rightBytes = sqlite3_value_blob(right);
        const int bytes = sqlite3_value_bytes(left);
        return bytes == sqlite3_value_bytes(right) &&
               (bytes == 0 ||
                (leftBytes && rightBytes && std::memcmp(leftBytes, rightBytes, std::size_t(bytes)) == 0));
    }
    return false;
}

// Converts an SQLite value by its storage class. Text is read as UTF-8 with its byte count, so it
// is not cut at an embedded NUL; NULL and any other type give the empty DatabaseValue.
DatabaseValue argumentValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return DatabaseValue(static_cast<std::int64_t>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return DatabaseValue(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return DatabaseValue(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        return DatabaseValue(QByteArray(bytes, sqlite3_value_bytes(value)));
    }
    default:
        return {};
    }
}

// The inverse of argumentValue. A QString goes out as UTF-16 of size*2 bytes, and SQLITE_TRANSIENT
// makes SQLite copy it, so the DatabaseValue may go when this returns; an empty value gives SQL
// NULL.
void setResult(sqlite3_context* context, const DatabaseValue& value) {
    const auto& storage = value.storage();
    if (const auto* integer = std::get_if<std::int64_t>(&storage)) {
        sqlite3_result_int64(context, *integer);
    } else if (const auto* real = std::get_if<double>(&storage)) {
        sqlite3_result_double(context, *real);
    } else if (const auto* text = std::get_if<QString>(&storage)) {
        sqlite3_result_text16(context, text->utf16(), static_cast<int>(text->size() * 2), SQLITE_TRANSIENT);
    } else if (const auto* bytes = std::get_if<QByteArray>(&storage)) {
        sqlite3_result_blob64(context, bytes->constData(), static_cast<sqlite3_uint64>(bytes->size()),
                              SQLITE_TRANSIENT);
    } else {
        sqlite3_result_null(context);
    }
}

using FunctionHandle = std::shared_ptr<const DatabaseFunction>;

// Entry point for every function registered through add. The user data is the heap FunctionHandle
// made there; arguments are converted in order, and a std::exception from the function becomes an
// SQL error carrying its description, so it fails the statement instead of crossing SQLite's C
// frames.
void callFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    const auto& function = *static_cast<FunctionHandle*>(sqlite3_user_data(context));
    std::vector<DatabaseValue> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        arguments.push_back(argumentValue(values[index]));
    }
    try {
        setResult(context, (*function)(arguments));
    } catch (const std::exception& error) {
        const QByteArray message = Platform::describe(error).toUtf8();
        sqlite3_result_error(context, message.constData(), static_cast<int>(message.size()));
    }
}

// SQLite calls this when the function is replaced or the connection closes; deleting the handle
// drops the reference add took.
void destroyFunction(void* handle) {
    delete static_cast<FunctionHandle*>(handle);
}

// Lets addCommitObserver take a plain callback: it overrides only databaseDidCommit.
class CommitCallback : public TransactionObserver {
public:
    explicit CommitCallback(std::function<void(Database&, const TableSet&)> callback)
        : m_callback(std::move(callback)) {}
    void databaseDidCommit(Database& db, const TableSet& changedTables) override {
        m_callback(db, changedTables);
    }

private:
    std::function<void(Database&, const TableSet&)> m_callback;
};

// Table names are kept lower-cased, so "Notes" and "notes" make one entry in every set.
QString lowerName(const char* name) {
    return QString::fromUtf8(name).toLower();
}

} // namespace

// Doubles each double quote and wraps the result, e.g. my"tab becomes "my""tab".
QString quoteIdentifier(const QString& identifier) {
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One shared empty RowChanges, made on first use; m_committedRows returns to it after every
// commit.
const std::shared_ptr<const RowChanges>& Database::noRowChanges() {
    static const auto none = std::make_shared<const RowChanges>();
    return none;
}

// Opens the file, then sets the connection up in a fixed order: hooks and collation come before
// any statement, so the very first ones are already authorized and recorded; then the schema
// check, foreign keys and finally the caller's prepareDatabase, which sees the connection fully
// set. Any failure throws DatabaseError.
Database::Database(const QString& path, Configuration configuration)
    : m_path(path)
    , m_configuration(std::move(configuration)) {
    // Memory statistics would put every allocation of every connection behind one
    // process-wide lock, and the writer would take turns with the observers' readers.
    // Set before the library starts; nothing here reads the statistics.
    static const int withoutMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(withoutMemoryStatistics);
    // The comma expression runs useLongValueMemory once per process, at the first construction,
    // under the guarantees of static initialization.
    static const bool longValueMemory = (useLongValueMemory(), true);
    Q_UNUSED(longValueMemory);
    // Read-only opens without create. NOMUTEX drops SQLite's per-connection mutex, so one thread
    // at a time must use the connection.
    const int flags =
        (m_configuration.readonly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        (m_configuration.attachesUris ? SQLITE_OPEN_URI : 0) | SQLITE_OPEN_NOMUTEX;
    try {
        // An empty name is SQLite's default file system.
        m_connection = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(), flags,
                                                          m_configuration.busyTimeoutMs,
                                                          m_configuration.vfs.toStdString());
    } catch (const SQLite::Exception& error) {
        // Callers see only DatabaseError, carrying the extended code and the path.
        throw DatabaseError(error.getExtendedErrorCode(), QString::fromUtf8(error.what()), {}, path);
    }
    sqlite3* db = handle();
    // Errors then carry extended codes such as SQLITE_CONSTRAINT_UNIQUE instead of bare
    // SQLITE_CONSTRAINT; lastError reads them.
    sqlite3_extended_result_codes(db, 1);
    // A trigger stored in a file runs inside this process on every write it names:
    // nothing this program opens may carry code of its own, whatever its schema says.
    // Triggers a connection makes for itself (TEMP) still run.
    int triggers = 1;
    // SQLite writes the resulting setting back into triggers; starting at 1 means a call that
    // leaves it untouched still fails the check.
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &triggers) != SQLITE_OK || triggers != 0) {
        throw DatabaseError(SQLITE_ERROR, QStringLiteral("Stored triggers could not be switched off."), {},
                            path);
    }
    // Each hook gets this as its context; the destructor clears them all.
    sqlite3_set_authorizer(db, &Database::authorize, this);
    sqlite3_commit_hook(db, &Database::onCommit, this);
    sqlite3_rollback_hook(db, &Database::onRollback, this);
    sqlite3_update_hook(db, &Database::onUpdate, this);
    // Registered under localizedStandardCollation's name, so SQL can name it in COLLATE.
    const QByteArray collation = localizedStandardCollation.toUtf8();
    if (sqlite3_create_collation_v2(db, collation.constData(), SQLITE_UTF16, nullptr,
                                    &compareLocalizedStandard, nullptr) != SQLITE_OK) {
        throw lastError({});
    }
    if (m_configuration.trace) {
        // Installed only when a trace is configured; for SQLITE_TRACE_STMT the last argument is
        // the statement's text as UTF-8.
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void* text) -> int {
                const auto* self = static_cast<Database*>(context);
                self->m_configuration.trace(QString::fromUtf8(static_cast<const char*>(text)));
                return 0;
            },
            this);
    }
    // Reading the schema tells a file that is not a database at once.
    execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // foreign_keys does nothing inside a transaction; none is open yet here.
    execute(m_configuration.foreignKeysEnabled ? QStringLiteral("PRAGMA foreign_keys = ON")
                                               : QStringLiteral("PRAGMA foreign_keys = OFF"));
    if (m_configuration.prepareDatabase) {
        m_configuration.prepareDatabase(*this);
    }
}

// Only the hooks are cleared here; the connection itself closes as m_connection is destroyed after
// this body. The pre-update hook is cleared even if it was never set.
Database::~Database() {
    if (m_connection) {
        sqlite3* db = handle();
        // No callback may reach a connection that is going away.
        sqlite3_set_authorizer(db, nullptr, nullptr);
        sqlite3_commit_hook(db, nullptr, nullptr);
        sqlite3_rollback_hook(db, nullptr, nullptr);
        sqlite3_update_hook(db, nullptr, nullptr);
        sqlite3_preupdate_hook(db, nullptr, nullptr);
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
    }
}

sqlite3* Database::handle() const {
    return m_connection->getHandle();
}

// Must run right after the failure, before another call changes the handle's code. For SQLITE_FULL
// it checks whether a full AUTOINCREMENT counter is the cause and, if so, returns idsExhausted
// naming that table.
DatabaseError Database::lastError(const QString& sql) const {
    const int code = sqlite3_extended_errcode(handle());
    DatabaseError error(code, QString::fromUtf8(sqlite3_errmsg(handle())), sql, m_path);
    if (code == SQLITE_FULL) {
        if (QString table = exhaustedCounter(); !table.isEmpty()) {
            return DatabaseError::idsExhausted(std::move(table), sql, m_path);
        }
    }
    return error;
}

// SQLite tells a table whose AUTOINCREMENT counter stands at the largest id as full;
// its name, when one does (read straight from the handle: this runs as an error is
// made).
QString Database::exhaustedCounter() const {
    sqlite3_stmt* statement = nullptr;
    // Without any AUTOINCREMENT table there is no sqlite_sequence; preparation fails and no name
    // is returned.
    if (sqlite3_prepare_v2(handle(),
                           "SELECT name FROM main.sqlite_sequence WHERE seq >= 9223372036854775807 LIMIT 1",
                           -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return {};
    }
    QString table;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return table;
}

// Prepares the statement that starts at cursor and moves cursor past it, so execute can walk a
// text of several statements. The authorizer fills m_preparingReads and m_preparingWrites during
// sqlite3_prepare_v3, so they are cleared first and moved into the new Statement afterwards. When
// sql is null, the statement's text is its own slice, trimmed.
std::unique_ptr<Statement> Database::prepare(const char*& cursor, const char* end, const QString& sql) {
    // An earlier preparation, or a failed one, may have left entries behind.
    m_preparingWrites.clear();
    m_preparingReads.clear();
    m_preparingDrop = false;
    sqlite3_stmt* handle = nullptr;
    const char* tail = nullptr;
    const int result =
        sqlite3_prepare_v3(this->handle(), cursor, static_cast<int>(end - cursor), 0, &handle, &tail);
    if (result != SQLITE_OK) {
        sqlite3_finalize(handle);
        m_preparingReads.clear();
        m_preparingWrites.clear();
        m_preparingDrop = false;
        throw lastError(sql);
    }
    const char* start = cursor;
    // tail is null only when preparation failed; end is the fallback.
    cursor = tail != nullptr ? tail : end;
    if (handle == nullptr) {
        // Only whitespace or a comment was left; cursor has already moved, so execute's loop ends.
        return nullptr;
    }
    const QString text =
        sql.isNull() ? QString::fromUtf8(start, static_cast<int>(cursor - start)).trimmed() : sql;
    // What the authorizer records from now on belongs to a statement prepared again.
    m_preparingDrop = false;
    return std::unique_ptr<Statement>(new Statement(*this, handle, text, std::exchange(m_preparingReads, {}),
                                                    std::exchange(m_preparingWrites, {})));
}

// Prepares the first statement of sql; text after it is not read. A text with no statement at all
// throws MISUSE.
std::unique_ptr<Statement> Database::makeStatement(const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    const char* cursor = utf8.constData();
    auto statement = prepare(cursor, utf8.constData() + utf8.size(), sql);
    if (!statement) {
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("no statement in the SQL text"), sql);
    }
    return statement;
}

// Runs each statement of sql in order with one shared argument list: position counts the
// positional arguments used so far, so "?, ?; ?" with three arguments gives two to the first
// statement and one to the second. Rows are stepped through and discarded. Leftover positional
// arguments throw MISUSE only after every statement has run.
void Database::execute(const QString& sql, const StatementArguments& arguments) {
    const QByteArray utf8 = sql.toUtf8();
    const char* cursor = utf8.constData();
    const char* end = cursor + utf8.size();
    std::size_t position = 0;
    while (cursor < end) {
        auto statement = prepare(cursor, end, QString());
        if (!statement) {
            break;
        }
        statement->bind(arguments, position);
        // Before stepping, willStep refuses to run after a silent rollback and records the
        // statement's tables.
        willStep(*statement);
        while (statement->step()) {
        }
    }
    if (position != arguments.positional().size()) {
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("wrong number of statement arguments"), sql);
    }
}

// Keyed by the exact SQL text: the first use prepares with makeStatement, and later uses return
// the same Statement.
Statement& Database::cachedStatement(const QString& sql) {
    auto found = m_statementCache.find(sql);
    if (found == m_statementCache.end()) {
        found = m_statementCache.emplace(sql, makeStatement(sql)).first;
    }
    return *found->second;
}

// m_preparingOnlyReads is set only while the text is prepared, so the authorizer denies all but
// selects, reads, functions and recursive queries; the guard clears the flag even when preparation
// throws. isReadOnly then checks the finished statement too.
std::unique_ptr<Statement> Database::makeReadOnlyStatement(const QString& sql) {
    struct Preparing {
        bool& onlyReads;
        explicit Preparing(bool& flag)
            : onlyReads(flag) {
            onlyReads = true;
        }
        Preparing(const Preparing&) = delete;
        Preparing& operator=(const Preparing&) = delete;
        ~Preparing() { onlyReads = false; }
    };
    std::unique_ptr<Statement> statement;
    {
        const Preparing preparing(m_preparingOnlyReads);
        statement = makeStatement(sql);
    }
    if (!statement->isReadOnly()) {
        throw DatabaseError(SQLITE_READONLY, QStringLiteral("a read may not write"), sql, m_path);
    }
    // Marks it so takeReadStatement can hand it to a later request that needs only reads.
    statement->m_onlyReads = true;
    return statement;
}

// A kept statement of the same text is taken out and given; a request for only reads takes only
// one marked by makeReadOnlyStatement, while an ordinary request takes either. Otherwise a new
// statement is prepared, and whether it may be kept is decided here.
std::unique_ptr<Statement> Database::takeReadStatement(const QString& sql, bool onlyReads) {
    const auto kept = std::find_if(
        m_readStatements.begin(), m_readStatements.end(), [&](const std::unique_ptr<Statement>& statement) {
            return statement->sql() == sql && (!onlyReads || statement->m_onlyReads);
        });
    if (kept != m_readStatements.end()) {
        // Out of the cache while in use: a fetch of the same text meanwhile prepares its own.
        std::unique_ptr<Statement> statement = std::move(*kept);
        m_readStatements.erase(kept);
        return statement;
    }
    std::unique_ptr<Statement> statement = onlyReads ? makeReadOnlyStatement(sql) : makeStatement(sql);
    // Only statements that read: the authorizer's handling of deletions and drops is
    // made as a statement is prepared. Long texts are mostly lists of ids, used once.
    const QStringView text = QStringView(sql).trimmed();
    statement->m_reusable =
        sql.size() <= reusedSqlLimit && statement->isReadOnly() &&
        (text.startsWith(u"SELECT", Qt::CaseInsensitive) || text.startsWith(u"WITH", Qt::CaseInsensitive));
    return statement;
}

// Keeps at most one statement per text, the newest in front; past reusedStatementCount the oldest
// is dropped from the back. A statement that is not reusable, or whose text is already kept, is
// destroyed as this returns.
void Database::returnReadStatement(std::unique_ptr<Statement> statement) {
    if (!statement->m_reusable) {
        return;
    }
    const bool kept = std::any_of(
        m_readStatements.begin(), m_readStatements.end(),
        [&](const std::unique_ptr<Statement>& other) { return other->sql() == statement->sql(); });
    if (kept) {
        return;
    }
    // Left at its start, holding no snapshot and no copies of its arguments.
    sqlite3_reset(statement->m_handle);
    sqlite3_clear_bindings(statement->m_handle);
    m_readStatements.insert(m_readStatements.begin(), std::move(statement));
    if (m_readStatements.size() > reusedStatementCount) {
        m_readStatements.pop_back();
    }
}

// The Return guard gives the statement back even when use throws, so a failed fetch still leaves
// it reset and reusable.
template <typename Use>
auto Database::withReadStatement(const QString& sql, bool onlyReads, Use&& use) {
    std::unique_ptr<Statement> statement = takeReadStatement(sql, onlyReads);
    struct Return {
        Database& db;
        std::unique_ptr<Statement>& statement;
        ~Return() { db.returnReadStatement(std::move(statement)); }
    } giveBack{*this, statement};
    return use(*statement);
}

std::vector<Row> Database::fetchAll(const QString& sql, const StatementArguments& arguments) {
    // Ordinary reads: the statement is not restricted to reading.
    return fetchAllRows(sql, arguments, false);
}

std::optional<Row> Database::fetchOne(const QString& sql, const StatementArguments& arguments) {
    return fetchOneRow(sql, arguments, false);
}

std::vector<Row> Database::fetchAllRows(const QString& sql, const StatementArguments& arguments,
                                        bool onlyReads) {
    return withReadStatement(sql, onlyReads,
                             [&](Statement& statement) { return statement.fetchAll(arguments); });
}

std::optional<Row> Database::fetchOneRow(const QString& sql, const StatementArguments& arguments,
                                         bool onlyReads) {
    return withReadStatement(sql, onlyReads,
                             [&](Statement& statement) { return statement.fetchOne(arguments); });
}

std::int64_t Database::lastInsertedRowID() const {
    return sqlite3_last_insert_rowid(handle());
}

int Database::changesCount() const {
    return sqlite3_changes(handle());
}

bool Database::isInsideTransaction() const {
    return sqlite3_get_autocommit(handle()) == 0;
}

bool Database::tableExists(const QString& table) {
    // The name matches case-insensitively in the main and temp schemas; only tables count, not
    // views.
    return fetchOne(QStringLiteral("SELECT 1 FROM (SELECT name, type FROM sqlite_master UNION ALL "
                                   "SELECT name, type FROM sqlite_temp_master) "
                                   "WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                    {table})
        .has_value();
}

// An unknown table gives an empty list, which followRowChanges takes as "no such table".
QStringList Database::columnNames(const QString& table) {
    QStringList names;
    for (const Row& row : fetchAll(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)))) {
        names << row.get<QString>(u"name");
    }
    return names;
}

// SQLITE_UTF8 makes text arguments arrive as UTF-8, as argumentValue reads them. A function of the
// same name and argument count replaces an earlier one.
void Database::add(const std::shared_ptr<const DatabaseFunction>& function) {
    const QByteArray name = function->name().toUtf8();
    const int flags = SQLITE_UTF8 | (function->isDeterministic() ? SQLITE_DETERMINISTIC : 0);
    // SQLite owns the copy of the handle and frees it through destroyFunction.
    auto* userData = new FunctionHandle(function);
    if (sqlite3_create_function_v2(handle(), name.constData(), function->argumentCount(), flags, userData,
                                   &callFunction, nullptr, nullptr, &destroyFunction) != SQLITE_OK) {
        throw lastError({});
    }
}

// DEFERRED takes no lock until the first read or write. m_expectsTransaction is set only once
// BEGIN has succeeded.
void Database::beginTransaction() {
    if (m_expectsTransaction || isInsideTransaction()) {
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("cannot start a transaction within a transaction"));
    }
    execute(QStringLiteral("BEGIN DEFERRED TRANSACTION"));
    m_expectsTransaction = true;
    m_abortError.reset();
}

// When SQLite has already ended the transaction, e.g. through a conflict clause's ROLLBACK, this
// throws the error didFail saved, or a generic ABORT. A failing COMMIT, e.g. SQLITE_BUSY, is
// rolled back before rethrowing, so the transaction is not left open.
void Database::commit() {
    if (!isInsideTransaction()) {
        // A statement's conflict clause rolled the whole transaction back.
        DatabaseError error = m_abortError.value_or(
            DatabaseError(SQLITE_ABORT, QStringLiteral("the transaction was rolled back")));
        m_expectsTransaction = false;
        m_abortError.reset();
        throw error;
    }
    try {
        execute(QStringLiteral("COMMIT TRANSACTION"));
    } catch (...) {
        rollback();
        throw;
    }
    m_expectsTransaction = false;
    m_abortError.reset();
}

// State is cleared first, so even a failed ROLLBACK leaves the object no longer expecting a
// transaction; with none open, SQLite is not called.
void Database::rollback() {
    m_expectsTransaction = false;
    m_abortError.reset();
    if (isInsideTransaction()) {
        try {
            execute(QStringLiteral("ROLLBACK TRANSACTION"));
        } catch (const DatabaseError&) {
            // Nothing more can be undone.
        }
    }
}

// An exception from body rolls back and propagates; a failure of commit has already rolled back
// inside commit.
void Database::inTransaction(const std::function<void()>& body) {
    beginTransaction();
    try {
        body();
    } catch (...) {
        rollback();
        throw;
    }
    commit();
}

int Database::addTransactionObserver(std::shared_ptr<TransactionObserver> observer) {
    // Ids rise from m_nextObserverID and are not handed out twice by this object.
    const int id = m_nextObserverID++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

int Database::addCommitObserver(std::function<void(Database&, const TableSet&)> observer) {
    return addTransactionObserver(std::make_shared<CommitCallback>(std::move(observer)));
}

// Removal takes effect even during a notification: statementDidEnd walks a copy and skips ids no
// longer present.
void Database::removeTransactionObserver(int id) {
    m_observers.erase(id);
}

// Checks, case-insensitively, that the table and every column exist when called, then rebuilds the
// merged list the pre-update hook reads.
int Database::followRowChanges(const FollowedRows& rows) {
    const QStringList known = columnNames(rows.table);
    if (known.isEmpty()) {
        throw DatabaseError(SQLITE_ERROR, QStringLiteral("no such table: %1").arg(rows.table));
    }
    for (const QString& column : rows.columns) {
        if (!known.contains(column, Qt::CaseInsensitive)) {
            throw DatabaseError(SQLITE_ERROR,
                                QStringLiteral("no such column: %1.%2").arg(rows.table, column));
        }
    }
    const int id = m_nextFollowerID++;
    m_followers.emplace(id, rows);
    updateFollowedTables();
    return id;
}

void Database::unfollowRowChanges(int id) {
    if (m_followers.erase(id) != 0) {
        updateFollowedTables();
    }
}

// Merges all followers into one entry per lower-cased table, with the union of their columns, kept
// in first spelling and compared case-insensitively; then it maps each column to its position in
// table_info, the index the pre-update calls take. E.g. followers of notes(title) and Notes(body,
// TITLE) give one entry "notes" with [title, body].
void Database::updateFollowedTables() {
    std::vector<FollowedTable> tables;
    for (const auto& [id, rows] : m_followers) {
        const QString table = rows.table.toLower();
        auto followed = std::find_if(tables.begin(), tables.end(),
                                     [&](const FollowedTable& known) { return known.table == table; });
        if (followed == tables.end()) {
            followed = tables.insert(tables.end(), FollowedTable{table.toUtf8(), table, {}, {}});
        }
        QStringList columns = followed->columns ? *followed->columns : QStringList();
        for (const QString& column : rows.columns) {
            if (!columns.contains(column, Qt::CaseInsensitive)) {
                columns << column;
            }
        }
        // Each RowChange points at this list, so it is const and replaced as a whole, never
        // edited.
        followed->columns = std::make_shared<const QStringList>(columns);
    }
    for (FollowedTable& followed : tables) {
        const QStringList known = columnNames(followed.table);
        if (!followed.columns) {
            followed.columns = std::make_shared<const QStringList>();
        }
        for (const QString& column : *followed.columns) {
            const auto position = std::find_if(known.begin(), known.end(), [&](const QString& name) {
                return name.compare(column, Qt::CaseInsensitive) == 0;
            });
            followed.columnIndexes.push_back(static_cast<int>(position - known.begin()));
        }
    }
    m_followedTables = std::move(tables);
    // Without a follower no row change costs a call.
    sqlite3_preupdate_hook(handle(), m_followedTables.empty() ? nullptr : &Database::onPreUpdate, this);
}

// Recordings nest: the inner set is also added to the outer one, so an outer caller sees every
// read. On a throw the outer recording is restored and the inner reads are not added.
TableSet Database::recordingReadTables(const std::function<void()>& body) {
    TableSet tables;
    TableSet* previous = std::exchange(m_readRecording, &tables);
    try {
        body();
    } catch (...) {
        m_readRecording = previous;
        throw;
    }
    m_readRecording = previous;
    if (previous != nullptr) {
        previous->unite(tables);
    }
    return tables;
}

void Database::backup(Database& destination) {
    // Passes only the handle, so the other parameters take their defaults.
    backup(destination.handle());
}

// Copies main into the destination's main. Without a stoppable token, one step copies every page;
// with one, it copies pagesPerStep pages at a time, checking for a stop and reporting progress
// between steps. E.g. 5000 pages with 2952 left after the first step report 2048/5000 = 0.41.
void Database::backup(sqlite3* destination, const std::stop_token& stop,
                      const std::function<void(double)>& copied) {
    // A full or failing disk, or a file that cannot be opened, is the destination's.
    const char* file = sqlite3_db_filename(destination, "main");
    const QString path = file != nullptr ? QString::fromUtf8(file) : QString();
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", handle(), "main");
    if (backup == nullptr) {
        throw DatabaseError(sqlite3_extended_errcode(destination),
                            QString::fromUtf8(sqlite3_errmsg(destination)), {}, path);
    }
    // 8 MiB of pages of 4 KiB at a time: a step ends within a moment, and adds little.
    constexpr int pagesPerStep = 2048;
    int stepResult = SQLITE_OK;
    if (!stop.stop_possible()) {
        stepResult = sqlite3_backup_step(backup, -1);
    } else {
        do {
            if (stop.stop_requested()) {
                // The backup is finished before the throw, so its object is freed.
                sqlite3_backup_finish(backup);
                throw DatabaseError(SQLITE_INTERRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)));
            }
            stepResult = sqlite3_backup_step(backup, pagesPerStep);
            const int pages = sqlite3_backup_pagecount(backup);
            if (copied && pages > 0) {
                copied(double(pages - sqlite3_backup_remaining(backup)) / pages);
            }
        } while (stepResult == SQLITE_OK);
    }
    sqlite3_backup_finish(backup);
    // Any end other than DONE fails. The destination's own code is preferred, since it explains
    // failures such as a full disk there; otherwise stepResult is used, e.g. SQLITE_BUSY from a
    // locked source.
    if (stepResult != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(destination);
        throw DatabaseError(code != SQLITE_OK ? code : stepResult,
                            QString::fromUtf8(sqlite3_errstr(stepResult)), {}, path);
    }
}

// SQLite calls this for each action while a statement is prepared or prepared again. It records
// the lower-cased tables read and written in m_preparingReads and m_preparingWrites, which prepare
// and didReprepare move into the Statement.
int Database::authorize(void* context, int action, const char* first, const char* second, const char*,
                        const char*) {
    auto* self = static_cast<Database*>(context);
    if (self->m_preparingOnlyReads && action != SQLITE_SELECT && action != SQLITE_READ &&
        action != SQLITE_FUNCTION && action != SQLITE_RECURSIVE) {
        // A pragma or an attachment takes effect as it is prepared, so a read is refused here.
        return SQLITE_DENY;
    }
    switch (action) {
    case SQLITE_READ:
        if (first != nullptr) {
            self->m_preparingReads.insert(lowerName(first));
        }
        break;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        // DROP asks for SQLITE_DELETE next and would silently do nothing if refused.
        self->m_preparingDrop = true;
        if (first != nullptr) {
            self->m_preparingWrites.insert(lowerName(first));
        }
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
        if (first != nullptr) {
            self->m_preparingWrites.insert(lowerName(first));
        }
        break;
    case SQLITE_ALTER_TABLE:
        // For ALTER TABLE the table name comes second; the first argument is the database name.
        if (second != nullptr) {
            self->m_preparingWrites.insert(lowerName(second));
        }
        break;
    case SQLITE_DELETE:
        if (first != nullptr) {
            const QString table = lowerName(first);
            self->m_preparingWrites.insert(table);
            // SQLite's own sqlite_ tables, and deletes that are part of a DROP, keep SQLITE_OK.
            if (!self->m_preparingDrop && !table.startsWith(QLatin1String("sqlite_"))) {
                // Disables the truncate optimization, so that the update hook sees
                // every deleted row.
                return SQLITE_IGNORE;
            }
        }
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// Returning 0 lets the commit go on. Observers run later, in statementDidEnd, because a commit
// hook may not use the connection.
int Database::onCommit(void* context) {
    static_cast<Database*>(context)->m_commitPending = true;
    return 0;
}

// What the transaction recorded is dropped, so a later commit does not report it.
void Database::onRollback(void* context) {
    auto* self = static_cast<Database*>(context);
    self->m_commitPending = false;
    self->m_rollbackPending = true;
    self->m_changedTables.clear();
    self->m_lastChangedTable.clear();
    self->m_rowChanges = {};
}

void Database::onPreUpdate(void* context, sqlite3* db, int operation, const char* database, const char* table,
                           long long oldRowID, long long newRowID) {
    auto* self = static_cast<Database*>(context);
    RowChanges& recorded = self->m_rowChanges;
    // Only main is followed. Once a transaction has passed rowChangeLimit, recording stays off
    // until m_rowChanges is replaced at commit or rollback.
    if (!recorded.complete || std::strcmp(database, "main") != 0) {
        return;
    }
    const auto followed = std::find_if(
        self->m_followedTables.begin(), self->m_followedTables.end(),
        [&](const FollowedTable& known) { return sqlite3_stricmp(known.name.constData(), table) == 0; });
    if (followed == self->m_followedTables.end()) {
        return;
    }
    // Past the limit the partial list is emptied and marked incomplete, so observers never get a
    // partial list that looks complete.
    if (recorded.changes.size() >= rowChangeLimit) {
        recorded.complete = false;
        recorded.changes = {};
        return;
    }
    RowChange change;
    change.kind = operation == SQLITE_INSERT   ? RowChange::Kind::insert
                  : operation == SQLITE_DELETE ? RowChange::Kind::remove
                                               : RowChange::Kind::update;
    change.table = followed->table;
    // An insert's oldRowID takes the new id and a delete's rowID the old one; an update keeps
    // both, e.g. moving rowid 5 to 9 gives oldRowID 5 and rowID 9.
    change.oldRowID = operation == SQLITE_INSERT ? newRowID : oldRowID;
    change.rowID = operation == SQLITE_DELETE ? oldRowID : newRowID;
    change.columns = followed->columns;
    // Reads one column's old or new value through sqlite3_preupdate_old or sqlite3_preupdate_new,
    // giving null on failure.
    const auto stored = [&](int (*value)(sqlite3*, int, sqlite3_value**), int index) -> sqlite3_value* {
        sqlite3_value* found = nullptr;
        return value(db, index, &found) == SQLITE_OK ? found : nullptr;
    };
    const std::size_t columns = followed->columnIndexes.size();
    if (operation != SQLITE_INSERT) {
        change.before.reserve(columns);
    }
    if (operation != SQLITE_DELETE) {
        change.after.reserve(columns);
    }
    for (const int index : followed->columnIndexes) {
        sqlite3_value* before = operation != SQLITE_INSERT ? stored(&sqlite3_preupdate_old, index) : nullptr;
        sqlite3_value* after = operation != SQLITE_DELETE ? stored(&sqlite3_preupdate_new, index) : nullptr;
        // A long value comes as a stand-in longer than any short one, so that it never
        // equals one; stand-ins are equal when the value stayed as it was.
        const bool same = (isLongValue(before) || isLongValue(after)) && before != nullptr &&
                          after != nullptr && sameValue(before, after);
        const auto kept = [&](sqlite3_value* value, char side) {
            if (isLongValue(value)) {
                return DatabaseValue(longValueStandIn(same ? '=' : side));
            }
            return value ? argumentValue(value) : DatabaseValue();
        };
        if (operation != SQLITE_INSERT) {
            change.before.push_back(kept(before, '<'));
        }
        if (operation != SQLITE_DELETE) {
            change.after.push_back(kept(after, '>'));
        }
    }
    recorded.changes.push_back(std::move(change));
}

// Called for every inserted, updated or deleted row; comparing against m_lastChangedTable skips
// the lower-casing and set insert for each row after the first.
void Database::onUpdate(void* context, int, const char*, const char* table, long long) {
    auto* self = static_cast<Database*>(context);
    // A statement changes row after row of one table: its name is taken in once.
    if (self->m_lastChangedTable == table) {
        return;
    }
    self->m_changedTables.insert(lowerName(table));
    self->m_lastChangedTable = table;
}

// Throws when the caller's transaction has been rolled back by SQLite. Otherwise the statement's
// written tables join m_changedTables before it runs, so a commit it causes reports them, and its
// read tables join any recording.
void Database::willStep(const Statement& statement) {
    if (m_expectsTransaction && !isInsideTransaction()) {
        // Nothing may run outside the transaction its caller believes open.
        throw m_abortError.value_or(
            DatabaseError(SQLITE_ABORT, QStringLiteral("the transaction was rolled back")));
    }
    m_changedTables.unite(statement.m_writtenTables);
    if (m_readRecording != nullptr) {
        m_readRecording->unite(statement.m_readTables);
    }
}

// After SQLite prepares the statement again, e.g. on a schema change, the authorizer has recorded
// afresh; those sets replace the statement's own.
void Database::didReprepare(Statement& statement) {
    statement.m_readTables = std::exchange(m_preparingReads, {});
    statement.m_writtenTables = std::exchange(m_preparingWrites, {});
    m_preparingDrop = false;
    // willStep merged the tables the statement read before; these come with them.
    m_changedTables.unite(statement.m_writtenTables);
    if (m_readRecording != nullptr) {
        m_readRecording->unite(statement.m_readTables);
    }
}

// Keeps only the first error that ended the caller's transaction, for commit and willStep to
// rethrow.
void Database::didFail(const DatabaseError& error) {
    if (m_expectsTransaction && !isInsideTransaction() && !m_abortError) {
        m_abortError = error;
    }
}

// Delivers a pending commit or rollback. Tables named sqlite_ are left out of the commit's set,
// and m_committedRows holds the followed row changes only while observers are called. Observers
// are walked over a copy: one removed meanwhile is skipped, and one added is first called at the
// next commit or rollback.
void Database::statementDidEnd() {
    if (m_commitPending) {
        m_commitPending = false;
        TableSet tables = std::exchange(m_changedTables, {});
        m_lastChangedTable.clear();
        for (auto it = tables.begin(); it != tables.end();) {
            it = it->startsWith(QLatin1String("sqlite_")) ? tables.erase(it) : std::next(it);
        }
        m_committedRows = std::make_shared<const RowChanges>(std::exchange(m_rowChanges, {}));
        auto observers = m_observers;
        for (const auto& [id, observer] : observers) {
            if (m_observers.count(id) != 0) {
                observer->databaseDidCommit(*this, tables);
            }
        }
        m_committedRows = noRowChanges();
    } else if (m_rollbackPending) {
        m_rollbackPending = false;
        m_changedTables.clear();
        m_lastChangedTable.clear();
        m_rowChanges = {};
        auto observers = m_observers;
        for (const auto& [id, observer] : observers) {
            if (m_observers.count(id) != 0) {
                observer->databaseDidRollback(*this);
            }
        }
    }
}

} // namespace Platform::Sql
