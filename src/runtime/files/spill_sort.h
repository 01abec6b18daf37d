#pragma once
// Sorting more records than should be held in memory at once. Records are gathered into runs
// of a bounded size; each run is sorted in memory and written to an anonymous temporary file
// (it has no name, so it goes with the process whatever happens), and the runs are merged as
// they are read back. Records that compare equal come back in the order they were added, as
// after one stable sort of them all. A sort that never fills a run stays in memory.
//
//     struct SongCodec {
//         static void write(const Song& s, std::string& out);    // appends its bytes
//         static bool read(std::string_view in, Song& s);        // the bytes write() made
//     };
//     // Records are held and compared as their bytes: a run is one block of memory.
//     rt::SpillSort<Song, SongCodec> sorted([](std::string_view a, std::string_view b) { return keyOf(a) < keyOf(b); });
//     for (...)
//         if (!sorted.add(song)) return fail(sorted.error());
//     if (!sorted.finish()) return fail(sorted.error());
//     for (Song s; sorted.next(s);) ...   // false at the end, or on an error: error() says
//     sorted.rewind();                    // from the first once more
//
// The errors are those of the temporary file (a full disc): the folder and the system's text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

namespace spill {

// An anonymous file in the temporary folder ($TMPDIR, else /tmp), open for reading and writing.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Appends the bytes; false with error() set when they could not all be written.
    bool append(const std::string& bytes);
    // Reads up to `len` bytes at `at`; the number read, or -1 with error() set.
    long read(std::uint64_t at, char* into, std::size_t len);
    std::uint64_t size() const { return size_; }
    const std::string& error() const { return error_; }

private:
    bool open();

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string error_;
};

// Reads the records of one run back, a block at a time.
class RunReader {
public:
    RunReader(File& file, std::uint64_t start, std::uint64_t end) : file_(&file), at_(start), end_(end) {}
    // The next record's bytes; false at the end of the run or on an error (failed() tells).
    bool next(std::string_view& record);
    bool failed() const { return failed_; }

private:
    bool fill(std::size_t need);

    File* file_;
    std::uint64_t at_, end_;
    std::string buf_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace spill

template <class T, class Codec>
class SpillSort {
public:
    // Whether the record whose bytes are `a` comes before the one whose bytes are `b`.
    using Less = std::function<bool(std::string_view a, std::string_view b)>;
    // Optional: a number from the first bytes of what Less compares first, such that a smaller
    // number means an earlier record (equal numbers say nothing). Most comparisons are then
    // settled without reading the records, which lie all over the run's memory.
    using Prefix = std::function<std::uint64_t(std::string_view record)>;

    explicit SpillSort(Less less, std::size_t runBytes = std::size_t{16} << 20, Prefix prefix = nullptr)
        : less_(std::move(less)), prefix_(std::move(prefix)), runBytes_(std::max<std::size_t>(runBytes, 1)) {}

    // Adds a record; false when a full run could not be written (error()).
    bool add(const T& record) {
        if (!error_.empty()) return false;
        // The run's bytes grow in large steps, and never past the run's bound by more than a
        // record: a run is held once, not twice while it is copied to a larger place.
        if (arena_.capacity() - arena_.size() < kSlack && arena_.capacity() < runBytes_ + kSlack)
            arena_.reserve(std::min(std::max<std::size_t>(2 * arena_.capacity(), 64 * 1024), runBytes_ + kSlack));
        const std::size_t at = arena_.size();
        Codec::write(record, arena_);
        const std::string_view bytes(arena_.data() + at, arena_.size() - at);
        slots_.push_back({prefix_ ? prefix_(bytes) : 0, at, static_cast<std::uint32_t>(bytes.size())});
        ++count_;
        return arena_.size() + slots_.size() * sizeof(Slot) < runBytes_ || spill();
    }

    // Ends the adding: the records can be read in order from now on.
    bool finish() {
        if (!error_.empty()) return false;
        if (runs_.empty()) sortRun();  // one run: read where it stands
        else if (!slots_.empty() && !spill()) return false;
        finished_ = true;
        return rewind();
    }

