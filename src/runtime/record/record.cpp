/*
 * Stores the records of a declared file in an SQLite database and runs its reads, writes,
 * transactions and bulk adding. Each RecordFile call locks its FileState, checks it is open,
 * builds SQL from the layout and steps statements through a Connection. A thread-local Transaction
 * routes one or more files through one connection: the file's own, or a dedicated one with the
 * others attached. endTransaction later puts each file back on its own connection. A process-wide
 * registry groups the open instances of each path and shares a write count that stamps use to tell
 * when a cached count is stale. checkRecordFileStart runs the same validation open() does on a
 * file's first bytes, served from memory through a read-only VFS.
 */
#include "runtime/record/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "runtime/files/folder.h"
#include "runtime/files/work_folder.h"
#include "runtime/record/file_start.h"
#include "runtime/record/engine.h"
#include "runtime/record/whole_files.h"
#include "runtime/text/text.h"

namespace rt {

using namespace records;

// ---------------------------------------------------------------------------------------
// Transactions of a thread

namespace records {
// A thread's open transaction: the files it covers and the connection their statements go through.
// counts holds, per schema, the net records added and deleted, which commit() writes into each
// file's count row before COMMIT.
struct Transaction {
    std::vector<FileState*> files;
    std::unique_ptr<Connection> dedicated;  // several files: attached to one connection
    FileState* single = nullptr;            // one file: its own connection
    // By schema: what the transaction added less what it deleted, for the count rows.
    std::unordered_map<std::string, long long> counts;
    // The dedicated connection when several files share it, else the single file's own connection;
    // null when that single file has been closed, which commit() reports as NotOpen.
    Connection* conn() const {
        if (dedicated) return dedicated.get();
        return single && single->own ? single->own.get() : nullptr;
    }
};
}  // namespace records

namespace {

// At most one transaction per thread. logout() sets it; endTransaction() clears it and deletes the
// object.
thread_local Transaction* currentTx = nullptr;

void endTransaction(Transaction* t, bool committed);

// Rolls back a transaction the thread left open when it ends.
struct TxGuard {
    bool armed = false;
    // At thread exit, a transaction still open is rolled back on its connection, and every file in
    // it goes back to its own connection.
    ~TxGuard() {
        if (currentTx) {
            if (Connection* c = currentTx->conn()) c->exec("ROLLBACK");
            endTransaction(currentTx, false);
        }
    }
};
thread_local TxGuard txGuard;

// Every open instance by path, for closeEverywhere and for change stamps shared by the
// instances of a path.
std::mutex registryMutex;
// Allocated on the heap and never deleted, so the map outlives any static destructor that may
// still unregister an instance at exit. Keys are the absolute paths that name() gives.
std::unordered_map<std::string, std::shared_ptr<PathState>>& registry() {
    static auto* r = new std::unordered_map<std::string, std::shared_ptr<PathState>>();
    return *r;
}

// The first instance of a path creates the shared PathState. The registry lock is taken before the
// instance's own lock, the same order that open(), inSession() and closeEverywhere() use.
void registerInstance(FileState* st) {
    std::lock_guard g(registryMutex);
    auto& p = registry()[st->path];
    if (!p) {
        p = std::make_shared<PathState>();
        p->path = st->path;
    }
    p->instances.push_back(st);
    std::lock_guard g2(st->mu);
    // The instance holds a shared_ptr, so the PathState and its write count live on after the
    // registry entry is erased, until closeLocked() releases it.
    st->state = p;
    st->registered = true;
}

// Does nothing on a second call, or after closeEverywhere() has already cleared `registered`. The
// path's entry goes with its last instance.
void unregisterInstance(FileState* st) {
    std::lock_guard g(registryMutex);
    if (!st->registered) return;
    st->registered = false;
    auto it = registry().find(st->path);
    if (it == registry().end()) return;
    auto& v = it->second->instances;
    v.erase(std::remove(v.begin(), v.end(), st), v.end());
    if (v.empty()) registry().erase(it);
}

// Maps a failed system call's errno on `path` to the runtime's error, sets it and returns it. A
// missing entry is judged by its parent folder: for /data/x.db with no /data folder it is
// PathNotFound, and with /data present it is FileNotFound. A name with no slash, or one directly
// under the root, checks "/".
int pathError(const std::string& path, int err) {
    if (err == ENOENT || err == ENOTDIR) {
        auto slash = path.find_last_of('/');
        std::string parent = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
        struct stat ps {};
        if (::stat(parent.c_str(), &ps) != 0 || !S_ISDIR(ps.st_mode)) {
            setError(PathNotFound);
            return PathNotFound;
        }
        setError(FileNotFound);
        return FileNotFound;
    }
    if (err == EACCES || err == EPERM || err == EROFS) {
        setError(AccessDenied);
        return AccessDenied;
    }
    setFileSystemError(err);
    return FileSystemError;
}

// The settings every connection to a record file runs with: a rollback journal, so that a
// transaction over several attached files commits atomically, and a full sync. No memory
// mapping: a read error must come back as an error, not as a signal.
int configure(Connection& c, const std::string& schema) {
    std::string q = "\"" + schema + "\".";
    std::string sql = "PRAGMA " + q + "journal_mode=DELETE; PRAGMA " + q + "synchronous=FULL; PRAGMA " + q +
                      "cache_size=-16384";
    return c.exec(sql.c_str());
}

// Inside a transaction or a stream (bulk work) a file gets a large page cache, so that
// adding many records does not spill index pages; afterwards it is back to the usual size.
// 128 MB: adding into a file of 300,000 records goes as fast as with twice that, and the
// sorts that build deferred keys take as much again (SQLite sizes them by the cache).
void bulkCache(Connection& c, const std::string& schema, bool on) {
    // -131072 KiB is the 128 MB above; turning it off returns to the 16 MiB that configure() sets.
    std::string sql = "PRAGMA \"" + schema + "\".cache_size=" + (on ? "-131072" : "-16384");
    c.exec(sql.c_str());
}

// Work files keep the usual cache even during bulk work.
void bulkCache(Connection& c, const std::string& schema, const FileState& st) {
    if (!(st.decl.attributes & WorkFile)) bulkCache(c, schema, true);
}

// A statement that could not be prepared sets the error: false then.
bool prepared(Connection& c, const Stmt& s) {
    // A Stmt is false when preparing failed; the connection's last code then gives the reason.
    if (s) return true;
    setSqliteError(c.db(), c.lastCode());
    return false;
}

// Sets and returns the error of a connection that could not be opened: the file system's
// when it gave one.
int openFailed(const std::string& path, int sys, int rc) {
    // An errno from the open takes precedence over SQLite's code; with none, SQLite's code is
    // mapped without a database handle.
    if (sys) return pathError(path, sys);
    setSqliteError(nullptr, rc);
    return errorCode();
}

// Ends a file's buffered stream: the deferred keys built, the count row changed, the writes
// committed. False (the error set) when that failed; the stream then goes on.
bool endStream(FileState& st) {
    // Deferred keys are built and the count row adjusted inside the still-open transaction, so all
    // three reach the disc together at COMMIT. On an early failure the transaction stays open and
    // `streaming` stays true, so a later flush() can retry it or close() can roll it back.
    if (st.finishBulk() != 0) return false;
    if (const int rc = st.writeStreamCount(); rc != SQLITE_OK) {
        setSqliteError(st.own->db(), rc);
        return false;
    }
    if (st.own->exec("COMMIT") != SQLITE_OK) {
        setSqliteError(st.own->db(), st.own->lastCode());
        return false;
    }
    st.wrote();  // what others hold of the file is out of date now
    bulkCache(*st.own, "main", false);
    st.streaming = false;
    return true;
}

// Adds `delta` to a file's count row: SQLite's code.
int changeCount(Connection& c, const std::string& schema, long long delta) {
    // Zero needs no statement, so a transaction that added and deleted the same number of records
    // leaves its count row untouched.
    if (delta == 0) return SQLITE_OK;
    Stmt s(c.prepare(Layout::countChangeSql(schema)));
    if (!s) return c.lastCode();
    s.bind(1, delta);
    const int rc = s.step();
    // SQLITE_DONE is the normal end of an UPDATE. It comes back as SQLITE_OK so callers can chain
    // this result with exec() codes.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs a query with one parameter, a record number, and returns its first column. rc is SQLITE_OK
// when a row came back, SQLITE_DONE when none did, or another SQLite code; the value is 0 in the
// last two cases. put() relies on telling DONE apart from an error.
long long scalar(Connection& c, const std::string& sql, long long rec, int& rc) {
    Stmt s(c.prepare(sql));
    if (!s) {
        rc = c.lastCode();
        return 0;
    }
    s.bind(1, rec);
    rc = s.step();
    if (rc == SQLITE_ROW) {
        rc = SQLITE_OK;
        return sqlite3_column_int64(s.get(), 0);
    }
    return 0;
}

}  // namespace

namespace records {

// ---------------------------------------------------------------------------------------
// FileState

FileState::FileState(RecordFile& s, FileDeclaration d, std::vector<FieldInfo> f)
    : self(s), decl(std::move(d)), layout(decl, f) {}

// Unregisters before taking its own mutex, keeping the registry-then-instance lock order. It then
// closes as owner, so a transaction this instance is alone in is rolled back.
FileState::~FileState() {
    unregisterInstance(this);
    std::lock_guard g(mu);
    closeLocked(true);
}

// Three parts that together tell whether a cached count still holds. The first is the path's write
// count, shared by every instance of it in this process. The second is the connection in use,
// which changes when a transaction routes the file elsewhere. The third is SQLite's on-disc change
// counter for the schema.
Stamp FileState::stamp() {
    Connection* c = conn();
    Stamp s;
    s.writes = state ? state->writes.load(std::memory_order_relaxed) : 0;
    s.conn = c ? c->id() : 0;
    s.disk = c ? c->diskChangeCounter(schema) : 0;
    return s;
}

// The texts are built once per schema and cached. A transaction that attaches the file as "f2"
// causes them to be rebuilt with that prefix, and they are rebuilt again for "main" afterwards. An
// empty insert text marks the cache as not built yet.
const FileState::Sql& FileState::texts() {
    if (sql.schema == schema && !sql.insert.empty()) return sql;
    sql.schema = schema;
    std::string t = table();
    sql.select = "SELECT " + selectList() + " FROM " + t;
    sql.insert = "INSERT INTO " + t + "(";
    std::string marks;
    for (std::size_t i = 0; i < layout.qcols.size(); ++i) {
        sql.insert += (i ? "," : "") + layout.qcols[i];
        marks += i ? ",?" : "?";
    }
    sql.insert += ") VALUES(" + marks + ")";
    sql.update = "UPDATE " + t + " SET ";
    for (const auto& q : layout.qcols) sql.update += q + "=?,";
    // The update raises _chg and matches the _chg that was read. A row changed elsewhere since
    // then is left alone and shows zero changes, which put() checks.
    sql.update += "\"_chg\"=\"_chg\"+1 WHERE \"_rec\"=? AND \"_chg\"=?";
    sql.remove = "DELETE FROM " + t + " WHERE \"_rec\"=?";
    sql.byRec = sql.select + " WHERE \"_rec\"=?";
    sql.chgByRec = "SELECT \"_chg\" FROM " + t + " WHERE \"_rec\"=?";
    sql.count = "SELECT count(*) FROM " + t;
    sql.keptCount = "SELECT CAST(\"value\" AS INTEGER) FROM \"" + schema + "\".\"meta\" WHERE \"name\"='count'";
    return sql;
}

namespace {
// The number of adds in a bulk run before the first look at dropping indexes. Each later look
// comes at twice the adds of the one before: 2000, 4000, 8000 and so on.
constexpr long long kBulkAdds = 2000;
}

// Runs after each add, but only inside a transaction or stream. At each look it drops the
// non-unique key indexes still present, but only while the file holds at most twice the adds so
// far. With 2000 adds into a file of 1500 records (3500 in all), they are dropped. Into a file of
// 10,000 records they are kept, and the next look comes at 4000 adds.
void FileState::afterBulkAdd() {
    if (!tx && !streaming) return;
    ++bulk.adds;
    if (bulk.adds < (bulk.nextCheck ? bulk.nextCheck : kBulkAdds)) return;
    bulk.nextCheck = bulk.adds * 2;
    Connection* c = conn();
    bool any = false;
    for (std::size_t k = 0; k < layout.keys.size(); ++k) {
        if (layout.keys[k].unique) continue;  // must refuse duplicates as they come
        if (std::find(bulk.deferred.begin(), bulk.deferred.end(), static_cast<int>(k)) == bulk.deferred.end())
            any = true;
    }
    // Nothing is left to drop, so no count query is needed.
    if (!any) return;
    int rc = 0;
    long long n = -1;
    {
        Stmt count(c->prepare(texts().count));
        if (count && count.step() == SQLITE_ROW) n = sqlite3_column_int64(count.get(), 0);
    }
    // -1 means the count failed; the indexes then stay in place.
    if (n < 0 || n > 2 * bulk.adds) return;
    for (std::size_t k = 0; k < layout.keys.size(); ++k) {
        const KeyPlan& plan = layout.keys[k];
        if (plan.unique) continue;
        if (std::find(bulk.deferred.begin(), bulk.deferred.end(), static_cast<int>(k)) != bulk.deferred.end()) continue;
        std::string sql = "DROP INDEX \"" + schema + "\"." + plan.index;
        // Stops at the first failed drop. The keys dropped so far are recorded as deferred, so
        // they are rebuilt later.
        if ((rc = c->exec(sql.c_str())) != SQLITE_OK) break;
        bulk.deferred.push_back(static_cast<int>(k));
    }
}

// Acts only when the engine keeps the count. Inside a transaction the change waits in the
// transaction's total for this schema, and in a stream it waits in streamCount. Outside both,
// CountedWrite has already written it to the row.
void FileState::counted(long long n) {
    if (countBy != CountBy::Engine) return;
    if (tx)
        tx->counts[schema] += n;
    else if (streaming)
        streamCount += n;
}

// Adds and deletes not yet in the count row, which records() adds to the stored value. Inside a
// transaction this is the net change for this file's schema so far.
long long FileState::pendingCount() const {
    if (countBy != CountBy::Engine) return 0;
    if (tx) {
        const auto it = tx->counts.find(schema);
        return it == tx->counts.end() ? 0 : it->second;
    }
    return streaming ? streamCount : 0;
}

// Zeroed only once the row is written, so a failed write keeps the delta for the next try.
int FileState::writeStreamCount() {
    const int rc = changeCount(*own, "main", streamCount);
    if (rc == SQLITE_OK) streamCount = 0;
    return rc;
}

// Called at the start of every transaction and stream. Outside a session the bookkeeping starts
// empty. Inside a session it is rebuilt from the indexes the file really has: any non-unique key
// whose key_ index is absent counts as still to build.
void FileState::startBulk() {
    if (!bulkSession) {
        bulk = Bulk{};
        return;
    }
    // The indexes the file lacks now: those this session left unbuilt (a rolled back
    // transaction may have taken back a drop, another writer may have built them).
    bulk.deferred.clear();
    Connection* c = conn();
    Stmt s(c->prepare("SELECT \"name\" FROM \"" + schema + "\".sqlite_schema WHERE \"type\"='index' AND \"tbl_name\"='data'"));
    if (!s) return;
    std::vector<std::string> present;
    while (s.step() == SQLITE_ROW) present.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    for (std::size_t k = 0; k < layout.keys.size(); ++k) {
        if (layout.keys[k].unique) continue;
        if (std::find(present.begin(), present.end(), "key_" + layout.keys[k].name) == present.end())
            bulk.deferred.push_back(static_cast<int>(k));
    }
}

// Makes sure a key's index exists before a read relies on its order; returns 0 or the error code.
// Inside a transaction or stream the index is created within it. Between the transactions of a
// session, it is built in its own write transaction that also rewrites the file's pending list to
// the keys still missing.
int FileState::needKey(int key) {
    auto it = std::find(bulk.deferred.begin(), bulk.deferred.end(), key);
    if (it == bulk.deferred.end()) return 0;
    Connection* c = conn();
    std::string sql = layout.keys[key].createSql(schema, true) + ";";
    const bool own = !tx && !streaming;  // between two transactions of a session
    if (own) {
        std::vector<int> rest;
        for (int k : bulk.deferred)
            if (k != key) rest.push_back(k);
        sql = "BEGIN IMMEDIATE;" + sql + layout.pendingKeysSql(schema, rest) + "COMMIT;";
    }
    int rc = c->exec(sql.c_str());
    if (rc != SQLITE_OK) {
        setSqliteError(c->db(), rc);
        // errorCode() can be 0 when SQLite's code maps to none, and FileSystemError is used then.
        // The code and text are kept across the ROLLBACK and set again, so the reported error is
        // the build's.
        const int code = errorCode() ? errorCode() : FileSystemError;
        const std::string text = error();
        if (own) c->exec("ROLLBACK");
        setError(code, text);
        return code;
    }
    // `it` is still valid here because the deferred list has not changed since the search.
    bulk.deferred.erase(it);
    if (own) wrote();
    return 0;
}

// Runs before a transaction's or stream's commit. In a session the missing keys are not built:
// they are written to the file's pending list, so validate() and later opens accept their absence.
// Otherwise each deferred key is built now, and a pending list left from earlier is cleared. On
// failure, the keys not yet built stay deferred.
int FileState::finishBulk() {
    if (bulkSession && !bulk.deferred.empty()) {
        // Committed without them: the file says which keys are still to be built.
        Connection* c = conn();
        if (int rc = c->exec(layout.pendingKeysSql(schema, bulk.deferred).c_str()); rc != SQLITE_OK) {
            setSqliteError(c->db(), rc);
            return errorCode() ? errorCode() : FileSystemError;
        }
        pendingNamed = true;
        return 0;
    }
    // needKey() erases the front key on success, so the loop ends; it stops at the first failure.
    while (!bulk.deferred.empty())
        if (int rc = needKey(bulk.deferred.front())) return rc;
    if (pendingNamed) {
        Connection* c = conn();
        if (int rc = c->exec(layout.pendingKeysSql(schema, {}).c_str()); rc != SQLITE_OK) {
            setSqliteError(c->db(), rc);
            return errorCode() ? errorCode() : FileSystemError;
        }
    }
    // In a session the bulk state is kept, so its deferred list carries into the next transaction.
    if (!bulkSession) bulk = Bulk{};
    return 0;
}

// Builds every deferred key and clears the pending list in one write transaction on the file's own
// connection. It does nothing inside a transaction or stream, whose commits build the keys
// themselves. A failure rolls back and leaves the list as it was, for the next writer to build.
int FileState::buildPending() {
    if (tx || streaming || !own) return 0;
    if (bulk.deferred.empty() && !pendingNamed) return 0;
    std::string sql = "BEGIN IMMEDIATE;";
    for (int k : bulk.deferred) sql += layout.keys[static_cast<std::size_t>(k)].createSql("main", true) + ";";
    sql += layout.pendingKeysSql("main", {}) + "COMMIT;";
    if (int rc = own->exec(sql.c_str()); rc != SQLITE_OK) {
        setSqliteError(own->db(), rc);
        const int code = errorCode() ? errorCode() : FileSystemError;
        const std::string text = error();
        own->exec("ROLLBACK");
        setError(code, text);
        return code;
    }
    bulk = Bulk{};
    pendingNamed = false;
    wrote();
    return 0;
}

// Qualified by schema, so the same text works on the file's own connection ("main") and on a
// transaction's shared one ("f1" and so on).
std::string FileState::table() const { return "\"" + schema + "\".\"data\""; }

// Columns 0 and 1 are _rec and _chg, and the fields follow from column 2, which is the order
// readRow() reads them in.
std::string FileState::selectList() const {
    std::string s = "\"_rec\",\"_chg\"";
    for (const auto& q : layout.qcols) s += "," + q;
    return s;
}

// A text slot that already holds a string reuses its storage. A NULL text column reads as the
// empty string, and every other field reads as a 64-bit integer.
void FileState::readRow(sqlite3_stmt* s, Row& r) const {
    r.rec = sqlite3_column_int64(s, 0);
    r.chg = sqlite3_column_int64(s, 1);
    std::size_t n = layout.fields.size();
    r.vals.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        int col = static_cast<int>(i) + 2;
        if (layout.fields[i].type == FieldType::Text) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            int len = sqlite3_column_bytes(s, col);
            if (auto* str = std::get_if<std::string>(&r.vals[i]))
                str->assign(t ? t : "", t ? len : 0);
            else
                r.vals[i] = std::string(t ? t : "", t ? len : 0);
        } else {
            r.vals[i] = static_cast<long long>(sqlite3_column_int64(s, col));
        }
    }
}

// Appends up to `limit` rows. Stopping at the limit counts as success even if more rows remain;
// stopping earlier counts as success only if SQLite reports DONE.
int FileState::rowQuery(sqlite3_stmt* st, int limit, std::deque<Row>& out) {
    int got = 0;
    int rc;
    while (got < limit && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        out.emplace_back();
        readRow(st, out.back());
        ++got;
    }
    if (got < limit && rc != SQLITE_DONE) {
        setSqliteError(conn()->db(), rc);
        return errorCode() ? errorCode() : FileSystemError;
    }
    return 0;
}

// Its text parameter is bound first, before any key values, by every caller that uses it.
std::string FileState::containingSql(const Containing* has) const {
    if (!has || has->col < 0) return {};
    return " AND KEYHAS(" + layout.qcols[static_cast<std::size_t>(has->col)] + ",?)";
}

// Builds and runs one ordered query over a key. The first `neq` columns must equal eq, the next
// `ncmp` are compared together as a row value with cmpOp, and _rec is optionally compared with
// recOp. For a key on (A,B,C) with neq=1, ncmp=2 and cmpOp ">", the condition reads A=? AND
// (B,C)>(?,?) ORDER BY A,B,C,_rec LIMIT ?. Parameters are bound in the same order the text lists
// them.
int FileState::keyQuery(const KeyPlan& k, bool fwd, const Value* eq, int neq, const Value* cmp, int ncmp,
                        const char* cmpOp, const char* recOp, long long rec, int limit, std::deque<Row>& out,
                        const Containing* has) {
    // A zero or negative limit returns nothing without touching the database. fetch()'s second
    // query gets such a limit when its first query already filled it.
    if (limit <= 0) return 0;
    std::string sql = "SELECT " + selectList() + " FROM " + table() + " WHERE " + k.partial + containingSql(has);
    for (int i = 0; i < neq; ++i) sql += " AND " + layout.qcols[k.cols[i]] + "=?";
    if (ncmp > 0) {
        sql += " AND (";
        for (int i = 0; i < ncmp; ++i) sql += (i ? "," : "") + layout.qcols[k.cols[neq + i]];
        sql += std::string(")") + cmpOp + "(";
        for (int i = 0; i < ncmp; ++i) sql += i ? ",?" : "?";
        sql += ")";
    }
    if (recOp) sql += std::string(" AND \"_rec\"") + recOp + "?";
    sql += " ORDER BY ";
    const char* dir = fwd ? "" : " DESC";
    for (int c : k.cols) sql += layout.qcols[c] + dir + ",";
    // _rec comes last to order rows with equal key values by record number, in either direction.
    sql += std::string("\"_rec\"") + dir + " LIMIT ?";
    Connection* c = conn();
    Stmt s(c->prepare(sql));
    if (!prepared(*c, s)) return errorCode();
    int p = 1;
    if (has && has->col >= 0) s.bind(p++, has->text);
    for (int i = 0; i < neq; ++i) s.bind(p++, eq[i]);
    for (int i = 0; i < ncmp; ++i) s.bind(p++, cmp[i]);
    if (recOp) s.bind(p++, rec);
    s.bind(p, static_cast<long long>(limit));
    return rowQuery(s.get(), limit, out);
}

// Reads up to `limit` rows from an anchor in one direction; key < 0 means file order by record
// number. For a key, `range` fixes a prefix of its columns that every row must match. The anchor's
// saved values say where to resume, and `incl` says whether a row exactly at the anchor is read
// again.
int FileState::fetch(int key, int dir, const Anchor& a, const std::vector<Value>& range, int limit,
                     std::deque<Row>& out, const Containing* has) {
    if (!conn()) {
        setError(NotOpen);
        return NotOpen;
    }
    bool fwd = dir > 0;
    bool incl = fwd ? a.inclNext : a.inclPrev;
    const char* gt = fwd ? ">" : "<";
    const char* ge = fwd ? ">=" : "<=";
    // In file order the anchor is only a record number, compared with > or >= going forward and
    // with < or <= going back.
    if (key < 0) {
        std::string sql = "SELECT " + selectList() + " FROM " + table() + " WHERE 1" + containingSql(has);
        if (!a.start) sql += std::string(" AND \"_rec\"") + (incl ? ge : gt) + "?";
        sql += fwd ? " ORDER BY \"_rec\" LIMIT ?" : " ORDER BY \"_rec\" DESC LIMIT ?";
        Connection* c = conn();
        Stmt s(c->prepare(sql));
        if (!prepared(*c, s)) return errorCode();
        int p = 1;
        if (has && has->col >= 0) s.bind(p++, has->text);
        if (!a.start) s.bind(p++, a.rec);
        s.bind(p, static_cast<long long>(limit));
        return rowQuery(s.get(), limit, out);
    }
    // A deferred index is built first, so the ordered query has its index.
    if (int rc = needKey(key)) return rc;
    const KeyPlan& k = layout.keys[key];
    int n = static_cast<int>(k.cols.size());
    // m is how many leading key columns the range fixes; range values beyond the key's columns are
    // ignored.
    int m = std::min(static_cast<int>(range.size()), n);
    if (a.start) return keyQuery(k, fwd, range.data(), m, nullptr, 0, nullptr, nullptr, 0, limit, out, has);
    int pv = static_cast<int>(a.vals.size());
    // With a full set of key values and a record number, the query resumes among the rows equal to
    // them by record number, then continues after those values.
    if (a.hasRec && pv == n) {
        // Rows with the same key values come in record-number order; then the rows after
        // those key values.
        int rc = keyQuery(k, fwd, a.vals.data(), n, nullptr, 0, nullptr, incl ? ge : gt, a.rec, limit, out, has);
        // When the range fixes every column, no row after those values can still be inside it.
        if (rc || m >= n) return rc;
        int left = limit - static_cast<int>(out.size());
        // Keeps the range prefix and compares the remaining anchor columns strictly. For a key
        // (A,B), a range A=5 and an anchor (5,'x') at record 40, the first query reads A=5 AND
        // B='x' AND _rec>40, and this one reads A=5 AND (B)>('x').
        return keyQuery(k, fwd, range.data(), m, a.vals.data() + m, n - m, gt, nullptr, 0, left, out, has);
    }
    // An anchor with more values than the key has columns is cut to the key's length.
    if (pv > n) pv = n;
    // An anchor no deeper than the range reads from the range's start. When it has exactly the
    // range's depth and is excluded, nothing is read.
    if (pv <= m) {
        if (!incl && pv == m) return 0;
        return keyQuery(k, fwd, range.data(), m, nullptr, 0, nullptr, nullptr, 0, limit, out, has);
    }
    // Otherwise the anchor's columns beyond the range are compared as one row value, inclusively
    // or not.
    return keyQuery(k, fwd, range.data(), m, a.vals.data() + m, pv - m, incl ? ge : gt, nullptr, 0, limit, out, has);
}

// RecordNotFound when no row has that number; other SQLite failures are mapped.
int FileState::readRec(long long rec, Row& out) {
    Connection* c = conn();
    Stmt s(c->prepare(texts().byRec));
    if (!prepared(*c, s)) return errorCode();
    s.bind(1, rec);
    int rc = s.step();
    if (rc == SQLITE_ROW) {
        readRow(s.get(), out);
        return 0;
    }
    if (rc == SQLITE_DONE) {
        setError(RecordNotFound);
        return RecordNotFound;
    }
    setSqliteError(c->db(), rc);
    return errorCode();
}

// Copies the row's values into the record buffer and makes the row current. curFromTx tells a
// rollback whether this record was read or written inside the transaction.
void FileState::load(const Row& r) {
    self.loadValues(r.vals);
    cur = r;
    hasCur = true;
    curFromTx = tx != nullptr;
}

void FileState::load(Row&& r) {
    self.loadValues(r.vals);
    cur = std::move(r);
    hasCur = true;
    curFromTx = tx != nullptr;
}

// Picks a key's columns out of a full row, in key order; a column beyond `all` gives an empty
// Value, and key < 0 gives no values.
std::vector<Value> FileState::keyValues(int key, const std::vector<Value>& all) const {
    std::vector<Value> v;
    if (key < 0) return v;
    v.reserve(layout.keys[key].cols.size());
    for (int c : layout.keys[key].cols) v.push_back(c < static_cast<int>(all.size()) ? all[c] : Value{});
    return v;
}

std::vector<Value> FileState::bufferValues() const {
    std::vector<Value> v;
    self.storeValues(v);
    return v;
}

// Open means the file has its own connection; while a transaction runs, statements still go
// through conn().
bool FileState::requireOpen() {
    if (own) return true;
    setError(NotOpen);
    return false;
}

// Called with the instance's mutex held. `owner` says whether the calling thread may end the
// transaction the file is in; a close from another thread only detaches the file from it. The
// result is nonzero when pending work could not be saved. Every other piece of state is reset
// whatever happens.
int FileState::closeLocked(bool owner) {
    int rc = SQLITE_OK;
    // Closing ends a session of bulk adding: the keys it left are built now, or by the next
    // open that writes when that fails.
    bulkSession = false;
    // Outside a transaction or stream, deferred keys are built now; if that fails they stay named
    // as pending in the file.
    if (own && !streaming && !tx && buildPending() != 0) rc = SQLITE_ERROR;
    // An open stream is committed rather than dropped: its keys, then its count, then COMMIT. If
    // its keys cannot be finished, the whole stream is rolled back.
    if (own && streaming) {
        if (finishBulk() != 0) {
            rc = SQLITE_ERROR;
            own->exec("ROLLBACK");
        } else if ((rc = writeStreamCount()) != SQLITE_OK || (rc = own->exec("COMMIT")) != SQLITE_OK) {
            setSqliteError(own->db(), rc);
        }
        wrote();
    }
    streaming = false;
    streamCount = 0;
    if (!tx) bulk = Bulk{};
    if (tx) {
        // Only the owning thread ends the transaction. A transaction on this file alone is rolled
        // back. In a shared one, this file's keys are finished and the file leaves; the last file
        // to leave rolls the shared connection back.
        if (owner && tx == currentTx) {
            Transaction* t = tx;
            if (t->single == this) {
                if (own) own->exec("ROLLBACK");
                tx = nullptr;
                routed = nullptr;
                endTransaction(t, false);
            } else {
                finishBulk();  // its changes stay in the transaction, with their keys
                t->files.erase(std::remove(t->files.begin(), t->files.end(), this), t->files.end());
                if (t->files.empty()) {
                    if (t->dedicated) t->dedicated->exec("ROLLBACK");
                    tx = nullptr;
                    routed = nullptr;
                    endTransaction(t, false);
                }
            }
        }
        // Whether or not the transaction ended, this file no longer routes through it and uses its
        // own schema name again.
        tx = nullptr;
        routed = nullptr;
        schema = "main";
    }
    own.reset();
    hasCur = false;
    seqSet = false;
    seq.invalidate();
    countKnown = false;
    state.reset();
    bulk = Bulk{};
    pendingNamed = false;
    return rc;
}

}  // namespace records

