// SPDX-License-Identifier: MIT
#include "catalogue_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "document.h"
#include "file_list.h"
#include "photo_read.h"
#include "shared_library.h"
#include "show_output.h"
#include "text_codec.h"

namespace norvane::cli {

namespace {

// SQLite's functions that the catalogue calls, each by its name without the
// "sqlite3_" before it. The library is opened when a catalogue is first
// opened (layer/base/shared_library.h), not linked: show and set never load
// it, and loading it was a third of the instructions of a small photo's show.
#define NORVANE_SQLITE_FUNCTIONS(X)                                                                          \
    X(bind_blob64)                                                                                           \
    X(bind_int64)                                                                                            \
    X(bind_null)                                                                                             \
    X(bind_text64)                                                                                           \
    X(busy_timeout)                                                                                          \
    X(changes)                                                                                               \
    X(clear_bindings)                                                                                        \
    X(close)                                                                                                 \
    X(column_blob)                                                                                           \
    X(column_bytes)                                                                                          \
    X(column_int64)                                                                                          \
    X(column_text)                                                                                           \
    X(errmsg)                                                                                                \
    X(exec)                                                                                                  \
    X(extended_result_codes)                                                                                 \
    X(finalize)                                                                                              \
    X(free)                                                                                                  \
    X(open_v2)                                                                                               \
    X(prepare_v2)                                                                                            \
    X(reset)                                                                                                 \
    X(step)

struct SqliteFunctions {
#define NORVANE_SQLITE_POINTER(name) decltype(&::sqlite3_##name) name = nullptr;
    NORVANE_SQLITE_FUNCTIONS(NORVANE_SQLITE_POINTER)
#undef NORVANE_SQLITE_POINTER
};

SqliteFunctions g_sql;

const SqliteFunctions& Sql()
{
    return g_sql;
}

// Opens the library once and finds every function; false with *error when
// it or one of them is missing.
bool OpenSqlite(std::string* error)
{
    static std::string why;
    static const bool ready = [] {
        void* library = shared_library::Open(NORVANE_SQLITE_SONAME, &why);
        if (library == nullptr)
            return false;
#define NORVANE_SQLITE_FIND(name)                                                                            \
    g_sql.name = reinterpret_cast<decltype(g_sql.name)>(shared_library::Find(library, "sqlite3_" #name));    \
    if (g_sql.name == nullptr) {                                                                             \
        why = std::string(NORVANE_SQLITE_SONAME) + " has no sqlite3_" #name;                                 \
        return false;                                                                                        \
    }
        NORVANE_SQLITE_FUNCTIONS(NORVANE_SQLITE_FIND)
#undef NORVANE_SQLITE_FIND
        return true;
    }();
    if (!ready && error != nullptr)
        *error = why;
    return ready;
}

// Photos read together, then written in one transaction: big enough that a
// transaction's cost is spread, small enough that a refresh beside this one
// waits for the database only briefly.
constexpr std::size_t kChunk = 512;
// A refresh beside this one holds the database for one chunk's rows.
constexpr int kBusyMs = 60'000;

class Statement {
public:
    Statement(sqlite3* db, const char* sql, std::string* error)
    {
        if (Sql().prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK && error)
            *error = Sql().errmsg(db);
    }
    ~Statement() { Sql().finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

    void Blob(int i, std::string_view bytes)
    {
        Sql().bind_blob64(m_stmt, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    void Text(int i, std::string_view text)
    {
        Sql().bind_text64(m_stmt, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void Int(int i, std::int64_t v) { Sql().bind_int64(m_stmt, i, v); }
    void Null(int i) { Sql().bind_null(m_stmt, i); }

    std::string ColumnBytes(int i) const
    {
        const auto* p = static_cast<const char*>(Sql().column_blob(m_stmt, i));
        return p ? std::string(p, static_cast<std::size_t>(Sql().column_bytes(m_stmt, i))) : std::string();
    }
    std::int64_t ColumnInt(int i) const { return Sql().column_int64(m_stmt, i); }

    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return Sql().step(m_stmt); }
    void Reset()
    {
        Sql().reset(m_stmt);
        Sql().clear_bindings(m_stmt);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

std::string Joined(const std::vector<std::string>& columns, const char* before, const char* after)
{
    std::string s;
    for (const auto& c : columns)
        s += (s.empty() ? "" : ", ") + std::string(before) + c + after;
    return s;
}

// A file's identity and times as the system gives them.
PhotoStamp StampOf(const struct stat& st)
{
    PhotoStamp stamp;
    stamp.device = static_cast<std::int64_t>(st.st_dev);
    stamp.inode = static_cast<std::int64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return stamp;
}

// A photo to read, and what its row then holds.
struct Pending {
    std::string path;
    PhotoStamp stamp;
    // Filled in by the read:
    std::string error;
    bool iptc = false;
    std::string document;
    std::vector<std::string> columns;
};

void ReadPending(Pending& p)
{
    ops::PhotoRead read;
    ops::ReadPhoto(p.path, read);
    p.error = read.error;
    p.iptc = read.iptc;
    p.document = FileToJson({p.path, read.error, read.iptc, &read.record,
                             read.error.empty() ? &read.sources : nullptr})
                     .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!p.error.empty())
        return;
    p.columns.push_back(BytesToText(p.path));
    for (const IptcField& field : kFields)
        p.columns.push_back(field.IsList() ? ListCell(ops::ItemsOf(read.record, field))
                                           : ops::TextOf(read.record, field));
}

// The photos of a chunk are read side by side: a first catalogue reads every
// photo, and one thread would leave the disk and the other cores idle.
void ReadAll(std::vector<Pending>& pending)
{
    const std::size_t threads =
        std::min<std::size_t>({pending.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    if (threads <= 1) {
        for (auto& p : pending)
            ReadPending(p);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < pending.size();)
                ReadPending(pending[i]);
        });
    for (auto& t : pool)
        t.join();
}

// The rows under a tree: the tree itself when it is a file, and every path
// below it when it is a directory. A path's bytes compare as bytes (BLOB),
// so "below" is the range from "tree/" up to "tree0" ('0' follows '/').
std::pair<std::string, std::string> RangeBelow(const std::string& tree)
{
    std::string low = tree;
    if (low.empty() || low.back() != '/')
        low += '/';
    std::string high = low;
    high.back() = '0';
    return {low, high};
}

bool IsBelow(const std::string& path, const std::string& dir)
{
    const auto [low, high] = RangeBelow(dir);
    return path.compare(0, low.size(), low) == 0;
}

} // namespace

std::vector<std::string> CatalogueColumns()
{
    std::vector<std::string> columns{"file"};
    for (const IptcField& field : kFields)
        columns.emplace_back(field.key);
    return columns;
}

Catalogue::~Catalogue()
{
    if (m_db != nullptr)
        Sql().close(m_db);
}

bool Catalogue::Exec(const char* sql, std::string* error)
{
    char* message = nullptr;
    if (Sql().exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = message ? message : Sql().errmsg(m_db);
    Sql().free(message);
    return false;
}

bool Catalogue::Open(const std::string& path, bool forWriting, std::string* error)
{
    if (!OpenSqlite(error))
        return false;
    const int flags = forWriting ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (Sql().open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        *error = m_db ? Sql().errmsg(m_db) : "out of memory";
        return false;
    }
    Sql().extended_result_codes(m_db, 1);
    Sql().busy_timeout(m_db, kBusyMs);
    // WAL: a search reads while a refresh writes, and two refreshes take
    // turns by chunk. A crash loses at most the last chunk, which the next
    // refresh reads again.
    if (forWriting && !(UseWal(error) && Exec("PRAGMA synchronous = NORMAL", error)))
        return false;
    if (forWriting)
        return MakeTables(error);
    Statement check(m_db, "SELECT value FROM catalogue WHERE key = 'columns'", error);
    if (!check || check.Step() != SQLITE_ROW) {
        *error = "this is no catalogue of photos";
        return false;
    }
    return true;
}

bool Catalogue::UseWal(std::string* error)
{
    // The mode is the database's and stays: a change is needed once. Two
    // runs making the database at once may find it locked for the change
    // without waiting (SQLite's busy handler is not asked there): the
    // change is tried again until the other is through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMs);
    for (;;) {
        Statement mode(m_db, "PRAGMA journal_mode = WAL", error);
        const int rc = mode ? mode.Step() : SQLITE_ERROR;
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(Sql().column_text(mode.get(), 0));
            if (text && std::string_view(text) == "wal")
                return true;
        }
        if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED && rc != SQLITE_ROW) {
            *error = Sql().errmsg(m_db);
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            *error = rc == SQLITE_ROW ? "the database cannot take the WAL mode" : Sql().errmsg(m_db);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Catalogue::MakeTables(std::string* error)
{
    const std::vector<std::string> columns = CatalogueColumns();
    const std::string wanted = Joined(columns, "", "");
    if (!Exec("BEGIN IMMEDIATE", error))
        return false;
    bool ok = Exec("CREATE TABLE IF NOT EXISTS catalogue(key TEXT PRIMARY KEY, value TEXT NOT NULL)", error);
    std::string had;
    if (ok) {
        Statement q(m_db, "SELECT value FROM catalogue WHERE key = 'columns'", error);
        ok = bool(q);
        if (ok && q.Step() == SQLITE_ROW)
            had = reinterpret_cast<const char*>(Sql().column_text(q.get(), 0));
    }
    if (ok && had != wanted) {
        // Made with other fields (or not at all): made anew, so that every
        // photo is read once more into the columns it now has.
        const std::string fts = "CREATE VIRTUAL TABLE fields USING fts5(" + Joined(columns, "", "") +
                                ", tokenize = 'unicode61 remove_diacritics 2')";
        // The photos' stamps apart from their documents: a refresh reads
        // every stamp under its trees, and only those.
        ok = Exec("DROP TABLE IF EXISTS fields; DROP TABLE IF EXISTS documents; DROP TABLE IF EXISTS photos;"
                  "CREATE TABLE photos(id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE,"
                  " device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL,"
                  " modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL,"
                  " iptc INTEGER NOT NULL, error TEXT);"
                  "CREATE TABLE documents(id INTEGER PRIMARY KEY, document TEXT NOT NULL);"
                  "CREATE TRIGGER photo_gone AFTER DELETE ON photos BEGIN"
                  " DELETE FROM fields WHERE rowid = old.id; DELETE FROM documents WHERE id = old.id; END;",
                  error) &&
             Exec(fts.c_str(), error);
        if (ok) {
            Statement put(m_db, "INSERT OR REPLACE INTO catalogue(key, value) VALUES('columns', ?1)", error);
            put.Text(1, wanted);
            ok = put && put.Step() == SQLITE_DONE;
        }
    }
    if (!ok) {
        const std::string why = error ? *error : std::string();
        Exec("ROLLBACK", nullptr);
        if (error)
            *error = why.empty() ? Sql().errmsg(m_db) : why;
        return false;
    }
    return Exec("COMMIT", error);
}

bool Catalogue::Refresh(const std::vector<std::string>& trees,
                        const std::function<void(const std::string&, const std::string&)>& report,
                        CatalogueCounts& counts, std::string* error)
{
    // What the catalogue holds under the trees now.
    struct Known {
        std::int64_t id = 0;
        PhotoStamp stamp;
        bool seen = false;
    };
    std::unordered_map<std::string, Known> known;
    {
        Statement q(m_db,
                    "SELECT path, id, device, inode, size, modified_ns, changed_ns FROM photos"
                    " WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
                    error);
        if (!q || !Exec("BEGIN", error))
            return false;
        for (const auto& tree : trees) {
            const auto [low, high] = RangeBelow(tree);
            q.Blob(1, tree);
            q.Blob(2, low);
            q.Blob(3, high);
            int rc;
            while ((rc = q.Step()) == SQLITE_ROW)
                known[q.ColumnBytes(0)] = {
                    q.ColumnInt(1),
                    {q.ColumnInt(2), q.ColumnInt(3), q.ColumnInt(4), q.ColumnInt(5), q.ColumnInt(6)}};
            q.Reset();
            if (rc != SQLITE_DONE) {
                *error = Sql().errmsg(m_db);
                Exec("ROLLBACK", nullptr);
                return false;
            }
        }
        if (!Exec("COMMIT", error))
            return false;
    }

    const std::string columns = Joined(CatalogueColumns(), "", "");
    std::string marks;
    for (std::size_t i = 0, n = CatalogueColumns().size(); i < n; ++i)
        marks += ", ?" + std::to_string(i + 2);
    Statement upsert(m_db,
                     "INSERT INTO photos(path, device, inode, size, modified_ns, changed_ns, iptc, error)"
                     " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(path) DO UPDATE SET"
                     " device = excluded.device, inode = excluded.inode, size = excluded.size,"
                     " modified_ns = excluded.modified_ns, changed_ns = excluded.changed_ns,"
                     " iptc = excluded.iptc, error = excluded.error"
                     " RETURNING id",
                     error);
    Statement document(m_db, "INSERT OR REPLACE INTO documents(id, document) VALUES(?1, ?2)", error);
    Statement unindex(m_db, "DELETE FROM fields WHERE rowid = ?1", error);
    const std::string insertSql = "INSERT INTO fields(rowid, " + columns + ") VALUES(?1" + marks + ")";
    Statement index(m_db, insertSql.c_str(), error);
    if (!upsert || !document || !unindex || !index)
        return false;

    bool dbOk = true;
    const auto fail = [&] {
        if (dbOk)
            *error = Sql().errmsg(m_db);
        dbOk = false;
    };
    std::vector<Pending> pending;
    const auto flush = [&] {
        if (pending.empty() || !dbOk)
            return;
        ReadAll(pending);
        for (const auto& p : pending) {
            ++counts.read;
            if (!p.error.empty()) {
                ++counts.failed;
                report(p.path, p.error);
            }
        }
        if (!Exec("BEGIN IMMEDIATE", error)) {
            dbOk = false;
            return;
        }
        for (const auto& p : pending) {
            upsert.Blob(1, p.path);
            upsert.Int(2, p.stamp.device);
            upsert.Int(3, p.stamp.inode);
            upsert.Int(4, p.stamp.size);
            upsert.Int(5, p.stamp.modifiedNs);
            upsert.Int(6, p.stamp.changedNs);
            upsert.Int(7, p.iptc ? 1 : 0);
            if (p.error.empty())
                upsert.Null(8);
            else
                upsert.Text(8, p.error);
            if (upsert.Step() != SQLITE_ROW) {
                fail();
                break;
            }
            const std::int64_t id = upsert.ColumnInt(0);
            if (upsert.Step() != SQLITE_DONE) {
                fail();
                break;
            }
            upsert.Reset();
            document.Int(1, id);
            document.Text(2, p.document);
            if (document.Step() != SQLITE_DONE) {
                fail();
                break;
            }
            document.Reset();
            unindex.Int(1, id);
            if (unindex.Step() != SQLITE_DONE) {
                fail();
                break;
            }
            unindex.Reset();
            if (!p.error.empty())
                continue; // a photo that cannot be read has no fields to find
            index.Int(1, id);
            for (std::size_t c = 0; c < p.columns.size(); ++c)
                index.Text(static_cast<int>(c + 2), p.columns[c]);
            if (index.Step() != SQLITE_DONE) {
                fail();
                break;
            }
            index.Reset();
        }
        upsert.Reset();
        document.Reset();
        unindex.Reset();
        index.Reset();
        if (dbOk ? !Exec("COMMIT", error) : (Exec("ROLLBACK", nullptr), true))
            dbOk = false;
        pending.clear();
    };

    std::vector<std::string> unreadDirs; // their rows stay: the photos may still be there
    FileSources sources;
    sources.files = trees;
    sources.recursive = true;
    FileLister lister;
    if (!lister.Open(sources, error))
        return false;
    lister.ForEach([&](const ListedFile& listed) {
        if (!dbOk)
            return;
        if (!listed.error.empty()) {
            ++counts.failed;
            report(listed.path, listed.error);
            unreadDirs.push_back(listed.path);
            return;
        }
        struct stat st {};
        if (!listed.status && ::stat(listed.path.c_str(), &st) != 0) {
            ++counts.failed;
            report(listed.path, std::string("cannot examine the file: ") + std::strerror(errno));
            return;
        }
        const PhotoStamp stamp = StampOf(listed.status ? *listed.status : st);
        const auto it = known.find(listed.path);
        if (it != known.end()) {
            it->second.seen = true;
            if (it->second.stamp == stamp) {
                ++counts.unchanged;
                return;
            }
        }
        pending.push_back({listed.path, stamp, {}, false, {}, {}});
        if (pending.size() >= kChunk)
            flush();
    });
    flush();
    if (!dbOk)
        return false;

    // The rows of photos the walk no longer found. A row another refresh has
    // rewritten since this one looked (its photo came back) is not this
    // refresh's to remove, hence the stamp in the condition.
    Statement remove(m_db,
                     "DELETE FROM photos WHERE id = ?1 AND device = ?2 AND inode = ?3 AND size = ?4"
                     " AND modified_ns = ?5 AND changed_ns = ?6",
                     error);
    if (!remove || !Exec("BEGIN IMMEDIATE", error))
        return false;
    for (const auto& [path, k] : known) {
        if (k.seen || std::any_of(unreadDirs.begin(), unreadDirs.end(),
                                  [&](const std::string& dir) { return IsBelow(path, dir); }))
            continue;
        remove.Int(1, k.id);
        remove.Int(2, k.stamp.device);
        remove.Int(3, k.stamp.inode);
        remove.Int(4, k.stamp.size);
        remove.Int(5, k.stamp.modifiedNs);
        remove.Int(6, k.stamp.changedNs);
        if (remove.Step() != SQLITE_DONE) {
            *error = Sql().errmsg(m_db);
            Exec("ROLLBACK", nullptr);
            return false;
        }
        counts.removed += static_cast<std::size_t>(Sql().changes(m_db));
        remove.Reset();
    }
    return Exec("COMMIT", error);
}

bool Catalogue::Search(const std::string& query,
                       const std::function<void(const std::string& path, const std::string& document)>& hit,
                       std::string* error, bool* usage)
{
    *usage = false;
    Statement q(m_db,
                "SELECT p.path, d.document FROM fields JOIN photos p ON p.id = fields.rowid"
                " JOIN documents d ON d.id = p.id WHERE fields MATCH ?1 ORDER BY p.path",
                error);
    if (!q)
        return false;
    q.Text(1, query);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
        hit(q.ColumnBytes(0), reinterpret_cast<const char*>(Sql().column_text(q.get(), 1)));
    if (rc == SQLITE_DONE)
        return true;
    *error = Sql().errmsg(m_db);
    // FTS5 names a query it cannot parse or a column it does not have in
    // plain SQLITE_ERROR, which a broken database never gives here.
    *usage = (rc & 0xff) == SQLITE_ERROR;
    return false;
}

} // namespace norvane::cli