    // The next record in order; false at the end or on an error (error()).
    bool next(T& out) {
        if (!finished_ || !error_.empty()) return false;
        if (runs_.empty()) {
            if (at_ >= slots_.size()) return false;
            // In order, the records lie anywhere in the run: the memory of those a few places
            // on is asked for while this one is read.
            if (at_ + kAhead < slots_.size()) __builtin_prefetch(arena_.data() + slots_[at_ + kAhead].at);
            if (Codec::read(bytesOf(slots_[at_++]), out)) return true;
            error_ = "The sort's records are damaged.";
            return false;
        }
        if (heap_.empty()) return false;
        std::pop_heap(heap_.begin(), heap_.end(), heapAfter());
        const std::size_t r = heap_.back();
        if (!Codec::read(heads_[r], out)) {
            error_ = "The sort's temporary file is damaged.";
            return false;
        }
        if (advance(r)) std::push_heap(heap_.begin(), heap_.end(), heapAfter());
        else heap_.pop_back();
        return error_.empty();
    }

    // Starts reading from the first record again.
    bool rewind() {
        if (!finished_ || !error_.empty()) return false;
        at_ = 0;
        readers_.clear();
        readers_.reserve(runs_.size());  // the heads point into the readers: they never move
        heads_.assign(runs_.size(), std::string_view());
        heap_.clear();
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            readers_.emplace_back(file_, runs_[r].first, runs_[r].second);
            if (advance(r)) heap_.push_back(r);
        }
        std::make_heap(heap_.begin(), heap_.end(), heapAfter());
        return error_.empty();
    }

    long long size() const { return count_; }
    // Runs written to the temporary file (0: all in memory).
    std::size_t runs() const { return runs_.size(); }
    const std::string& error() const { return error_; }

private:
    // A record of the run in memory: its prefix number and where its bytes lie.
    struct Slot {
        std::uint64_t prefix;
        std::size_t at;
        std::uint32_t size;
    };
    static constexpr std::size_t kSlack = 64 * 1024;
    static constexpr std::size_t kAhead = 4;

    std::string_view bytesOf(const Slot& s) const { return {arena_.data() + s.at, s.size}; }

    void sortRun() {
        std::stable_sort(slots_.begin(), slots_.end(), [this](const Slot& a, const Slot& b) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            return less_(bytesOf(a), bytesOf(b));
        });
    }

    // Sorts the run in memory and writes it to the file.
    bool spill() {
        sortRun();
        const std::uint64_t start = file_.size();
        std::string block;
        for (const Slot& s : slots_) {
            char length[4];
            std::memcpy(length, &s.size, 4);
            block.append(length, 4);
            block.append(bytesOf(s));
            if (block.size() >= (std::size_t{1} << 20)) {
                if (!file_.append(block)) return fail();
                block.clear();
            }
        }
        if (!block.empty() && !file_.append(block)) return fail();
        runs_.emplace_back(start, file_.size());
        arena_.clear();  // its room serves the next run
        slots_.clear();
        return true;
    }

    bool fail() {
        error_ = file_.error();
        return false;
    }

    // Reads run r's next record into its head; false at the run's end or on an error. The
    // head points into the run's reader, which moves on only when this run is read again.
    bool advance(std::size_t r) {
        if (!readers_[r].next(heads_[r])) {
            if (readers_[r].failed()) error_ = file_.error().empty() ? "The sort's temporary file is damaged." : file_.error();
            return false;
        }
        return true;
    }

    // The heap's order: the run whose head comes first, the earlier run among equal heads.
    auto heapAfter() {
        return [this](std::size_t a, std::size_t b) {
            if (less_(heads_[b], heads_[a])) return true;
            if (less_(heads_[a], heads_[b])) return false;
            return a > b;
        };
    }

    Less less_;
    Prefix prefix_;
    std::size_t runBytes_;
    std::string arena_;        // the run's records, one after another
    std::vector<Slot> slots_;  // the run's records, in the order added, then sorted
    long long count_ = 0;
    spill::File file_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs_;
    std::vector<spill::RunReader> readers_;
    std::vector<std::string_view> heads_;
    std::vector<std::size_t> heap_;
    std::size_t at_ = 0;
    bool finished_ = false;
    std::string error_;
};

// The Prefix of a text compared byte by byte (as std::string compares): its first eight bytes,
// the first one highest, zeros after a shorter text.
inline std::uint64_t textPrefix(std::string_view text) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < 8; ++i) n = (n << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return n;
}

}  // namespace rt