namespace {

// Detaches each file still in `t` from it and deletes `t`; COMMIT or ROLLBACK has already run on
// the connection. On a rollback, the current record's change number is restored. A record current
// since before the transaction gets back its saved number and saved presence. One read or added
// inside the transaction is looked up again, and stops being current if it no longer exists.
void endTransaction(Transaction* t, bool committed) {
    for (FileState* st : t->files) {
        std::lock_guard g(st->mu);
        // A file whose tx no longer points here has already left this transaction.
        if (st->tx != t) continue;
        if (!committed) {
            // The stored records are as they were before the transaction: so is the
            // change count put() checks.
            if (!st->curFromTx) {
                st->hasCur = st->txSavedHasCur;
                if (st->hasCur) st->cur.chg = st->txSavedChg;
            } else if (st->hasCur && st->conn()) {
                int rc = 0;
                long long chg = scalar(*st->conn(), st->texts().chgByRec, st->cur.rec, rc);
                if (rc == SQLITE_OK)
                    st->cur.chg = chg;
                else
                    st->hasCur = false;
            }
        }
        st->wrote();
        // Built before the commit, or rolled back with it; a session goes on (and looks again
        // at the start of its next transaction which keys are missing).
        if (!st->bulkSession) st->bulk = FileState::Bulk{};
        st->countKnown = false;
        st->tx = nullptr;
        st->routed = nullptr;
        st->schema = "main";
        st->seq.invalidate();
        // The busy wait goes back from the transaction's value to the file's RECOVER setting. Only
        // a single-file transaction enlarged the cache of the file's own connection, so only then
        // is the cache reset.
        if (st->own) {
            st->own->setBusyTimeout(st->busyMs);
            if (t->single == st) bulkCache(*st->own, "main", false);
        }
    }
    if (currentTx == t) currentTx = nullptr;
    delete t;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// RecordFile

RecordFile::RecordFile(FileDeclaration decl, std::vector<FieldInfo> fields)
    : impl_(std::make_unique<Impl>(*this, std::move(decl), std::move(fields))) {}

RecordFile::~RecordFile() = default;

const std::string& RecordFile::label() const { return impl_->decl.label; }
const std::vector<FieldInfo>& RecordFile::fieldInfo() const { return impl_->layout.fields; }
const FileDeclaration& RecordFile::declaration() const { return impl_->decl; }

// The declared name, clipped and made absolute. An empty name stays empty, which open() and
// create() report as InvalidFileName.
std::string RecordFile::name() const {
    std::string n = impl_->decl.name ? clip(impl_->decl.name()) : std::string();
    if (n.empty()) return n;
    return absolutePath(n);
}

bool RecordFile::isOpen() const {
    std::lock_guard g(impl_->mu);
    return impl_->isOpen();
}

Connection* RecordFile::connection() const {
    std::lock_guard g(impl_->mu);
    return impl_->conn();
}

namespace {

// A declaration whose layout is invalid is neither opened, created nor given its keys.
bool layoutValid(const FileState& st) {
    if (st.layout.invalid.empty()) return true;
    setError(InvalidRecordDeclaration, "Invalid Record Declaration: " + st.layout.invalid);
    return false;
}

// The keys a bulk writer committed without, as the file names them.
std::vector<std::string> pendingKeys(Connection& c) {
    std::vector<std::string> out;
    Stmt s(c.prepare("SELECT \"value\" FROM \"meta\" WHERE \"name\"='pending-keys'"));
    if (!s || s.step() != SQLITE_ROW) return out;
    const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    std::string name;
    for (const char* p = v ? v : ""; ; ++p) {
        if (*p == ' ' || *p == 0) {
            if (!name.empty()) out.push_back(name);
            name.clear();
            if (*p == 0) break;
        } else {
            name += *p;
        }
    }
    return out;
}

// Checks that a freshly opened database is this declaration's record file: 0 or the error.
// A key whose index is missing because a bulk writer left it to build (the file names it)
// is no damage: it is put in `pending` (without `pending`, it is error 46 as well).
int validate(FileState& st, Connection& c, std::vector<int>* pending = nullptr) {
    // The checks run in order: the meta layout row must equal the declaration's signature, the
    // data table must exist, and every key's index must have exactly the SQL its key would create.
    Stmt s(c.prepare("SELECT \"value\" FROM \"meta\" WHERE \"name\"='layout'"));
    if (!s) {
        // & 0xFF takes the primary code out of an extended one. A missing meta table or a file
        // that is no database counts as a wrong declaration, not as a failure.
        int rc = c.lastCode() & 0xFF;
        if (rc == SQLITE_ERROR || rc == SQLITE_NOTADB) {
            setError(InvalidRecordDeclaration);
            return InvalidRecordDeclaration;
        }
        setSqliteError(c.db(), c.lastCode());
        return errorCode();
    }
    int rc = s.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        setSqliteError(c.db(), rc);
        return errorCode();
    }
    // No row, a NULL value or a different text all mean the file was made for another declaration.
    const char* sig = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)) : nullptr;
    if (!sig || st.layout.signature != sig) {
        setError(InvalidRecordDeclaration);
        return InvalidRecordDeclaration;
    }
    Stmt t(c.prepare("SELECT \"type\",\"name\",\"sql\" FROM sqlite_schema WHERE tbl_name='data'"));
    if (!t) {
        setSqliteError(c.db(), c.lastCode());
        return errorCode();
    }
    bool table = false;
    std::unordered_map<std::string, std::string> indexes;
    while ((rc = t.step()) == SQLITE_ROW) {
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(t.get(), 0));
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(t.get(), 1));
        const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(t.get(), 2));
        if (type == "table") table = true;
        if (type == "index" && name) indexes[name] = sql ? sql : "";
    }
    if (rc != SQLITE_DONE) {
        setSqliteError(c.db(), rc);
        return errorCode();
    }
    if (!table) {
        setError(InvalidRecordDeclaration);
        return InvalidRecordDeclaration;
    }
    // Pending names are read only when the caller accepts pending keys.
    const std::vector<std::string> named = pending ? pendingKeys(c) : std::vector<std::string>();
    for (std::size_t i = 0; i < st.layout.keys.size(); ++i) {
        const auto& k = st.layout.keys[i];
        auto it = indexes.find("key_" + k.name);
        // A missing index is accepted only for a non-unique key that the file itself lists as
        // pending; a unique key must always have its index.
        if (it == indexes.end() && !k.unique && std::find(named.begin(), named.end(), k.name) != named.end()) {
            pending->push_back(static_cast<int>(i));
            continue;
        }
        // A present index must match the text createSql("") gives, so a key whose definition
        // changed asks for a rebuild.
        if (it == indexes.end() || it->second != k.createSql("")) {
            setError(RebuildKeys);
            return RebuildKeys;
        }
    }
    return 0;
}

