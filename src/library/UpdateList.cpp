/*
 * Reads an update list's bytes as CSV and checks every record before keeping any. The first faulty
 * line clears the records and sets the problem, so a caller gets either the whole list or none of
 * it. ReadUpdateList reads the file through rt::InputFile within kUpdateListLimit and hands the
 * bytes to CheckUpdateList. The helpers plainName, masterFile and installedName judge each name.
 * Two sets of upper-cased names catch names repeated in any letter case.
 */
#include "library/UpdateList.h"

#include <unordered_set>

#include "library/UpdateInstall.h"
#include "runtime/files/csv.h"
#include "runtime/files/input_file.h"
#include "runtime/text/text.h"

// masterFile returns these exact spellings, so a data record's oldFile ends up spelled as written
// here.
const char* const kUpdatableMasterFiles[5] = {"MAIN.TPS", "DMAKE.TPS", "DISCS.TPS", "SARTIST.TPS", "STITLE.TPS"};

namespace {

constexpr std::size_t kNameLength = 20;

// A name from the server that becomes a file name in the installation folder.
bool plainName(const std::string& name) {
    // Example: ".hidden" fails on its leading dot, "MAIN.TPS." on its trailing dot, and a
    // 21-character name on its length.
    if (name.empty() || name.size() > kNameLength || name.front() == '.' || name.back() == ' ' ||
        name.back() == '.')
        return false;
    // Reading each byte as unsigned char makes bytes above 0x7E, such as those of UTF-8 text,
    // compare as large and be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7E || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    return true;
}

// The master file a name stands for, in its own case; "" when it is none of them.
std::string masterFile(const std::string& name) {
    // The match ignores letter case but returns the table's spelling, so "main.tps" gives
    // "MAIN.TPS".
    for (const char* m : kUpdatableMasterFiles)
        if (rt::equalNoCase(name, m)) return m;
    return {};
}

// Names a download must never take: the installation's own files, the install's work folder
// and its marker (the downloads go into that folder).
bool installedName(const std::string& name) {
    const std::string up = rt::upper(name);
    const auto dot = up.rfind('.');
    // The extension runs from the last dot, so "a.old.tps" gives ".TPS". A name without a dot has
    // no extension and is judged only by the folder and marker comparisons.
    const std::string ext = dot == std::string::npos ? std::string() : up.substr(dot);
    return ext == ".TPS" || ext == ".BAK" || ext == ".EXE" || ext == ".LST" || ext == ".INI" ||
           rt::equalNoCase(name, kUpdateWorkFolder) || rt::equalNoCase(name, kUpdateMarker);
}

}  // namespace

std::vector<const UpdateListRecord*> UpdateListCheck::dataRecords() const {
    std::vector<const UpdateListRecord*> out;
    // The pointers point into records, so they stay valid only while this check object is neither
    // changed nor destroyed.
    for (const UpdateListRecord& r : records)
        if (!r.revision) out.push_back(&r);
    return out;
}

UpdateListCheck ReadUpdateList(const std::string& path) {
    rt::InputFile in;
    std::string bytes;
    // A failure to open or to read leaves the records empty and puts the reader's own reason into
    // problem.
    if (!in.open(path, kUpdateListLimit) || !in.readAll(bytes))
        return UpdateListCheck{{}, "The update list " + path + " could not be read: " + in.problem()};
    return CheckUpdateList(bytes);
}

UpdateListCheck CheckUpdateList(std::string_view bytes) {
    UpdateListCheck c;
    // Clearing the records first means a refused check never returns records read before the
    // faulty line.
    auto refuse = [&](std::string why) {
        c.records.clear();
        c.problem = std::move(why);
        return c;
    };
    rt::CsvReader in;
    in.openBuffer(bytes);
    std::vector<std::string> f;
    std::unordered_set<std::string> newNames, oldNames;  // in upper case
    while (in.next(f)) {
        const std::string line = " (line " + std::to_string(in.lineNumber()) + ")";
        // A line with fewer than five fields is refused, while fields after the fifth are ignored.
        if (!in.wellFormed() || f.size() < 5) return refuse("The update list holds a line that cannot be read" + line + ".");
        // The fields are trimmed and taken in the order ACTION, VERSION, OLDFILE, NEWFILE; SIZE is
        // parsed separately below.
        UpdateListRecord r{rt::trim(f[0]), rt::trim(f[1]), rt::trim(f[2]), rt::trim(f[3]), 0, false};
        const std::string size = rt::trim(f[4]);
        const std::optional<long long> bytes = rt::parseNumber(size);
        // The size must fit a uint32, so it runs from 0 to 4294967295. "-1" and "5000000000" are
        // both refused.
        if (!bytes || *bytes < 0 || *bytes > 0xFFFFFFFFll)
            return refuse("The update list gives a size that is not a number: " + size + line);
        r.size = static_cast<std::uint32_t>(*bytes);
        if (!plainName(r.newFile) || !plainName(r.oldFile))
            return refuse("The update list names a file that is not a plain file name: " + r.newFile + " / " +
                          r.oldFile + line);
        // ".PGM" may appear anywhere in the name: "update.pgm" and "UPDATE.PGM" both mark a
        // program revision.
        r.revision = rt::upper(r.newFile).find(".PGM") != std::string::npos;
        // Revision records are checked here too, so no downloaded file can take an installed
        // file's name.
        if (installedName(r.newFile))
            return refuse("The update list would download over an installed file: " + r.newFile + line);
        // The set holds upper-cased names, so "a.dat" followed by "A.DAT" counts as a repeat,
        // across data and revision records alike.
        if (!newNames.insert(rt::upper(r.newFile)).second)
            return refuse("The update list names the update file " + r.newFile + " twice" + line + ".");
        // Only data records must replace a master file, and each master file only once. Revision
        // records keep their oldFile as written.
        if (!r.revision) {
            const std::string master = masterFile(r.oldFile);
            if (master.empty())
                return refuse("The update list would replace a file that is not a Main Tunelode data file: " +
                              r.oldFile + line);
            if (!oldNames.insert(master).second)
                return refuse("The update list replaces " + master + " twice" + line + ".");
            r.oldFile = master;
        }
        c.records.push_back(std::move(r));
    }
    // Any reader error found after the last line refuses the whole list, even when every record
    // read so far passed.
    if (in.error() != 0) return refuse("The update list could not be read.");
    if (c.records.empty()) return refuse("The update list is empty.");
    return c;
}
