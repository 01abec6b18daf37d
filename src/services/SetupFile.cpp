/*
 * Reads and writes INI setup files from a table of SetupKey entries. Each entry pairs a key name
 * with a getter that gives the text to write and a take function that stores a read value into its
 * setting. setupfile::number and setupfile::text build those entries. WriteSetupFile writes the
 * Version mark and then every key's value. ReadSetupFile checks the mark first, then feeds each
 * key its value from one batch read, and collects a SetupProblem for each number that fell back to
 * its initial value. SetupProblemsText and TellSetupRead turn the result into messages for the
 * host, and the two Ask functions wrap the file dialogs.
 */
#include "services/SetupFile.h"

#include <cstring>

#include "runtime/files/folder.h"
#include "runtime/files/ini.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"
#include "services/SplitFilePath.h"

namespace {

// Used as both the section name and the key name of the type mark.
constexpr const char* kVersion = "Version";
constexpr const char* kSettings = "Settings";
// What getIni gives for a key that is not there; no value read from a file equals it.
constexpr const char* kAbsent = "\x01\x02missing\x02\x01";
// Keys named in one message at most; the rest are counted.
constexpr std::size_t kProblemsShown = 12;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

namespace setupfile {

SetupKey number(const char* name, std::function<long long()> get, std::function<void(long long)> set,
                std::function<bool(long long)> inRange, long long initial) {
    SetupKey k;
    k.name = name;
    k.value = [get] { return std::to_string(get()); };
    k.take = [key = std::string(name), set, inRange, initial](const std::string& read,
                                                               bool missing) -> std::optional<SetupProblem> {
        // A missing or empty value is 0, as the profile reader gives it; 0 may be out of range.
        const bool empty = missing || read.find_first_not_of(" \t") == std::string::npos;
        // A value made only of blanks or tabs counts as empty and reads as 0; any other text that
        // parseNumber rejects gives no value.
        const std::optional<long long> v = empty ? std::optional<long long>(0) : rt::parseNumber(read);
        if (v && inRange(*v)) {
            set(*v);
            return std::nullopt;
        }
        set(initial);
        SetupProblem p;
        p.key = key;
        // With range 1..6 and initial 1, "abc" gives NotANumber, "9" gives OutOfRange and "" gives
        // Missing; each of them sets 1.
        p.kind = empty ? SetupProblem::Missing : v ? SetupProblem::OutOfRange : SetupProblem::NotANumber;
        p.read = missing ? std::string() : read;
        p.initial = std::to_string(initial);
        return p;
    };
    return k;
}

SetupKey text(const char* name, std::function<std::string()> get, std::function<void(const std::string&)> set,
              std::string blankMeans) {
    SetupKey k;
    k.name = name;
    k.value = std::move(get);
    k.take = [set, blankMeans](const std::string& read, bool missing) -> std::optional<SetupProblem> {
        // A line break inside a value reads as the writer writes it: a blank.
        std::string v = read;
        for (char& c : v)
            if (c == '\r' || c == '\n') c = ' ';
        // Text keys never report a problem. Only spaces count as blank here, so a value made only
        // of tabs is stored as read.
        const bool blank = missing || v.find_first_not_of(' ') == std::string::npos;
        set(blank ? blankMeans : v);
        return std::nullopt;
    };
    return k;
}

}  // namespace setupfile

std::string SetupFileName(const SetupFileType& type, const std::string& chosen) {
    return SplitFilePath(chosen, 3) + SplitFilePath(chosen, 1) + type.extension;
}

std::string SetupValueText(const std::string& value) {
    std::string v = value;
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    while (!v.empty() && v.back() == ' ') v.pop_back();
    // The reader drops blanks around a value and one pair of enclosing quotes.
    const bool blankEnds = !v.empty() && (isBlank(v.front()) || isBlank(v.back()));
    const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    // For example, "  Hi " loses its trailing blank and, because it starts with blanks, is written
    // as "  Hi" in double quotes; 'x' keeps its own quotes inside new double quotes.
    return blankEnds || quoted ? "\"" + v + "\"" : v;
}

int WriteSetupFile(const SetupFileType& type, const SetupKeys& keys, const std::string& path) {
    std::vector<rt::IniValue> values;
    // There is one slot more than the keys, for the Version entry, which is written first.
    values.reserve(keys.size() + 1);
    values.push_back({kVersion, kVersion, type.mark});
    for (const SetupKey& k : keys) values.push_back({kSettings, k.name, SetupValueText(k.value())});
    return rt::putIniValues(values, rt::absolutePath(path));
}

bool SaveSetupFile(const SetupFileType& type, const SetupKeys& keys, const std::string& path) {
    const std::string file = rt::absolutePath(path);
    const int err = WriteSetupFile(type, keys, file);
    if (err == 0) return true;
    rt::message(std::string("The ") + type.mark + " " + file + " could not be written.||" + std::strerror(err),
                "ERROR", rt::Icon::Hand);
    return false;
}

bool IsSetupFileOfType(const SetupFileType& type, const std::string& path) {
    const std::string version = rt::getIni(kVersion, kVersion, "", rt::absolutePath(path));
    // With markWidth 0 the whole stored value must equal the mark; otherwise the stored value is
    // cut to markWidth before the comparison.
    if (type.markWidth == 0) return version == type.mark;
    return rt::equalClipped(rt::cut(version, type.markWidth), type.mark);
}

SetupRead ReadSetupFile(const SetupFileType& type, const SetupKeys& keys, const std::string& path) {
    SetupRead r;
    const std::string file = rt::absolutePath(path);
    // A file of another type returns with isType false before any take runs, so no setting
    // changes.
    if (!IsSetupFileOfType(type, file)) return r;
    r.isType = true;
    // One pass over the file, not one a key.
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (const SetupKey& k : keys) names.push_back(k.name);
    // values[i] is taken as the value of keys[i]; a key that is not in the file comes back as
    // kAbsent.
    const std::vector<std::string> values = rt::getIniValues(kSettings, names, kAbsent, file);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const bool missing = values[i] == kAbsent;
        if (auto p = keys[i].take(missing ? std::string() : values[i], missing)) r.problems.push_back(std::move(*p));
    }
    return r;
}