// Whether an instance of the file in this process is adding in a session now (and will
// build the keys it left itself).
bool inSession(const std::string& path) {
    std::lock_guard g(registryMutex);
    auto it = registry().find(path);
    if (it == registry().end()) return false;
    for (FileState* other : it->second->instances) {
        std::lock_guard o(other->mu);
        if (other->bulkSession) return true;
    }
    return false;
}

// How the file's count of records is kept. A file written before the engine kept it gets its
// count row (counted once) when it is opened for writing, and loses the triggers that kept
// it a record at a time; opened for reading it is counted, or read from the triggers' row.
FileState::CountBy keepCount(Connection& c, bool writable) {
    using CountBy = FileState::CountBy;
    int triggers = 0;
    bool row = false;
    {
        // Counts the two count triggers and checks for the count row in one query; if that query
        // fails, records are counted instead.
        Stmt t(c.prepare("SELECT (SELECT count(*) FROM sqlite_schema WHERE \"type\"='trigger' AND "
                         "\"tbl_name\"='data' AND \"name\" IN ('count_add','count_del')),"
                         "EXISTS(SELECT 1 FROM \"meta\" WHERE \"name\"='count')"));
        if (!t || t.step() != SQLITE_ROW) return CountBy::Counting;
        triggers = sqlite3_column_int(t.get(), 0);
        row = sqlite3_column_int(t.get(), 1) != 0;
    }
    // A count row with no triggers means the engine already keeps the count. A row with both
    // triggers means the triggers kept it. Any other mix means counting with count(*). A read-only
    // open stops here and keeps the old way.
    const CountBy before = row && triggers == 2 ? CountBy::Triggers : CountBy::Counting;
    if (row && triggers == 0) return CountBy::Engine;
    if (!writable) return before;
    // Migrates in one write transaction. A file whose count the triggers did not keep gets its
    // count row written first, then both triggers go, so no add slips between the count and the
    // triggers being removed.
    const std::string sql = "BEGIN IMMEDIATE;" + (before == CountBy::Triggers ? std::string() : Layout::keptCountSql("main")) +
                            "DROP TRIGGER IF EXISTS \"count_add\"; DROP TRIGGER IF EXISTS \"count_del\"; COMMIT;";
    if (c.exec(sql.c_str()) == SQLITE_OK) return CountBy::Engine;
    c.exec("ROLLBACK;");  // busy or read-only underneath: as before
    return before;
}

