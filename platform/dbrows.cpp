// Rows by rowid, read ahead by worker threads with read connections of their own.
#include "platform/dbrows.h"

#include "platform/handoff.h"
#include "platform/sqlitefold.h"

#include <QFile>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <sched.h>
#include <sqlite3.h>
#include <thread>

namespace kostmo::store {

namespace {

constexpr size_t kChunk = 64; // rows a worker reads at a time
constexpr size_t kQueued = 4; // chunks a worker keeps ready
constexpr size_t kMaxWorkers = 4;

using Row = std::optional<std::vector<QVariant>>;

// The cores this process may run on.
size_t usableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

void readSerially(Connection& conn, const TableInfo& info, const std::vector<qint64>& rowids, const RowSink& take)
{
    Stmt st = conn.prepare(info.selectRow);
    for (qint64 rowid : rowids) {
        st.bindInt64(1, rowid);
        const Row row = st.step() ? Row(rowFields(st.get(), info)) : std::nullopt;
        st.reset();
        if (!take(rowid, row ? &*row : nullptr))
            return;
    }
}

struct Chunk {
    std::vector<Row> rows;
    std::exception_ptr failure; // the worker ends after it
};

// Reads every workers-th chunk of the rowids through a read connection of its own.
class Worker {
public:
    Worker(const QString& path, const TableInfo& info, const std::vector<qint64>& rowids, size_t first, size_t step)
        : m_path(path), m_info(info), m_rowids(rowids), m_first(first), m_step(step), m_thread([this] { run(); })
    {
    }

    ~Worker()
    {
        m_ready.stop();
        m_thread.join();
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Its next chunk, in turn (it hands one over for each of its chunks, or a failure last).
    Chunk take() { return std::move(*m_ready.take()); }

private:
    void run()
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        try {
            const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc != SQLITE_OK)
                failSqlite(db, rc, QStringLiteral("Die Datenbank kann nicht gelesen werden"));
            sqlite3_busy_timeout(db, busyTimeoutMs());
            // Rows come in no order of the file: a small cache keeps the upper levels of the tree.
            sqlite3_exec(db, "PRAGMA cache_size = -4096", nullptr, nullptr, nullptr);
            registerTextFunctions(db);
            int prc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            if (prc == SQLITE_OK)
                prc = sqlite3_prepare_v2(db, m_info.selectRow.c_str(), -1, &st, nullptr);
            if (prc != SQLITE_OK)
                failSqlite(db, prc, QStringLiteral("Datenbankzugriff fehlgeschlagen"));
            for (size_t c = m_first; c * kChunk < m_rowids.size(); c += m_step) {
                Chunk chunk;
                const size_t end = std::min(m_rowids.size(), (c + 1) * kChunk);
                chunk.rows.reserve(end - c * kChunk);
                for (size_t i = c * kChunk; i < end; ++i) {
                    sqlite3_bind_int64(st, 1, m_rowids[i]);
                    const int step = sqlite3_step(st);
                    if (step == SQLITE_ROW)
                        chunk.rows.emplace_back(rowFields(st, m_info));
                    else if (step == SQLITE_DONE)
                        chunk.rows.emplace_back(std::nullopt);
                    else
                        failSqlite(db, sqlite3_reset(st), QStringLiteral("Datenbankzugriff fehlgeschlagen"));
                    sqlite3_reset(st);
                }
                if (!m_ready.put(std::move(chunk)))
                    break; // stopped
            }
        } catch (...) {
            Chunk failed;
            failed.failure = std::current_exception();
            m_ready.put(std::move(failed));
        }
        sqlite3_finalize(st);
        if (db)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    const QString m_path;
    const TableInfo& m_info;
    const std::vector<qint64>& m_rowids;
    const size_t m_first;
    const size_t m_step;
    Handoff<Chunk> m_ready{kQueued};
    std::thread m_thread; // last: starts once everything above is made
};

} // namespace

void readRows(Connection& conn, const TableInfo& info, const std::vector<qint64>& rowids, const RowSink& take)
{
    conn.requireOpen();
    const size_t chunks = (rowids.size() + kChunk - 1) / kChunk;
    const size_t cores = usableCores();
    // The caller and whoever takes the rows from it keep two cores busy.
    const size_t workers = std::min({chunks, kMaxWorkers, cores > 2 ? cores - 2 : 1});
    if (chunks < 2 || !conn.unchangedTransaction()) {
        readSerially(conn, info, rowids, take);
        return;
    }
    std::vector<std::unique_ptr<Worker>> pool;
    for (size_t w = 0; w < workers; ++w)
        pool.push_back(std::make_unique<Worker>(conn.path(), info, rowids, w, workers));
    for (size_t c = 0; c < chunks; ++c) {
        const Chunk chunk = pool[c % workers]->take();
        if (chunk.failure)
            std::rethrow_exception(chunk.failure);
        for (size_t i = 0; i < chunk.rows.size(); ++i) {
            const Row& row = chunk.rows[i];
            if (!take(rowids[c * kChunk + i], row ? &*row : nullptr))
                return;
        }
    }
}

} // namespace kostmo::store