std::string SetupProblemsText(const SetupFileType& type, const std::string& path,
                              const std::vector<SetupProblem>& problems) {
    if (problems.empty()) return {};
    std::string text = std::string("The ") + type.mark + "|" + rt::absolutePath(path) +
                       "|holds values this program cannot use; these settings take their initial values:|";
    // With 15 problems, 12 are listed and the line "and 3 more" follows them.
    for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
        const SetupProblem& p = problems[i];
        text += "|" + p.key + ": ";
        switch (p.kind) {
        case SetupProblem::Missing: text += "no value"; break;
        // The text that was read is cut to 20 characters in the message.
        case SetupProblem::NotANumber: text += "\"" + rt::cut(p.read, 20) + "\" is not a number"; break;
        case SetupProblem::OutOfRange: text += rt::cut(p.read, 20) + " is out of range"; break;
        }
        text += ", " + p.initial + " is used";
    }
    if (problems.size() > kProblemsShown) text += "|and " + std::to_string(problems.size() - kProblemsShown) + " more";
    return text;
}

bool TellSetupRead(const SetupFileType& type, const std::string& path, const SetupRead& read) {
    if (!read.isType) {
        rt::message(std::string("Invalid ") + type.mark, "ERROR", rt::Icon::Hand, rt::BtnOk);
        return false;
    }
    // The problems are shown, but the read still counts as done.
    if (!read.problems.empty())
        rt::message(SetupProblemsText(type, path, read.problems), type.mark, rt::Icon::Exclamation, rt::BtnOk);
    return true;
}

std::optional<std::string> AskSetupFileToSave(const SetupFileType& type, std::string* last) {
    std::string chosen = last ? *last : std::string();
    // A cancelled dialog or a blank name gives nothing and leaves last unchanged.
    if (!rt::fileDialog(type.saveTitle, chosen, type.filter, true) || rt::trim(chosen).empty()) return std::nullopt;
    // last keeps the name as chosen, not the name with the type's extension.
    if (last) *last = chosen;
    // A bare name is a file of the current folder.
    return SetupFileName(type, rt::absolutePath(chosen));
}

std::optional<std::string> AskSetupFileToRecall(const SetupFileType& type, std::string* last) {
    std::string chosen = last ? *last : std::string();
    if (!rt::fileDialog(type.recallTitle, chosen, type.filter, false) || rt::trim(chosen).empty()) return std::nullopt;
    if (last) *last = chosen;
    return rt::absolutePath(chosen);
}