// Opens a connection to an existing record file at `path` (stat first, for the platform's
// error numbers): 0 or the error.
int connect(const std::string& path, bool readOnly, int busyMs, std::unique_ptr<Connection>& out) {
    if (path.empty()) {
        setError(InvalidFileName);
        return InvalidFileName;
    }
    struct stat sb {};
    // stat() and access() run first, so not found, path not found, access denied and is-a-folder
    // come from the platform rather than from SQLite's open.
    if (::stat(path.c_str(), &sb) != 0) return pathError(path, errno);
    if (S_ISDIR(sb.st_mode)) {
        setFileSystemError(EISDIR);
        return FileSystemError;
    }
    // A read-only open needs only read permission; any other open needs both read and write.
    if (::access(path.c_str(), readOnly ? R_OK : (R_OK | W_OK)) != 0) {
        int e = errno;
        if (e == EACCES || e == EROFS || e == EPERM) {
            setError(AccessDenied);
            return AccessDenied;
        }
        return pathError(path, e);
    }
    int sys = 0;
    std::unique_ptr<Connection> c;
    int rc = Connection::open(path, readOnly, false, c, &sys);
    if (rc != SQLITE_OK) return openFailed(path, sys, rc);
    c->setBusyTimeout(busyMs);
    rc = configure(*c, "main");
    if (rc != SQLITE_OK) {
        if ((rc & 0xFF) == SQLITE_NOTADB) {
            setError(InvalidRecordDeclaration);
            return InvalidRecordDeclaration;
        }
        setSqliteError(c->db(), rc);
        return errorCode();
    }
    out = std::move(c);
    return 0;
}

}  // namespace

