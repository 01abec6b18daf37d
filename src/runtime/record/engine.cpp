/*
 * Supplies the SQLite side of the record engine. Every connection opened here gets the KEYTEXT
 * collation, built on compareKeyText, and the KEYHAS function, so text columns, key indexes and
 * text searches compare the way keys do. Connection caches prepared statements by their exact SQL
 * text and reads the database header's change counter straight from the file, at most once a
 * millisecond per schema. setSqliteError turns SQLite codes into the thread's runtime error.
 * Layout turns a declaration into table, index and meta-table SQL plus a signature string, and
 * positions are written and read back as a chain of typed tokens.
 */
#include "runtime/record/engine.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "runtime/error/error.h"
#include "runtime/text/text.h"

namespace rt {

// ---------------------------------------------------------------------------------------
// Key collation

namespace {
// Only a to z change; every byte of 0x80 and above is returned as it is.
inline unsigned char asciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// The collation callback; lengths are byte counts, and the user-data pointer is not used.
int keyCollation(void*, int na, const void* a, int nb, const void* b) {
    return records::compareKeyText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

// Whether every byte is below 0x80, eight at a time.
bool allAscii(const unsigned char* p, int n) {
    // memcpy reads eight bytes without needing alignment, and the mask tests the top bit of each.
    // A 9-byte field takes one word, then one byte in the tail loop.
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL) return false;
    }
    for (; i < n; ++i)
        if (p[i] & 0x80) return false;
    return true;
}

// Whether the plain ASCII field holds the text (upper case), letter case ignored.
bool asciiHolds(const unsigned char* f, int nf, const unsigned char* t, int nt) {
    // Needs nt >= 1, which keyHas ensures. Only the first text byte is matched in both cases
    // without folding, so positions that cannot start a match are skipped cheaply. Example: text
    // "AB" in field "xaB" matches at i = 1, since 'a' equals b and asciiUpper('B') equals 'B'.
    const unsigned char a = t[0], b = a >= 'A' && a <= 'Z' ? static_cast<unsigned char>(a + 32) : a;
    // i + nt <= nf keeps every f[i + j] inside the field.
    for (int i = 0; i + nt <= nf; ++i) {
        if (f[i] != a && f[i] != b) continue;
        int j = 1;
        while (j < nt && asciiUpper(f[i + j]) == t[j]) ++j;
        if (j == nt) return true;
    }
    return false;
}

// The field in upper case as the keys compare it, into `out`. Letters of two bytes (the
// accented Latin ones) stay two bytes, so they are upper-cased in place; anything else goes
// the general way.
void upperInto(const unsigned char* f, int nf, std::string& out) {
    out.clear();
    for (int i = 0; i < nf; ++i) {
        const unsigned char c = f[i];
        if (c < 0x80) {
            out += static_cast<char>(asciiUpper(c));
            continue;
        }
        // A two-byte UTF-8 lead (C2 to DF) followed by a continuation byte. C0 and C1, which only
        // start overlong forms, are left to the general way.
        if ((c & 0xE0) == 0xC0 && i + 1 < nf && (f[i + 1] & 0xC0) == 0x80 && c >= 0xC2) {
            // Example: é is C3 A9, which decodes to (3 << 6) | 0x29 = 0xE9. If upperChar gives
            // 0xC9, it is written back as C3 89.
            const char32_t u = upperChar((static_cast<char32_t>(c & 0x1F) << 6) | (f[i + 1] & 0x3F));
            // An upper case needing a different number of bytes fails this test and sends the
            // whole field the general way.
            if (u >= 0x80 && u < 0x800) {
                out += static_cast<char>(0xC0 | (u >> 6));
                out += static_cast<char>(0x80 | (u & 0x3F));
                ++i;
                continue;
            }
        }
        // Replaces everything built so far with the whole field upper-cased, covering longer
        // sequences and bytes that do not start a valid two-byte letter.
        out = upper(std::string_view(reinterpret_cast<const char*>(f), static_cast<std::size_t>(nf)));
        return;
    }
}

// KEYHAS(field, text): whether the field, upper-cased as the keys compare it, holds `text`
// (given in upper case) anywhere. Lets a search run inside SQLite on a key's own index.
void keyHas(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The text is asked for before the byte count, as SQLite requires for the count to describe
    // that UTF-8 text.
    const auto* f = sqlite3_value_text(argv[0]);
    const int nf = sqlite3_value_bytes(argv[0]);
    const auto* t = sqlite3_value_text(argv[1]);
    const int nt = sqlite3_value_bytes(argv[1]);
    // A NULL argument gives no text pointer and so no match.
    if (!f || !t) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // An empty text is held by every field.
    if (nt == 0) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    // Plain ASCII names (most of them) are searched in place.
    if (allAscii(f, nf)) {
        sqlite3_result_int(ctx, asciiHolds(f, nf, t, nt));
        return;
    }
    // One buffer per thread, reused from row to row instead of allocated for each.
    thread_local std::string field;
    upperInto(f, nf, field);
    sqlite3_result_int(ctx, field.find(std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(nt))) !=
                                std::string::npos);
}

