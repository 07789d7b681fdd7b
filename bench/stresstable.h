// The benchmarks' shared table of rows: STRESSTE, ID N(10,0) and NAME C(30),
// as a .DBF file written byte by byte as the format lays it out and as a
// native SQLite table holding the same rows; and the process's memory
// figures.  Header only, for the bench executables.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "data/query.h"

namespace bench {

inline std::string NameOf(long i) { return "Customer number " + std::to_string(i); }

inline void WriteStressDbf(const std::string& path, long rows) {
    const unsigned headerLength = 32 + 2 * 32 + 1, recordLength = 1 + 10 + 30;
    std::string h(headerLength, '\0');
    h[0] = 0x03, h[1] = 124, h[2] = 1, h[3] = 1;
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((rows >> (8 * i)) & 0xFF);
    h[8] = static_cast<char>(headerLength), h[9] = static_cast<char>(headerLength >> 8);
    h[10] = static_cast<char>(recordLength);
    std::memcpy(&h[32], "ID", 2), h[32 + 11] = 'N', h[32 + 16] = 10;
    std::memcpy(&h[64], "NAME", 4), h[64 + 11] = 'C', h[64 + 16] = 30;
    h[headerLength - 1] = 0x0D;
    std::ofstream out(path, std::ios::binary);
    out << h;
    char rec[64];
    for (long i = 1; i <= rows; ++i) {
        std::snprintf(rec, sizeof rec, " %10ld%-30s", i, NameOf(i).c_str());
        out.write(rec, recordLength);
    }
    out.put('\x1A');
}

inline void WriteStressSqlite(const std::string& path, long rows) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; CREATE TABLE stresste(id INTEGER, name TEXT); BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO stresste VALUES (?1, ?2)", -1, &ins, nullptr);
    for (long i = 1; i <= rows; ++i) {
        std::string name = NameOf(i);
        sqlite3_bind_int64(ins, 1, i);
        sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A figure of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" now).
inline long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}
// Resets the peak to the current size.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A new temporary directory that holds the library's settings and data
// files (HOME and the INI and XDG variables point into it, not at the
// user's) and the table as STRESSTE.DBF and native.db; false on failure.
inline bool MakeStressHome(const char* prefix, long rows, std::string* dir) {
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    *dir = pattern;
    setenv("HOME", dir->c_str(), 1);
    setenv("USER_INI", (*dir + "/USER.INI").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (*dir + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (*dir + "/data").c_str(), 1);
    WriteStressDbf(*dir + "/STRESSTE.DBF", rows);
    WriteStressSqlite(*dir + "/native.db", rows);
    return true;
}

// The catalog of the benchmarks that read the table through queries: the
// one table "Stress" (ID and Name) over STRESSTE.DBF in dir.
class StressCatalog : public KVQUERYCATALOG {
public:
    explicit StressCatalog(const std::string* dir) : dir_(dir) {}
    long LoadTable(KVDATABASE*, const char*, KVQUERYTABLEDEF& out) override {
        out.name.Str("Stress");
        out.physicalName.Str((*dir_ + "/STRESSTE").c_str());
        out.dataSource.Str("DSN=QEDBF;");
        const char* names[2][2] = {{"ID", "ID"}, {"Name", "NAME"}};
        for (int i = 0; i < 2; ++i) {
            auto* c = new KVQUERYTABLECOLUMN;
            c->name.Str(names[i][0]);
            c->physicalName.Str(names[i][1]);
            c->type = i ? DATATYPE_STRING : DATATYPE_NUMBER;
            c->length = i ? 30 : 32;
            out.columns.Add(c);
        }
        return 0;
    }

private:
    const std::string* dir_;
};

} // namespace bench