// Does nothing but set AlreadyOpen when the file is already open. The setup runs under the
// instance's lock, and the instance joins the registry only afterwards, once it is complete.
void RecordFile::open(unsigned access) {
    FileState& st = *impl_;
    bool migrated = false;
    {
        std::lock_guard g(st.mu);
        if (st.own) {
            setError(AlreadyOpen);
            return;
        }
        clearError();
        if (!layoutValid(st)) return;
        std::string path = name();
        std::unique_ptr<Connection> c;
        // Access without the ReadWrite bit opens read-only.
        if (connect(path, (access & ReadWrite) == 0, st.busyMs, c) != 0) return;
        std::vector<int> pending;
        if (validate(st, *c, &pending) != 0) return;
        // A file in a bulk session in this process is left alone, since that session builds its
        // own keys.
        if (!pending.empty() && (access & ReadWrite) != 0 && !inSession(path)) {
            // A bulk writer stopped before it built them (a crash): built now. When that
            // cannot be done now (locked), reads go without them until a writer builds them.
            std::string sql = "BEGIN IMMEDIATE;";
            for (int k : pending) sql += st.layout.keys[static_cast<std::size_t>(k)].createSql("main", true) + ";";
            sql += st.layout.pendingKeysSql("main", {}) + "COMMIT;";
            if (c->exec(sql.c_str()) == SQLITE_OK)
                pending.clear();
            else
                c->exec("ROLLBACK");
        }
        // Decided only after the file has validated. The count is migrated only with write access.
        st.countBy = keepCount(*c, (access & ReadWrite) != 0);
        migrated = st.countBy == FileState::CountBy::Engine;
        st.own = std::move(c);
        // closeEverywhere() lets only this thread end a transaction the file is in.
        st.owner = std::this_thread::get_id();
        st.path = path;
        st.access = access;
        st.hasCur = false;
        st.seqSet = false;
        st.countKnown = false;
    }
    // Joins the registry outside st.mu, since registerInstance() takes the registry lock before
    // the instance's.
    registerInstance(&st);
    if (migrated) {
        // The other instances of the file in this process that left the count to its triggers
        // keep it themselves now that the triggers are gone (none of them can be writing:
        // they went inside a transaction of this connection's).
        std::lock_guard r(registryMutex);
        for (FileState* other : st.state->instances) {
            if (other == &st) continue;
            std::lock_guard g(other->mu);
            if (other->countBy == FileState::CountBy::Triggers) other->countBy = FileState::CountBy::Engine;
        }
    }
    clearError();
}

// Builds the whole file under a temporary name in the same folder, then renames it over the
// target, so a reader sees either the old file or the complete new one. This instance is closed
// first, so it does not count as an open instance of the path.
void RecordFile::create() {
    FileState& st = *impl_;
    if (isOpen()) close();
    {
        // Replacing a file that other instances have open would leave them writing to the
        // old one, whose changes would then be lost.
        std::lock_guard r(registryMutex);
        if (registry().count(name())) {
            setError(AccessDenied);
            return;
        }
    }
    std::lock_guard g(st.mu);
    clearError();
    if (!layoutValid(st)) return;
    std::string path = name();
    if (path.empty()) {
        setError(InvalidFileName);
        return;
    }
    // Built beside the target and renamed over it, so an existing file is replaced in one step.
    static std::atomic<unsigned> serial{0};
    // The pid and a process-wide serial keep two creates, in this process or another, from sharing
    // a temporary name. Any stale file of that name is removed first.
    std::string tmp = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    ::unlink(tmp.c_str());
    int sys = 0;
    std::unique_ptr<Connection> c;
    int rc = Connection::open(tmp, false, true, c, &sys);
    if (rc != SQLITE_OK) {
        // SQLite retries a failed create read-only and keeps that attempt's errno (not
        // found); the folder's own answer is the real cause (access denied, no space ...).
        const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
        } else {
            sys = errno;
        }
        openFailed(tmp, sys, rc);
        ::unlink(tmp.c_str());
        return;
    }
    // One transaction makes the data table, the meta table, the count row and every key index. The
    // layout signature and label then go into meta outside that transaction; validate() reads the
    // signature back.
    std::string sql = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN; " + st.layout.tableSql("main") +
                      "; CREATE TABLE \"main\".\"meta\"(\"name\" TEXT PRIMARY KEY, \"value\" TEXT) WITHOUT ROWID;" +
                      Layout::keptCountSql("main");
    for (const auto& k : st.layout.keys) sql += k.createSql("main") + ";";
    sql += "COMMIT;";
    rc = c->exec(sql.c_str());
    if (rc == SQLITE_OK) {
        Stmt ins(c->prepare("INSERT INTO \"meta\" VALUES(?,?)"));
        if (ins) {
            Value k(std::string("layout")), v(st.layout.signature);
            ins.bind(1, k);
            ins.bind(2, v);
            rc = ins.step();
            if (rc == SQLITE_DONE) {
                // The same statement is reset and bound again to insert the label row.
                sqlite3_reset(ins.get());
                Value lk(std::string("label")), lv(st.decl.label);
                ins.bind(1, lk);
                ins.bind(2, lv);
                rc = ins.step();
            }
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        } else {
            rc = c->lastCode();
        }
    }
    if (rc != SQLITE_OK) {
        setSqliteError(c->db(), rc);
        c.reset();
        ::unlink(tmp.c_str());
        return;
    }
    // The connection is released before the rename, so nothing stays open on the temporary name.
    c.reset();
    // A journal left behind by the old file must not be played back into the new one.
    ::unlink((path + "-journal").c_str());
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        pathError(path, e);
        return;
    }
    // The new name on the disc before the file counts as made.
    const std::string::size_type slash = path.rfind('/');
    // syncFolder() gets the folder with its trailing slash, or "." for a bare name. If it fails,
    // the file is already in place but create() reports the error.
    if (int e = syncFolder(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1))) {
        pathError(path, e);
        return;
    }
    clearError();
}

void RecordFile::close() {
    FileState& st = *impl_;
    // Leaves the registry before taking st.mu, keeping the registry-then-instance lock order.
    unregisterInstance(&st);
    std::lock_guard g(st.mu);
    clearError();
    st.closeLocked(true);  // a buffered stream that cannot be written leaves its error
}

// Starts a file-order sequence (key -1) from its beginning, for next() and previous() to read
// from.
void RecordFile::set() {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.requireOpen()) return;
    st.seq.reset(&st, -1);
    st.seqSet = true;
    clearError();
}

namespace {
int keyOf(FileState& st, const Key& key) {
    // An unknown key gives -1, with InvalidRecordDeclaration set and the key's name in the text.
    int k = st.layout.keyIndex(key);
    if (k < 0) setError(InvalidRecordDeclaration, "Invalid Key: " + key.name);
    return k;
}

// Starts a sequence in a key's order: the key's index, or -1 (the error set).
int startKeySequence(FileState& st, const Key& key) {
    if (!st.requireOpen()) return -1;
    int k = keyOf(st, key);
    if (k < 0) return -1;
    st.seq.reset(&st, k);
    return k;
}

// A saved position: the key it was taken in ("" for file order), the record, the key values.
struct SavedPosition {
    std::string keyName;
    long long rec = 0;
    std::vector<Value> vals;
    // Decodes a string made by encodePosition(), such as position() returns, from its start; false
    // when it does not parse.
    bool decode(const std::string& text) {
        std::size_t at = 0;
        return decodePosition(text, at, keyName, rec, vals);
    }
};
}  // namespace

void RecordFile::set(const Key& key) {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (startKeySequence(st, key) < 0) return;
    st.seqSet = true;
    clearError();
}

// The anchor holds the buffer's values for the key and no record number, and includes a record
// exactly at those values in either direction.
void RecordFile::setAt(const Key& key) {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    int k = startKeySequence(st, key);
    if (k < 0) return;
    Anchor a;
    a.vals = st.keyValues(k, st.bufferValues());
    a.inclNext = a.inclPrev = true;
    st.seq.toPoint(std::move(a));
    st.seqSet = true;
    clearError();
}

// Restores a sequence from a saved position: the key by its name ("" for file order), and an
// inclusive anchor at the saved values and record number, so the saved record is read next if it
// still exists. A position that does not parse, names an unknown key, or holds a different number
// of values than the key has columns clears the sequence and reports RecordNotFound.
void RecordFile::reset(const std::string& position) {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.requireOpen()) return;
    SavedPosition p;
    if (!p.decode(position)) {
        st.seqSet = false;
        setError(RecordNotFound);
        return;
    }
    int k = -1;
    if (!p.keyName.empty()) {
        // A Key carrying only the saved name, for keyIndex() to look up.
        Key probe{p.keyName, {}, false};
        k = st.layout.keyIndex(probe);
        if (k < 0 || p.vals.size() != st.layout.keys[k].cols.size()) {
            st.seqSet = false;
            setError(RecordNotFound);
            return;
        }
    }
    st.seq.reset(&st, k);
    Anchor a;
    a.vals = std::move(p.vals);
    a.hasRec = true;
    a.rec = p.rec;
    a.inclNext = a.inclPrev = true;
    st.seq.toPoint(std::move(a));
    st.seqSet = true;
    clearError();
}

namespace {
// A read of a file that is not open leaves no current record.
bool requireOpenToRead(FileState& st) {
    if (st.requireOpen()) return true;
    st.noCurrent();
    return false;
}

// Moves one record forward (+1) or back (-1) along the sequence that set(), setAt() or reset()
// started; without one it reports NoRecord. A failed step always clears the current record.
void readStep(FileState& st, int dir) {
    std::lock_guard g(st.mu);
    if (!requireOpenToRead(st)) return;
    if (!st.seqSet) {
        st.noCurrent();
        setError(NoRecord);
        return;
    }
    Row r;
    int rc = st.seq.step(dir, r);
    if (rc != 0) {
        st.noCurrent();
        if (rc == NoRecord) setError(NoRecord);
        return;
    }
    st.load(std::move(r));
    clearError();
}
}  // namespace

void RecordFile::next() { readStep(*impl_, +1); }
void RecordFile::previous() { readStep(*impl_, -1); }

// Finds the first record, in key order and then by record number, whose key values equal the
// buffer's. It leaves the sequence alone; without a match it reports RecordNotFound and clears the
// current record.
void RecordFile::get(const Key& key) {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!requireOpenToRead(st)) return;
    int k = keyOf(st, key);
    if (k < 0) {
        st.noCurrent();
        return;
    }
    std::vector<Value> vals = st.keyValues(k, st.bufferValues());
    std::deque<Row> rows;
    if (st.needKey(k) != 0) {
        st.noCurrent();
        return;
    }
    const KeyPlan& plan = st.layout.keys[k];
    int rc = st.keyQuery(plan, true, vals.data(), static_cast<int>(vals.size()), nullptr, 0, nullptr, nullptr, 0, 1,
                         rows);
    if (rc != 0) {
        st.noCurrent();
        return;
    }
    if (rows.empty()) {
        st.noCurrent();
        setError(RecordNotFound);
        return;
    }
    st.load(rows.front());
    clearError();
}

// Reads the record a saved position names, by its record number alone; the key and key values in
// the position are not compared with it.
void RecordFile::reget(const std::string& position) {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!requireOpenToRead(st)) return;
    SavedPosition p;
    if (!p.decode(position)) {
        st.noCurrent();
        setError(RecordNotFound);
        return;
    }
    Row r;
    if (st.readRec(p.rec, r) != 0) {
        st.noCurrent();
        return;
    }
    st.load(r);
    clearError();
}