// Ids start at 1 and come from an atomic counter, so connections opened on different threads never
// share one and 0 is never an id.
std::atomic<std::uint64_t> nextConnectionId{1};
}  // namespace

namespace records {
// Trailing blanks are dropped first, so "ab  " equals "AB". Bytes are folded only where they
// differ, and from the first byte of 0x80 or above the rest goes to compareNoCase. When one text
// is a prefix of the other, the shorter sorts first: "AB" < "ABC".
int compareKeyText(const char* a, int na, const char* b, int nb) {
    while (na > 0 && a[na - 1] == ' ') --na;
    while (nb > 0 && b[nb - 1] == ' ') --nb;
    int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x | y) & 0x80)  // from here on letters may be accented: the general rule
            return compareNoCase(std::string_view(a + i, na - i), std::string_view(b + i, nb - i));
        if (x != y) {
            x = asciiUpper(x);
            y = asciiUpper(y);
            if (x != y) return x < y ? -1 : 1;
        }
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

}  // namespace records

// ---------------------------------------------------------------------------------------
// Connection

int Connection::open(const std::string& path, bool readOnly, bool create, std::unique_ptr<Connection>& out,
                     int* sysErr, const char* vfs) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Connection> c(new Connection());
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
                SQLITE_OPEN_EXRESCODE | (create ? SQLITE_OPEN_CREATE : 0);
    // A failed open may still leave a handle. The error number is taken from it, and c's
    // destructor closes it.
    int rc = sqlite3_open_v2(path.c_str(), &c->db_, flags, vfs);
    if (rc != SQLITE_OK) {
        if (sysErr) *sysErr = c->db_ ? sqlite3_system_errno(c->db_) : 0;
        return rc;
    }
    c->id_ = nextConnectionId.fetch_add(1);
    sqlite3_extended_result_codes(c->db_, 1);
    // Both are registered on each connection because SQLite cannot prepare statements over a
    // column declared COLLATE KEYTEXT on a connection that lacks that collation.
    sqlite3_create_collation_v2(c->db_, "KEYTEXT", SQLITE_UTF8, nullptr, keyCollation, nullptr);
    sqlite3_create_function_v2(c->db_, "KEYHAS", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               keyHas, nullptr, nullptr, nullptr);
    out = std::move(c);
    return SQLITE_OK;
}

Connection::~Connection() {
    // Statements are finalized first; otherwise sqlite3_close_v2 would leave the connection open
    // until they were.
    finalizeAll();
    if (db_) sqlite3_close_v2(db_);
}

void Connection::finalizeAll() {
    for (auto& [sql, s] : cache_) sqlite3_finalize(s);
    cache_.clear();
}

// The same text returns the same statement, which must be reset (as Stmt does) before it is used
// again. A failed prepare caches nothing and leaves its code in lastCode_.
sqlite3_stmt* Connection::prepare(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    lastCode_ = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                                   nullptr);
    if (lastCode_ != SQLITE_OK) {
        if (s) sqlite3_finalize(s);
        return nullptr;
    }
    cache_.emplace(sql, s);
    return s;
}