namespace {
// The buffer's values, checked against the layout.
bool bufferRow(FileState& st) {
    // scratch is reused between writes. After these checks it holds the row that add() and put()
    // bind.
    st.scratch.clear();
    st.self.storeValues(st.scratch);
    if (st.scratch.size() != st.layout.fields.size()) {
        setError(InvalidRecordDeclaration);
        return false;
    }
    for (std::size_t i = 0; i < st.scratch.size(); ++i) {
        bool text = st.layout.fields[i].type == FieldType::Text;
        // Alternative 1 of Value is the string, as std::get<1> below assumes. A text field must
        // hold text, and every other field must not.
        if (text != (st.scratch[i].index() == 1)) {
            setError(InvalidRecordDeclaration);
            return false;
        }
        if (text) {
            // Trailing spaces are dropped before storing, so "ab  " is stored and indexed as "ab".
            auto& s = std::get<1>(st.scratch[i]);
            while (!s.empty() && s.back() == ' ') s.pop_back();
        }
    }
    return true;
}

// An add or a delete and its change of the count row. Inside a transaction or a stream the
// change waits for the commit; otherwise the write and the change go in a transaction of
// their own, so a crash never parts them. Ended without done(), nothing of it stays.
class CountedWrite {
public:
    // Takes its own transaction only when the engine keeps the count and no transaction or stream
    // is open. Otherwise begin() does nothing and done() only records the change.
    explicit CountedWrite(FileState& st)
        : st_(st), own_(st.countBy == FileState::CountBy::Engine && !st.tx && !st.streaming) {}
    // A write that failed between begin() and done(), or a done() whose commit failed, is rolled
    // back here, so the records and the count row stay in step.
    ~CountedWrite() {
        if (open_) st_.own->exec("ROLLBACK");
    }
    CountedWrite(const CountedWrite&) = delete;
    CountedWrite& operator=(const CountedWrite&) = delete;

    // False (the error set) when the transaction could not begin.
    bool begin() {
        if (!own_) return true;
        if (st_.own->exec("BEGIN IMMEDIATE") != SQLITE_OK) {
            setSqliteError(st_.own->db(), st_.own->lastCode());
            return false;
        }
        open_ = true;
        return true;
    }
    // The write went through: `n` records more (or fewer). False (the error set, nothing
    // written) when its commit failed.
    bool done(long long n) {
        if (!own_) {
            st_.counted(n);
            return true;
        }
        // COMMIT runs only after the count change succeeded. If either fails, open_ stays set and
        // the destructor rolls back.
        int rc = changeCount(*st_.own, "main", n);
        if (rc == SQLITE_OK) rc = st_.own->exec("COMMIT");
        if (rc != SQLITE_OK) {
            setSqliteError(st_.own->db(), rc);
            return false;  // rolled back as it goes
        }
        open_ = false;
        return true;
    }

private:
    FileState& st_;
    bool own_;
    bool open_ = false;
};

// put() and del() need a current record: error 33 without one.
bool requireCurrent(FileState& st) {
    if (st.hasCur) return true;
    setError(NoRecord);
    return false;
}

// Runs one writing statement, its parameters bound by `bind`: false (the error set) unless
// it completed.
template <class Bind>
bool runWrite(Connection& c, const std::string& sql, const Bind& bind) {
    int rc;
    {
        // Scoped so the statement is released before its result is examined. SQLITE_DONE is the
        // only success for a writing statement.
        Stmt s(c.prepare(sql));
        if (!prepared(c, s)) return false;
        bind(s);
        rc = s.step();
    }
    if (rc != SQLITE_DONE) {
        setSqliteError(c.db(), rc);
        return false;
    }
    return true;
}
}  // namespace

// Inserts the buffer as a new record and makes it current, with the new record number and change
// number 0. Inside a transaction or stream the count waits and afterBulkAdd() may drop indexes;
// otherwise the insert and the count row commit together.
void RecordFile::add() {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.requireOpen() || !bufferRow(st)) return;
    Connection* c = st.conn();
    auto bind = [&](Stmt& s) {
        for (std::size_t i = 0; i < st.scratch.size(); ++i) s.bind(static_cast<int>(i) + 1, st.scratch[i]);
    };
    CountedWrite write(st);
    if (!write.begin()) return;
    if (!runWrite(*c, st.texts().insert, bind)) return;
    if (!write.done(+1)) return;
    st.wrote();
    // Read after CountedWrite's COMMIT; the last insert on this connection is still this one.
    st.cur.rec = sqlite3_last_insert_rowid(c->db());
    st.cur.chg = 0;
    st.cur.vals.swap(st.scratch);  // the scratch values are made anew for the next write
    st.hasCur = true;
    st.curFromTx = st.tx != nullptr;
    st.afterBulkAdd();
    clearError();
}

// Updates the current record only if its change number is still the one that was read. A match
// raises _chg by one, as cur.chg then does. The record count is unchanged, so no CountedWrite is
// needed.
void RecordFile::put() {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.requireOpen() || !requireCurrent(st) || !bufferRow(st)) return;
    Connection* c = st.conn();
    int n = static_cast<int>(st.scratch.size());
    auto bind = [&](Stmt& s) {
        for (int i = 0; i < n; ++i) s.bind(i + 1, st.scratch[i]);
        s.bind(n + 1, st.cur.rec);
        s.bind(n + 2, st.cur.chg);
    };
    if (!runWrite(*c, st.texts().update, bind)) return;
    // No row changed, so the record was either changed elsewhere (its _chg moved) or deleted; the
    // follow-up lookup tells which.
    if (sqlite3_changes(c->db()) == 0) {
        // Changed or deleted elsewhere since it was read.
        int qrc = 0;
        scalar(*c, st.texts().chgByRec, st.cur.rec, qrc);
        if (qrc == SQLITE_OK) {
            setError(RecordChanged);
        } else if (qrc == SQLITE_DONE) {
            st.noCurrent();
            setError(RecordNotFound);
        } else {
            setSqliteError(c->db(), qrc);
        }
        return;
    }
    st.wrote();
    st.cur.chg += 1;
    st.cur.vals = st.scratch;
    clearError();
}

void RecordFile::del() {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.requireOpen() || !requireCurrent(st)) return;
    Connection* c = st.conn();
    CountedWrite write(st);
    if (!write.begin()) return;
    if (!runWrite(*c, st.texts().remove, [&](Stmt& s) { s.bind(1, st.cur.rec); })) return;
    // Cleared before the check: whether or not a row went, there is no current record afterwards.
    st.noCurrent();
    // No row went because another writer deleted it. CountedWrite's destructor then rolls back its
    // own transaction, leaving the count alone.
    if (sqlite3_changes(c->db()) == 0) {
        setError(RecordNotFound);
        return;
    }
    if (!write.done(-1)) return;
    st.wrote();
    clearError();
}

// Returns the position string of the next record in the key's ascending order whose text field
// passes KEYHAS with `text`, or "" when none does or on error. An empty `after` finds the first
// match. Otherwise `after` is a position from an earlier call, and the search continues past it.
// Field names match without regard to case, and the last matching field wins.
std::string RecordFile::findContaining(const Key& key, const std::string& field, const std::string& text,
                                       const std::string& after) {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.requireOpen()) return {};
    const int k = st.layout.keyIndex(key);
    int col = -1;
    for (std::size_t i = 0; i < st.layout.fields.size(); ++i)
        if (equalNoCase(st.layout.fields[i].name, field)) col = static_cast<int>(i);
    if (k < 0 || col < 0 || st.layout.fields[static_cast<std::size_t>(col)].type != FieldType::Text) {
        setError(InvalidRecordDeclaration, "no text field " + field + " in the key");
        return {};
    }
    if (st.needKey(k)) return {};
    const KeyPlan& plan = st.layout.keys[static_cast<std::size_t>(k)];
    std::vector<Value> vals;
    long long rec = 0;
    if (!after.empty()) {
        std::size_t at = 0;
        std::string name;
        // The key name inside `after` is not compared; only its number of values must fit the key.
        if (!decodePosition(after, at, name, rec, vals) || vals.size() != plan.cols.size()) {
            setError(RecordNotFound);
            return {};
        }
    }
    std::string cols;
    for (int c : plan.cols) cols += (cols.empty() ? "" : ",") + st.layout.qcols[static_cast<std::size_t>(c)];
    const std::string head = "SELECT \"_rec\"," + cols + " FROM " + st.table() + " WHERE " + plan.partial +
                             " AND KEYHAS(" + st.layout.qcols[static_cast<std::size_t>(col)] + ",?)";
    const std::string marks = [&] {
        std::string m;
        for (std::size_t i = 0; i < plan.cols.size(); ++i) m += i ? ",?" : "?";
        return m;
    }();
    Connection* c = st.conn();
    const Value needle(text);
    // The rest of the records with the same key values, then the records after them.
    auto query = [&](const std::string& sql, bool sameValues, std::string& found) {
        Stmt s(c->prepare(sql));
        if (!prepared(*c, s)) return false;
        int p = 1;
        s.bind(p++, needle);
        for (const Value& v : vals) s.bind(p++, v);
        if (sameValues) s.bind(p++, rec);
        const int rc = s.step();
        if (rc == SQLITE_ROW) {
            std::vector<Value> keyVals;
            for (std::size_t i = 0; i < plan.cols.size(); ++i) {
                const int at = static_cast<int>(i) + 1;
                if (st.layout.fields[static_cast<std::size_t>(plan.cols[i])].type == FieldType::Text) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), at));
                    keyVals.emplace_back(std::string(t ? t : "", t ? static_cast<std::size_t>(sqlite3_column_bytes(s.get(), at)) : 0));
                } else {
                    keyVals.emplace_back(static_cast<long long>(sqlite3_column_int64(s.get(), at)));
                }
            }
            found = encodePosition(plan.name, sqlite3_column_int64(s.get(), 0), keyVals);
            return true;
        }
        if (rc != SQLITE_DONE) {
            setSqliteError(c->db(), rc);
            return false;
        }
        return true;
    };
    std::string found;
    if (after.empty()) {
        if (!query(head + " ORDER BY " + cols + ",\"_rec\" LIMIT 1", false, found)) return {};
    } else {
        std::string same = head;
        for (int cidx : plan.cols) same += " AND " + st.layout.qcols[static_cast<std::size_t>(cidx)] + "=?";
        // Rows with exactly the saved values and a higher record number come first, then rows
        // whose key values follow the saved ones as a row value. For a saved ("Smith", record 12),
        // that is the remaining Smith rows after 12, then names after Smith.
        if (!query(same + " AND \"_rec\">? ORDER BY \"_rec\" LIMIT 1", true, found)) return {};
        if (found.empty() &&
            !query(head + " AND (" + cols + ")>(" + marks + ") ORDER BY " + cols + ",\"_rec\" LIMIT 1", false, found))
            return {};
    }
    clearError();
    return found;
}

long long RecordFile::records() {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.requireOpen()) return 0;
    // The cached count is reused while the stamp is unchanged. Otherwise the kept count row is
    // read (or the table counted), and the changes a transaction or stream has not yet written are
    // added. On failure it returns 0 with the error set.
    Stamp now = st.stamp();
    if (st.countKnown && now == st.countStamp) {
        clearError();
        return st.countValue;
    }
    Connection* c = st.conn();
    Stmt s(c->prepare(st.keepsCount() ? st.texts().keptCount : st.texts().count));
    if (!prepared(*c, s)) return 0;
    int rc = s.step();
    if (rc != SQLITE_ROW) {
        setSqliteError(c->db(), rc);
        return 0;
    }
    st.countValue = sqlite3_column_int64(s.get(), 0) + st.pendingCount();
    st.countKnown = true;
    st.countStamp = now;
    clearError();
    return st.countValue;
}

namespace {
// The current record's position in a key's order (-1: file order).
std::string positionIn(const FileState& st, int k) {
    if (k < 0) return encodePosition("", st.cur.rec, {});
    return encodePosition(st.layout.keys[k].name, st.cur.rec, st.keyValues(k, st.cur.vals));
}
}  // namespace

std::string RecordFile::position() const {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.hasCur) return {};
    // Empty when there is no current record. Uses the sequence's key when a sequence is set, else
    // file order.
    return positionIn(st, st.seqSet ? st.seq.key() : -1);
}

std::string RecordFile::position(const Key& key) const {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.hasCur) return {};
    // An unknown key gives keyIndex() < 0, so the position comes back in file order.
    return positionIn(st, st.layout.keyIndex(key));
}

bool RecordFile::hasCurrent() const {
    std::lock_guard g(impl_->mu);
    return impl_->hasCur;
}