int Connection::exec(const char* sql) { return lastCode_ = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

void Connection::setBusyTimeout(int ms) {
    // Kept so busyTimeout() can report it.
    busyMs_ = ms;
    sqlite3_busy_timeout(db_, ms);
}

// The four bytes at offset 24 of a SQLite file are its header's change counter, big-endian.
// Example: 00 00 01 02 gives 258.
std::uint32_t Connection::diskChangeCounter(const std::string& schema) {
    // Read at most once a millisecond: a scan serves thousands of rows a millisecond from
    // its batch, and another process's commit within that time is concurrent with it anyway.
    auto now = std::chrono::steady_clock::now();
    if (lastFile_ && schema == lastSchema_ && now - lastCounterAt_ < std::chrono::milliseconds(1))
        return lastCounter_;
    sqlite3_file* f = nullptr;
    if (lastFile_ && schema == lastSchema_) {
        f = lastFile_;
    } else {
        // The reference stores the lookup result in files_. A failed lookup stays nullptr and is
        // asked again the next time.
        sqlite3_file*& known = files_[schema];
        if (!known && sqlite3_file_control(db_, schema.c_str(), SQLITE_FCNTL_FILE_POINTER, &known) != SQLITE_OK)
            known = nullptr;
        f = known;
        lastSchema_ = schema;
        lastFile_ = f;
    }
    // With no file or no methods, and likewise on a failed read below, the result is 0.
    if (!f || !f->pMethods) return 0;
    unsigned char b[4] = {0, 0, 0, 0};
    if (f->pMethods->xRead(f, b, 4, 24) != SQLITE_OK) return 0;
    lastCounter_ = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    // Only a successful read restarts the one-millisecond window.
    lastCounterAt_ = now;
    return lastCounter_;
}

namespace records {

void Stmt::bind(int i, const Value& v) {
    // Index 0 is the integer and index 1 the text. SQLITE_STATIC means SQLite keeps no copy, so
    // the Value must outlive the step.
    if (v.index() == 0)
        sqlite3_bind_int64(s_, i, std::get<0>(v));
    else {
        const auto& t = std::get<1>(v);
        sqlite3_bind_text(s_, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    }
}

namespace {
// The errno of the last failed operation on a connection's files: the file (or its journal)
// keeps it, while the connection's own copy may have been overwritten by the calls that
// followed the failure (as after a write past a full disc during a commit).
int lastFileErrno(sqlite3* db) {
    // Schemas are walked by index until sqlite3_db_name gives null. For each, the database file is
    // asked before its journal, and the first non-zero errno is returned.
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i) {
        int e = 0;
        if (sqlite3_file_control(db, schema, SQLITE_FCNTL_LAST_ERRNO, &e) == SQLITE_OK && e != 0) return e;
        sqlite3_file* journal = nullptr;
        if (sqlite3_file_control(db, schema, SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK && journal &&
            journal->pMethods && journal->pMethods->xFileControl(journal, SQLITE_FCNTL_LAST_ERRNO, &e) == SQLITE_OK &&
            e != 0)
            return e;
    }
    return 0;
}
}  // namespace

void setSqliteError(sqlite3* db, int rc) {
    int sys = db ? sqlite3_system_errno(db) : 0;
    // The file's own errno is sought only for I/O and full-disk failures.
    if (sys == 0 && db && ((rc & 0xFF) == SQLITE_IOERR || (rc & 0xFF) == SQLITE_FULL)) sys = lastFileErrno(db);
    // SQLite reports a write that found no room as "full" and keeps no errno for it: the
    // system's own words for that are those of ENOSPC.
    if (sys == 0 && (rc & 0xFF) == SQLITE_FULL) sys = ENOSPC;
    // The low byte is the primary code under the extended code.
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: clearError(); return;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: setError(IsLocked); return;
    case SQLITE_CONSTRAINT: setError(DuplicateKey); return;
    case SQLITE_NOTADB: setError(InvalidRecordDeclaration); return;
    case SQLITE_CORRUPT: setError(RebuildKeys); return;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: setError(AccessDenied); return;
    default: break;
    }
    // ENOENT means a missing file only when the open itself failed; any other ENOENT is reported
    // as a file-system error.
    if (sys == ENOENT && (rc & 0xFF) == SQLITE_CANTOPEN) return setError(FileNotFound);
    if (sys == EACCES || sys == EPERM || sys == EROFS) return setError(AccessDenied);
    if (sys != 0) return setFileSystemError(sys);
    // With no errno, the text comes from the connection, or from the code alone when there is no
    // connection.
    setFileSystemError(0, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// ---------------------------------------------------------------------------------------
// Layout

namespace {
// Inner double quotes are doubled: a"b becomes "a""b".
std::string quote(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// Any type other than Text or Date gives 'I'.
char typeLetter(FieldType t) { return t == FieldType::Text ? 'T' : t == FieldType::Date ? 'D' : 'I'; }
}  // namespace

// Field order, types and sizes all enter the signature. Example: NAME text of 20, AGE signed
// integer of 4 and version "2" give "record-layout-1;NAME:T20;AGE:I4s;version=2".
Layout::Layout(const FileDeclaration& decl, const std::vector<FieldInfo>& f) : fields(f) {
    signature = "record-layout-1";
    for (const auto& fi : fields) {
        qcols.push_back(quote(fi.name));
        signature += ';' + fi.name + ':' + typeLetter(fi.type) + std::to_string(fi.size);
        if (fi.type == FieldType::Integer) signature += fi.isSigned ? 's' : 'u';
    }
    signature += ";version=" + decl.layoutVersion;
    for (const Key* k : decl.keys) {
        if (!k) continue;
        KeyPlan p;
        p.key = k;
        p.name = k->name;
        p.unique = k->unique;
        p.index = quote("key_" + k->name);
        for (const auto& fn : k->fields) {
            int found = -1;
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (equalNoCase(fields[i].name, fn)) found = static_cast<int>(i);
            if (found < 0) {
                invalid = "key " + k->name + " names an unknown field " + fn;
                // The plan is still added below, so keys keeps one entry for each non-null
                // declared key.
                break;
            }
            p.cols.push_back(found);
        }
        if (p.cols.empty() && invalid.empty()) invalid = "key " + k->name + " has no fields";
        std::string cond;
        for (int c : p.cols) {
            if (!cond.empty()) cond += " OR ";
            // A row is in the index only when at least one key column is not blank. COLLATE BINARY
            // makes a text of blanks count as not blank, whereas KEYTEXT would find it equal to
            // ''. Example: NAME text and ID integer give ("NAME"<>'' COLLATE BINARY OR "ID"<>0).
            cond += qcols[c] + (fields[c].type == FieldType::Text ? "<>'' COLLATE BINARY" : "<>0");
        }
        p.partial = "(" + cond + ")";
        for (int c : p.cols) p.columns += (p.columns.empty() ? "" : ",") + qcols[c];
        keys.push_back(std::move(p));
    }
}

// Matched by the Key object first, then by name ignoring case; -1 when neither matches.
int Layout::keyIndex(const Key& key) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].key == &key) return static_cast<int>(i);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (equalNoCase(keys[i].name, key.name)) return static_cast<int>(i);
    return -1;
}

std::string KeyPlan::createSql(const std::string& schema, bool ifMissing) const {
    // SQLite keeps an index's text from its name on: with an empty schema this is exactly
    // what the file holds, so open() can compare it.
    std::string s = unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    if (ifMissing) s += "IF NOT EXISTS ";
    // Example: "aux"."key_byName" ON "data"(...). SQLite looks up an index's table in the index's
    // own schema.
    if (!schema.empty()) s += quote(schema) + ".";
    return s + index + " ON \"data\"(" + columns + ") WHERE " + partial;
}

std::string Layout::tableSql(const std::string& schema) const {
    // _rec aliases the rowid, and AUTOINCREMENT keeps SQLite from reusing record numbers. Text
    // columns use KEYTEXT, so their comparisons and indexes follow compareKeyText, while dates and
    // integers are both stored as INTEGER.
    std::string s = "CREATE TABLE " + quote(schema) + ".\"data\"(\"_rec\" INTEGER PRIMARY KEY AUTOINCREMENT, \"_chg\" INTEGER NOT NULL DEFAULT 0";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        s += ", " + qcols[i];
        s += fields[i].type == FieldType::Text ? " TEXT NOT NULL DEFAULT '' COLLATE KEYTEXT"
                                               : " INTEGER NOT NULL DEFAULT 0";
    }
    return s + ")";
}

std::string Layout::keptCountSql(const std::string& schema) {
    const std::string q = quote(schema);
    return "INSERT OR REPLACE INTO " + q + ".\"meta\" VALUES('count',(SELECT count(*) FROM " + q +
           ".\"data\"));";
}

std::string Layout::pendingKeysSql(const std::string& schema, const std::vector<int>& pending) const {
    std::string names;
    // Names are joined by single blanks, and each k must be a valid index into keys.
    for (int k : pending) names += (names.empty() ? "" : " ") + keys[static_cast<std::size_t>(k)].name;
    if (names.empty()) return "DELETE FROM " + quote(schema) + ".\"meta\" WHERE \"name\"='pending-keys';";
    std::string text = "'";
    // Single quotes are doubled for the SQL literal: keys byName and byDate give 'byName byDate'.
    for (char c : names) text += c == '\'' ? std::string("''") : std::string(1, c);
    return "INSERT OR REPLACE INTO " + quote(schema) + ".\"meta\" VALUES('pending-keys'," + text + "');";
}

std::string Layout::countChangeSql(const std::string& schema) {
    // The delta is bound to ?, and CAST lets a count stored as text still be added to.
    return "UPDATE " + quote(schema) +
           ".\"meta\" SET \"value\"=CAST(\"value\" AS INTEGER)+? WHERE \"name\"='count'";
}

// ---------------------------------------------------------------------------------------
// Positions

void putToken(std::string& out, long long v) {
    // Example: -5 is written as "i-5;".
    out += 'i';
    out += std::to_string(v);
    out += ';';
}

void putToken(std::string& out, const std::string& s) {
    // Length-prefixed with no terminator, so the text may hold any byte, including ';' or '.'.
    // Example: "AB" becomes "s2:AB".
    out += 's';
    out += std::to_string(s.size());
    out += ':';
    out += s;
}

bool getToken(const std::string& in, std::size_t& at, Value& v) {
    // at moves only on success.
    if (at >= in.size()) return false;
    char kind = in[at];
    if (kind != 'i' && kind != 's') return false;
    std::size_t p = at + 1;
    bool neg = false;
    if (kind == 'i' && p < in.size() && in[p] == '-') {
        neg = true;
        ++p;
    }
    unsigned long long n = 0;
    std::size_t digits = 0;
    // At most 20 digits are read. A longer number leaves a digit where the separator is expected,
    // so it is refused.
    while (p < in.size() && in[p] >= '0' && in[p] <= '9' && digits < 20) {
        n = n * 10 + static_cast<unsigned>(in[p] - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || p >= in.size()) return false;
    if (kind == 'i') {
        if (in[p] != ';') return false;
        v = neg ? -static_cast<long long>(n) : static_cast<long long>(n);
        at = p + 1;
        return true;
    }
    // p is inside the text here, so the subtraction cannot wrap. A declared length longer than the
    // rest is refused.
    if (in[p] != ':' || in.size() - (p + 1) < n) return false;
    v = in.substr(p + 1, n);
    at = p + 1 + n;
    return true;
}

std::string encodePosition(const std::string& keyName, long long rec, const std::vector<Value>& vals) {
    // Example: key "K", record 7 and values {5, "AB"} give "Rs1:Ki7;i2;i5;s2:AB.".
    std::string out = "R";
    putToken(out, keyName);
    putToken(out, rec);
    putToken(out, static_cast<long long>(vals.size()));
    for (const auto& v : vals) {
        if (v.index() == 0)
            putToken(out, std::get<0>(v));
        else
            putToken(out, std::get<1>(v));
    }
    return out + '.';  // never ends in a blank, so a clipped copy still reads back
}

bool decodePosition(const std::string& text, std::size_t& at, std::string& keyName, long long& rec,
                    std::vector<Value>& vals) {
    // keyName, rec and at change only when the whole position reads back, but vals is already
    // cleared and filled on the way.
    if (at >= text.size() || text[at] != 'R') return false;
    std::size_t p = at + 1;
    Value name, r, n;
    if (!getToken(text, p, name) || name.index() != 1) return false;
    if (!getToken(text, p, r) || r.index() != 0) return false;
    if (!getToken(text, p, n) || n.index() != 0) return false;
    long long count = std::get<0>(n);
    // A count outside 0 to 64 is refused before any value is read.
    if (count < 0 || count > 64) return false;
    vals.clear();
    for (long long i = 0; i < count; ++i) {
        Value v;
        if (!getToken(text, p, v)) return false;
        vals.push_back(std::move(v));
    }
    if (p >= text.size() || text[p] != '.') return false;
    keyName = std::get<1>(name);
    rec = std::get<0>(r);
    at = p + 1;
    return true;
}

}  // namespace records
}  // namespace rt