namespace {

// The file header stores its integers most significant byte first.
std::uint32_t bigEndian32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// A file as far as it has come: SQLite reads the start it has been given at its place, and the
// rest of the size the header gives as zeros (a page needed from there reads as damage). Read
// only, never locked: nothing else has it.
namespace prefix {

// `have` is how many bytes were given, and `size` is how many the header claims; reads between the
// two come back as zeros.
struct Served {
    const unsigned char* data = nullptr;
    sqlite3_int64 have = 0, size = 0;
};
// Set by checkRecordFileStart only around its one open; null at all other times, so this VFS
// refuses every other open.
thread_local const Served* opening = nullptr;

// SQLite allocates szOsFile bytes for each open file. `base` comes first so SQLite's sqlite3_file*
// can be cast back to this type.
struct File {
    sqlite3_file base;
    const Served* served;
};

int close(sqlite3_file*) { return SQLITE_OK; }
// Zero-fills, copies what is known, and reports a short read only past the claimed size. With have
// 65536 and size 1,048,576, a 4096-byte read at offset 61440 is all data, and one at 65536 is all
// zeros; both return OK.
int read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    const Served& s = *reinterpret_cast<File*>(f)->served;
    auto* out = static_cast<unsigned char*>(buf);
    std::memset(out, 0, static_cast<std::size_t>(amount));
    if (offset < s.have)
        std::memcpy(out, s.data + offset, static_cast<std::size_t>(std::min<sqlite3_int64>(amount, s.have - offset)));
    return offset + amount <= s.size ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}
int write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int sync(sqlite3_file*, int) { return SQLITE_OK; }
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    *size = reinterpret_cast<File*>(f)->served->size;
    return SQLITE_OK;
}
// Nothing else shares this file, so locking is a no-op; it serves as both lock and unlock in the
// table below.
int lock(sqlite3_file*, int) { return SQLITE_OK; }
int checkReserved(sqlite3_file*, int* out) {
    *out = 0;
    return SQLITE_OK;
}
// NOTFOUND for every file control, so SQLite uses its defaults.
int control(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int sectorSize(sqlite3_file*) { return 512; }
// IMMUTABLE tells SQLite the content cannot change, so it takes no locks and does not look for a
// hot journal.
int characteristics(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE; }

// Version 1 methods. The shared-memory and memory-mapping slots are null, so neither a write-ahead
// log nor mapping can be used.
const sqlite3_io_methods methods = {1,    &close, &read,      &write, &truncate,      &sync, &fileSize,
                                    &lock, &lock, &checkReserved, &control, &sectorSize, &characteristics,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Only the main database can be opened, and only while `opening` is set. Journals and temporary
// files are refused, and the file reports itself read-only.
int open(sqlite3_vfs*, const char*, sqlite3_file* f, int flags, int* outFlags) {
    if (!opening || !(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = &methods;
    file->served = opening;
    if (outFlags) *outFlags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}
int remove(sqlite3_vfs*, const char*, int) { return SQLITE_OK; }  // nothing is ever written
int access(sqlite3_vfs*, const char*, int, int* out) {
    *out = 0;  // no journal, no write-ahead log
    return SQLITE_OK;
}
// The name passes through unchanged, since no real path lies behind it.
int fullName(sqlite3_vfs*, const char* name, int n, char* out) {
    sqlite3_snprintf(n, out, "%s", name);
    return SQLITE_OK;
}

constexpr const char* kName = "cantorelle-file-start";

// Registered once, beside the system's own.
void registerOnce() {
    // Copies the default VFS and overrides its file calls. iVersion 1 keeps SQLite from calling
    // the newer system-call methods the copy still points at. Registered with 0, so it is not the
    // default and only opens that name it use it.
    static std::once_flag once;
    static sqlite3_vfs vfs;
    std::call_once(once, [] {
        sqlite3_initialize();
        vfs = *sqlite3_vfs_find(nullptr);  // time, randomness and sleep as the system's
        vfs.iVersion = 1;
        vfs.szOsFile = sizeof(File);
        vfs.zName = kName;
        vfs.pNext = nullptr;
        vfs.xOpen = &open;
        vfs.xDelete = &remove;
        vfs.xAccess = &access;
        vfs.xFullPathname = &fullName;
        sqlite3_vfs_register(&vfs, 0);
    });
}

}  // namespace prefix

}  // namespace

// A refusal carries a reason and size 0. Success leaves `problem` empty and `size` as the header
// gives it.
RecordFileStart checkRecordFileStart(RecordFile& file, std::string_view start) {
    RecordFileStart r;
    auto refuse = [&](std::string why) {
        r.problem = std::move(why);
        r.size = 0;
        return r;
    };
    // The header of the file format (its first 100 bytes): the page size, and the number of
    // pages, which counts only when the change counter it was written with is current.
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0};
    // Fewer than 100 bytes cannot hold the header.
    if (start.size() < 100 || std::memcmp(start.data(), kMagic, sizeof kMagic) != 0)
        return refuse("it is no record file");
    const auto* h = reinterpret_cast<const unsigned char*>(start.data());
    // The 16-bit page size at byte 16, where 1 stands for 65536.
    std::uint32_t pageSize = static_cast<std::uint32_t>(h[16]) << 8 | h[17];
    if (pageSize == 1) pageSize = 65536;
    const std::uint32_t pages = bigEndian32(h + 28);
    // The page size must be a power of two of at least 512, and the page count must be nonzero and
    // current.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || pages == 0 ||
        bigEndian32(h + 24) != bigEndian32(h + 92))
        return refuse("its header does not give its size");
    // A page size of 4096 with 256 pages gives 1,048,576 bytes.
    r.size = static_cast<std::uint64_t>(pageSize) * pages;

    // Read as a file of the rollback journal, as the engine writes them.
    std::string copy(start.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(start.size(), r.size))));
    // Bytes 18 and 19 are the write and read format versions. Setting both to 1 marks legacy
    // journal mode, so a file written with a write-ahead log can still be read through a VFS that
    // has none.
    copy[18] = copy[19] = 1;
    prefix::registerOnce();
    const prefix::Served served{reinterpret_cast<const unsigned char*>(copy.data()),
                                static_cast<sqlite3_int64>(copy.size()), static_cast<sqlite3_int64>(r.size)};
    std::unique_ptr<Connection> c;
    // `served` and `copy` must outlive the connection, which is reset before any return.
    prefix::opening = &served;
    const int opened = Connection::open("file-start", true, false, c, nullptr, prefix::kName);
    prefix::opening = nullptr;
    if (opened != SQLITE_OK) return refuse("there is not enough memory to read it");
    // Only the declarations are read; nothing the file holds is run.
    sqlite3_db_config(c->db(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(c->db(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    const std::string unread = "its declarations cannot be read from its first " + std::to_string(copy.size()) + " bytes";
    // Reading sqlite_schema makes SQLite parse the declarations. If the pages holding them lie
    // beyond the bytes given, they read as zeros and this fails.
    if (c->exec("SELECT count(*) FROM sqlite_schema") != SQLITE_OK) return refuse(unread);
    // The engine's own check of a file's layout and keys.
    std::vector<int> pending;
    // A fresh FileState for the same declaration, not the file's own, so the check leaves the open
    // file untouched.
    records::FileState declared(file, file.declaration(), file.fieldInfo());
    const int e = validate(declared, *c, &pending);
    c.reset();
    // validate() set the runtime's error; it is cleared so that only `problem` carries the reason.
    clearError();
    if (e == InvalidRecordDeclaration) return refuse("its record layout is not that of " + file.label());
    if (e == RebuildKeys) return refuse("its keys are not those of " + file.label());
    if (e != 0) return refuse(unread);
    return r;
}

// Drops every index on the data table except those SQLite made itself (whose sql is NULL). It then
// creates each key's index anew and clears the pending list, all in one transaction. A closed file
// gets a temporary connection, and a RebuildKeys result from validate() is exactly the case this
// repairs. Inside a transaction or stream, the work joins it rather than beginning its own.
void RecordFile::buildKeys() {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    clearError();
    if (!layoutValid(st)) return;
    std::unique_ptr<Connection> temp;
    Connection* c = st.conn();
    std::string schema = st.schema;
    if (!c) {
        if (connect(name(), false, st.busyMs, temp) != 0) return;
        int v = validate(st, *temp);
        // Any failure other than wrong keys stops here.
        if (v != 0 && v != RebuildKeys) return;
        c = temp.get();
        schema = "main";
    }
    bool own = !st.tx && !st.streaming;
    std::string q = "\"" + schema + "\".";
    if (own && c->exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        setSqliteError(c->db(), c->lastCode());
        return;
    }
    std::vector<std::string> names;
    int rc;
    {
        Stmt s(c->prepare("SELECT \"name\" FROM " + q +
                          "sqlite_schema WHERE \"type\"='index' AND \"tbl_name\"='data' AND \"sql\" IS NOT NULL"));
        rc = s ? SQLITE_OK : c->lastCode();
        while (s && (rc = s.step()) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    // Cached statements may refer to the indexes about to go.
    c->finalizeAll();
    std::string sql;
    for (const auto& n : names) {
        std::string quoted = "\"";
        // Names read from the file are quoted with inner double quotes doubled, so a"b becomes
        // "a""b".
        for (char ch : n) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        sql += "DROP INDEX " + q + quoted + "\";";
    }
    for (const auto& k : st.layout.keys) sql += k.createSql(schema) + ";";
    sql += st.layout.pendingKeysSql(schema, {});
    if (rc == SQLITE_OK) rc = c->exec(sql.c_str());
    if (rc == SQLITE_OK && own) rc = c->exec("COMMIT");
    if (rc != SQLITE_OK) {
        setSqliteError(c->db(), rc);
        int keep = errorCode();
        std::string keepText = error();
        if (own) c->exec("ROLLBACK");
        setError(keep, keepText);
        return;
    }
    st.wrote();
    // Nothing is deferred now, so a later finishBulk() has nothing to build.
    st.bulk.deferred.clear();
    st.pendingNamed = false;
    clearError();
}

// Only RECOVER=<seconds> is understood, ignoring case and surrounding spaces. Any other option, or
// a number outside 0 to 999999, is ignored without an error. RECOVER=30 sets a 30,000 ms busy
// wait, applied at once unless a transaction has set its own.
void RecordFile::send(const std::string& option) {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    clearError();
    std::string o = upper(trim(option));
    auto eq = o.find('=');
    if (eq == std::string::npos || trim(o.substr(0, eq)) != "RECOVER") return;
    const std::optional<long long> seconds = parseNumber(o.substr(eq + 1));
    if (!seconds || *seconds < 0 || *seconds > 999999) return;
    st.busyMs = static_cast<int>(*seconds * 1000);
    if (st.own && !st.tx) st.own->setBusyTimeout(st.busyMs);
}

// Begins a deferred transaction on the file's own connection that holds adds until flush(),
// close() or logout() ends it. Does nothing when a transaction or stream is already open.
void RecordFile::stream() {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.requireOpen()) return;
    clearError();
    if (st.tx || st.streaming) return;
    if (st.own->exec("BEGIN") != SQLITE_OK) {
        setSqliteError(st.own->db(), st.own->lastCode());
        return;
    }
    bulkCache(*st.own, "main", st);
    st.startBulk();
    st.streaming = true;
}

// Commits the stream. If that fails, the stream stays open with the error set.
void RecordFile::flush() {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    if (!st.requireOpen()) return;
    clearError();
    if (!st.streaming) return;
    endStream(st);
}

// Turning it on only marks the session: transactions and streams begun afterwards leave their
// dropped indexes unbuilt between them. Turning it off builds what is left at once when no
// transaction or stream is open.
void RecordFile::bulkAdding(bool on) {
    FileState& st = *impl_;
    std::lock_guard g(st.mu);
    clearError();
    if (!st.requireOpen()) return;
    if (on) {
        st.bulkSession = true;
        return;
    }
    st.bulkSession = false;
    // Inside a transaction or stream its commit builds them.
    st.buildPending();
}

// Only clears the error.
void RecordFile::watch() { clearError(); }

void RecordFile::clearBuffer() { clearValues(); }

void RecordFile::clearCurrent() {
    std::lock_guard g(impl_->mu);
    impl_->noCurrent();
}

// ---------------------------------------------------------------------------------------
// Transactions

bool logout(int seconds, std::initializer_list<RecordFile*> list) {
    txGuard.armed = true;  // the thread's guard now exists and will run at its end
    clearError();
    // One transaction per thread; a second logout() before commit() or rollback() fails.
    if (currentTx) {
        setError(56, "Logout Already Active");
        return false;
    }
    // Null entries and repeats are dropped, and the rest keep their order. The first file's path
    // becomes the dedicated connection's main database.
    std::vector<FileState*> files;
    for (RecordFile* f : list) {
        if (!f) continue;
        FileState* st = f->impl_.get();
        if (std::find(files.begin(), files.end(), st) == files.end()) files.push_back(st);
    }
    if (files.empty()) {
        setError(NotOpen);
        return false;
    }
    for (FileState* st : files) {
        std::lock_guard g(st->mu);
        if (!st->own) {
            setError(NotOpen);
            return false;
        }
        // An open stream is committed first, so its adds are not part of this transaction.
        if (st->streaming && !endStream(*st)) return false;
    }
    // How long BEGIN IMMEDIATE and later statements wait for a lock; 0 or less means no wait, and
    // 5 seconds gives 5000 ms.
    int ms = seconds > 0 ? seconds * 1000 : 0;
    auto t = std::make_unique<Transaction>();
    t->files = files;
    std::vector<std::string> schemas(files.size(), "main");
    // With one file, its own connection, already configured, takes the write lock.
    if (files.size() == 1) {
        FileState* st = files[0];
        std::lock_guard g(st->mu);
        st->own->setBusyTimeout(ms);
        if (st->own->exec("BEGIN IMMEDIATE") != SQLITE_OK) {
            setSqliteError(st->own->db(), st->own->lastCode());
            st->own->setBusyTimeout(st->busyMs);
            return false;
        }
        bulkCache(*st->own, "main", *st);
        t->single = st;
    } else {
        // One connection with every file attached: SQLite then commits them together,
        // through a super-journal, all or nothing even across a crash.
        int sys = 0;
        int rc = Connection::open(files[0]->path, false, false, t->dedicated, &sys);
        if (rc != SQLITE_OK) {
            openFailed(files[0]->path, sys, rc);
            return false;
        }
        Connection& c = *t->dedicated;
        c.setBusyTimeout(ms);
        if ((rc = configure(c, "main")) != SQLITE_OK) {
            setSqliteError(c.db(), rc);
            return false;
        }
        std::unordered_map<std::string, std::string> byPath{{files[0]->path, "main"}};
        for (std::size_t i = 1; i < files.size(); ++i) {
            // A path given by two instances is attached once, and both share its schema name.
            // Otherwise the file at index i becomes schema "f" followed by i, for example "f2".
            auto& s = byPath[files[i]->path];
            if (s.empty()) {
                s = "f" + std::to_string(i);
                {
                    Stmt a(c.prepare("ATTACH DATABASE ? AS \"" + s + "\""));
                    Value p(files[i]->path);
                    if (a) a.bind(1, p);
                    rc = a ? a.step() : c.lastCode();
                }
                // A completed ATTACH returns DONE, and the attached schema then gets the same
                // settings as main.
                if (rc == SQLITE_DONE) rc = configure(c, s);
                if (rc != SQLITE_OK) {
                    setSqliteError(c.db(), rc);
                    return false;
                }
            }
            schemas[i] = s;
        }
        c.finalizeAll();  // the ATTACH statements
        for (std::size_t i = 0; i < files.size(); ++i) bulkCache(c, schemas[i], *files[i]);
        // Every failure up to here leaves `t` to be freed by its unique_ptr, with no file yet
        // changed.
        if (c.exec("BEGIN IMMEDIATE") != SQLITE_OK) {
            setSqliteError(c.db(), c.lastCode());
            return false;
        }
    }
    // From here nothing can fail. Each file is switched onto the transaction, saves its current
    // record for a rollback, and checks again which keys are missing.
    Transaction* tp = t.release();
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileState* st = files[i];
        std::lock_guard g(st->mu);
        st->tx = tp;
        if (tp->dedicated) {
            st->routed = tp->dedicated.get();
            st->schema = schemas[i];
        }
        st->txSavedHasCur = st->hasCur;
        st->txSavedRec = st->cur.rec;
        st->txSavedChg = st->cur.chg;
        st->curFromTx = false;
        st->countKnown = false;
        st->startBulk();
        st->seq.invalidate();
    }
    currentTx = tp;
    clearError();
    return true;
}

// Without a transaction it does nothing. The order is fixed: each file's deferred keys are built
// (or named pending), then every schema's count row is changed, then COMMIT. Any failure rolls the
// whole transaction back and reports the first error.
void commit() {
    Transaction* t = currentTx;
    if (!t) {
        clearError();
        return;
    }
    Connection* c = t->conn();
    if (!c) {
        endTransaction(t, false);
        setError(NotOpen);
        return;
    }
    for (FileState* st : t->files) {
        std::lock_guard g(st->mu);
        if (st->tx == t && st->finishBulk() != 0) {
            int code = errorCode();
            std::string text = error();
            c->exec("ROLLBACK");
            endTransaction(t, false);
            setError(code, text);
            return;
        }
    }
    int rc = SQLITE_OK;
    for (const auto& [schema, delta] : t->counts)
        if (rc == SQLITE_OK) rc = changeCount(*c, schema, delta);
    if (rc == SQLITE_OK) rc = c->exec("COMMIT");
    if (rc != SQLITE_OK) {
        setSqliteError(c->db(), rc);
        int code = errorCode();
        std::string text = error();
        // A file-system error's own code and text are saved before the ROLLBACK and set again
        // after it.
        int fcode = fileErrorCode();
        std::string ftext = fileError();
        c->exec("ROLLBACK");
        endTransaction(t, false);
        if (code == FileSystemError)
            setFileSystemError(fcode, ftext);
        else
            setError(code, text);
        return;
    }
    endTransaction(t, true);
    clearError();
}

// Without a transaction it does nothing and leaves the error as it is.
void rollback() {
    Transaction* t = currentTx;
    if (!t) return;
    if (Connection* c = t->conn()) c->exec("ROLLBACK");
    endTransaction(t, false);
    clearError();
}

bool inTransaction() { return currentTx != nullptr; }

// True when any instance in this process has the path open, either under the same absolute name
// or, if the path exists, with the same device and inode, so another name or link for the file
// counts too.
bool recordFileOpenHere(const std::string& path) {
    const std::string abs = absolutePath(clip(path));
    struct stat target {};
    const bool known = ::stat(abs.c_str(), &target) == 0;
    std::lock_guard g(registryMutex);
    for (const auto& [open, state] : registry()) {
        if (open == abs) return true;
        struct stat st {};
        if (known && ::stat(open.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
            return true;
    }
    return false;
}

// The entry leaves the registry first, and each instance is marked unregistered, so its own later
// close or destruction skips the registry. Only instances opened by the calling thread end their
// transaction; the others are only detached from it.
void closeEverywhere(const std::string& path) {
    std::string abs = absolutePath(clip(path));
    std::lock_guard g(registryMutex);
    auto it = registry().find(abs);
    if (it == registry().end()) return;
    auto instances = it->second->instances;
    registry().erase(it);
    for (FileState* st : instances) {
        std::lock_guard g2(st->mu);
        st->registered = false;
        st->closeLocked(st->owner == std::this_thread::get_id());
    }
}

}  // namespace rt
