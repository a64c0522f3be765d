// Data table reader: one pass over the file's bytes. Quoted fields are
// unquoted in place (the text never grows), every cell ends with a zero byte
// where its delimiter or line break was, and only the cell offsets are kept,
// so a table takes its file's size plus four bytes a cell. Rows without a
// quote character split at any line break, so those of a large table are
// read in slices on several threads, each straight into its place in the
// table's lists.
#include "io/data_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/parallel.h"

namespace {

// Bytes that end an unquoted field; the zero byte is the sentinel after the
// last byte of the text.
std::array<bool, 256> stopTable(char delimiter) {
    std::array<bool, 256> stop{};
    stop[static_cast<unsigned char>(delimiter)] = true;
    stop['\r'] = stop['\n'] = stop[0] = true;
    return stop;
}

// The delimiter among comma, semicolon and tab that the header line (outside
// quotes) holds most often; a comma when it holds none.
char findDelimiter(const char* at, const char* end) {
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (; at < end; ++at) {
        const char c = *at;
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        comma += c == ',';
        semicolon += c == ';';
        tab += c == '\t';
    }
    if (semicolon > comma && semicolon >= tab) return ';';
    if (tab > comma && tab > semicolon) return '\t';
    return ',';
}

// A thread pays for reading or searching this many bytes.
constexpr size_t kNPreadShare = size_t{4} << 20;

// Text has no zero bytes and few control characters; a sample of the start
// decides, the zero-byte check covers the whole file.
bool looksLikeText(const char* text, size_t length, size_t* zero_at) {
    // The first zero byte, each slice of a large text searched side by side.
    const int slices = npParallelSliceCount(length, kNPreadShare);
    std::vector<size_t> first_zero(static_cast<size_t>(slices), length);
    npParallelSlicesKept(length, slices, [&](int k, size_t begin, size_t end) {
        if (const void* zero = std::memchr(text + begin, 0, end - begin))
            first_zero[static_cast<size_t>(k)] = static_cast<size_t>(static_cast<const char*>(zero) - text);
    });
    *zero_at = *std::min_element(first_zero.begin(), first_zero.end());
    if (*zero_at < length) return false;
    *zero_at = length;
    const size_t sample = length < 4096 ? length : 4096;
    size_t control = 0;
    for (size_t i = 0; i < sample; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        control += c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    }
    return control * 64 <= sample;
}

struct Parser {
    char* text;
    size_t end;
    char delimiter;
    std::array<bool, 256> stop;
};

enum class RecordEnd { kOk, kUnclosedQuote };

// Reads one record starting at `at` (not at a line break), appending the
// offset of each of its cells, and leaves `at` after its line break.
template <typename Cells>
RecordEnd readRecord(const Parser& p, size_t* at, Cells* cells, int* bad_field) {
    char* const t = p.text;
    size_t r = *at;
    for (int field = 0;; ++field) {
        size_t w = r;
        cells->push_back(static_cast<uint32_t>(r));
        if (r < p.end && t[r] == '"') {
            ++r;
            for (;;) {
                const void* q = std::memchr(t + r, '"', p.end - r);
                if (!q) {
                    *bad_field = field;
                    return RecordEnd::kUnclosedQuote;
                }
                const size_t quote = static_cast<size_t>(static_cast<const char*>(q) - t);
                std::memmove(t + w, t + r, quote - r);
                w += quote - r;
                r = quote + 1;
                if (r < p.end && t[r] == '"') {
                    t[w++] = '"';
                    ++r;
                    continue;
                }
                break;
            }
            // Text after the closing quote is kept as it stands.
            while (!p.stop[static_cast<unsigned char>(t[r])]) t[w++] = t[r++];
        } else {
            while (!p.stop[static_cast<unsigned char>(t[r])]) ++r;
            w = r;
        }
        const char c = r < p.end ? t[r] : '\n';
        t[w] = '\0';
        if (c == p.delimiter && r < p.end) {
            ++r;
            continue;
        }
        // The line break: CR LF, LF or a lone CR (its first byte is zeroed now).
        if (r < p.end) {
            ++r;
            if (c == '\r' && r < p.end && t[r] == '\n') ++r;
        }
        *at = r;
        return RecordEnd::kOk;
    }
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// One note for every kind of ragged row: the first such row and how many.
struct RaggedRows {
    int count = 0;
    int first_row = 0;
    int first_fields = 0;
};

void noteRagged(NPdataTable* table, const RaggedRows& rows, bool too_few) {
    if (rows.count == 0) return;
    const int columns = table->columns();
    std::string where = too_few ? "no " + quoted(table->names[static_cast<size_t>(rows.first_fields)])
                                : "more after " + quoted(table->names.back());
    std::string note = table->source + " row " + std::to_string(rows.first_row) + ": " +
                       std::to_string(rows.first_fields) + " fields where the header has " + std::to_string(columns) +
                       " (" + where + "); left out";
    if (rows.count > 1) note += ", with " + std::to_string(rows.count - 1) + " more rows like it";
    table->notes.push_back(note);
}

std::string trimmed(const char* cell) {
    const char* end = cell + std::strlen(cell);
    while (*cell == ' ') ++cell;
    while (end > cell && end[-1] == ' ') --end;
    return std::string(cell, end);
}

// What reading the rows of one stretch of the text found. Row numbers
// (here and in the ragged rows) count from the stretch's first record.
struct Stretch {
    int rows = 0;  // records seen, left-out ones included; blank lines are none
    RaggedRows too_few, too_many;
    bool limited = false;   // a record past the limit was left unread
    bool unclosed = false;  // record `rows`, field bad_field, opens a quote it never closes
    int bad_field = 0;
};

// Reads the records of [at, end), which begins at a record and ends after a
// line break (or at the text's end), at most `limit` of them when that is
// above 0: the cells of rows with `columns` fields and their numbers.
template <typename Cells, typename Numbers>
void readRows(const Parser& p, size_t at, size_t end, int limit, size_t columns, Cells* cells, Numbers* row_number,
              Stretch* out) {
    const char* const t = p.text;
    while (at < end) {
        if (t[at] == '\r' || t[at] == '\n') {  // a blank line
            ++at;
            continue;
        }
        if (limit > 0 && out->rows >= limit) {
            out->limited = true;
            return;
        }
        const int row = ++out->rows;
        const size_t first = cells->size();
        if (readRecord(p, &at, cells, &out->bad_field) != RecordEnd::kOk) {
            out->unclosed = true;
            return;
        }
        const size_t fields = cells->size() - first;
        if (fields != columns) {
            RaggedRows& kind = fields < columns ? out->too_few : out->too_many;
            if (kind.count++ == 0) {
                kind.first_row = row;
                kind.first_fields = static_cast<int>(fields);
            }
            cells->resize(first);
            continue;
        }
        row_number->push_back(row);
    }
}

// Line breaks in [at, end): with the last line, the most records there can
// be. Counted sixteen bytes at a time, each byte's lane counting up to 255
// before the lanes are added up: a search for each line feed would pay a
// call for every short line.
size_t linesIn(const char* t, size_t at, size_t end) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    size_t lines = 1;
    const char* p = t + at;
    const char* const stop = t + end;
    while (stop - p >= 16) {
        Bytes counts = {};
        for (int i = 0; i < 255 && stop - p >= 16; ++i, p += 16) {
            Bytes chunk;
            std::memcpy(&chunk, p, sizeof chunk);
            counts -= reinterpret_cast<Bytes>(chunk == '\n');  // a match is 255 in its lane: adds one
        }
        for (int lane = 0; lane < 16; ++lane) lines += counts[lane];
    }
    for (; p < stop; ++p) lines += *p == '\n';
    return lines;
}

// A stretch of a table's list written in place by one slice: push_back and
// resize as a vector's, within `room` items. Items past the room are
// counted but not written: only a ragged row's, which never stays.
template <typename T>
struct InPlace {
    T* base = nullptr;
    size_t room = 0;
    size_t count = 0;
    size_t size() const { return count; }
    void push_back(T item) {
        if (count < room) base[count] = item;
        ++count;
    }
    void resize(size_t kept) { count = kept; }
};

// One slice of a table read side by side: its stretch of text, the most
// records it can hold (line breaks, and a last line without one) and what
// it held.
struct Slice {
    size_t begin = 0, end = 0;
    bool quoted = false;
    size_t records = 0;
    size_t cells_at = 0, rows_at = 0;  // its room in the table's lists
    InPlace<uint32_t> cells;
    InPlace<int> row_number;
    Stretch found;
};

// Line breaks in [at, end), a CR LF counted once, and one more for a last
// line without a break: the most records the stretch can hold.
size_t recordsAtMost(const char* t, size_t at, size_t end) {
    size_t breaks = linesIn(t, at, end) - 1;
    for (const char* p = t + at; (p = static_cast<const char*>(std::memchr(p, '\r', t + end - p))); ++p)
        breaks += p + 1 == t + end || p[1] != '\n';
    return breaks + (t[end - 1] != '\n' && t[end - 1] != '\r');
}

// The rows of [at, length) as one stretch, into the table itself.
Stretch rowsAtOnce(NPdataTable* table, const Parser& parser, size_t at, int limit, size_t columns) {
    size_t lines = linesIn(parser.text, at, parser.end);
    if (limit > 0 && static_cast<size_t>(limit) < lines) lines = static_cast<size_t>(limit);
    // One reservation from the line count, so the cell list never doubles.
    table->cells.reserve(lines * columns);
    table->row_number.reserve(lines);
    Stretch found;
    readRows(parser, at, parser.end, limit, columns, &table->cells, &table->row_number, &found);
    return found;
}

// Adds a slice's ragged rows, `before` records after the first slice's
// first, to the table's.
void raggedJoin(RaggedRows* into, const RaggedRows& slice, int before) {
    if (slice.count > 0 && into->count == 0) {
        into->first_row = slice.first_row + before;
        into->first_fields = slice.first_fields;
    }
    into->count += slice.count;
}

// The rows of [at, length) cut at line breaks into `count` slices read side
// by side, then joined in order: the same table as rowsAtOnce gives, when no
// slice holds a quote (a quoted field may hold a line break, so a cut could
// fall inside it). False, with nothing read, when one does.
bool rowsInSlices(NPdataTable* table, const Parser& parser, size_t at, size_t columns, int count, Stretch* found) {
    const char* const t = parser.text;
    const size_t length = parser.end;
    std::vector<Slice> slices(static_cast<size_t>(count));
    size_t begin = at;
    for (int s = 0; s < count; ++s) {
        size_t end = length;
        if (s + 1 < count) {
            const size_t aim =
                std::max(begin, at + (length - at) / static_cast<size_t>(count) * static_cast<size_t>(s + 1));
            const void* line_break = std::memchr(t + aim, '\n', length - aim);
            end = line_break ? static_cast<size_t>(static_cast<const char*>(line_break) - t) + 1 : length;
        }
        slices[static_cast<size_t>(s)].begin = begin;
        slices[static_cast<size_t>(s)].end = end;
        begin = end;
    }
    const int threads = std::min(count, npParallelThreads());
    npParallelRunKept(count, threads, [&](int s) {
        Slice& slice = slices[static_cast<size_t>(s)];
        slice.quoted = std::memchr(t + slice.begin, '"', slice.end - slice.begin) != nullptr;
        if (!slice.quoted && slice.end > slice.begin) slice.records = recordsAtMost(t, slice.begin, slice.end);
    });
    for (const Slice& slice : slices)
        if (slice.quoted) return false;
    // Each slice reads straight into its room in the table's lists, made
    // for the most records it can hold; no slice list is copied.
    size_t records = 0;
    for (Slice& slice : slices) {
        slice.cells_at = records * columns;
        slice.rows_at = records;
        records += slice.records;
    }
    table->cells.resize(records * columns);
    table->row_number.resize(records);
    npParallelRunKept(count, threads, [&](int s) {
        Slice& slice = slices[static_cast<size_t>(s)];
        if (slice.end == slice.begin) return;
        const Parser part{parser.text, slice.end, parser.delimiter, parser.stop};
        // Counted on this thread's stack and stored once: slices side by
        // side would otherwise share the cache lines where their counts meet.
        InPlace<uint32_t> cells{table->cells.data() + slice.cells_at, slice.records * columns, 0};
        InPlace<int> rows{table->row_number.data() + slice.rows_at, slice.records, 0};
        Stretch found_here;
        readRows(part, slice.begin, slice.end, 0, columns, &cells, &rows, &found_here);
        slice.cells = cells;
        slice.row_number = rows;
        slice.found = found_here;
    });
    // Row numbers count from the file's first record, and a slice that held
    // fewer records than it had room for (blank lines, ragged rows) has the
    // later slices moved up, in order, onto the room it left.
    std::vector<int> rows_before(slices.size());
    size_t cells = 0, kept = 0;
    bool moved = false;
    for (size_t s = 0; s < slices.size(); ++s) {
        Slice& slice = slices[s];
        rows_before[s] = found->rows;
        found->rows += slice.found.rows;
        raggedJoin(&found->too_few, slice.found.too_few, rows_before[s]);
        raggedJoin(&found->too_many, slice.found.too_many, rows_before[s]);
        moved = moved || slice.cells_at != cells;
        if (moved && slice.cells.count > 0) {
            std::memmove(table->cells.data() + cells, slice.cells.base, slice.cells.count * sizeof(uint32_t));
            std::memmove(table->row_number.data() + kept, slice.row_number.base, slice.row_number.count * sizeof(int));
        }
        slice.rows_at = kept;
        cells += slice.cells.count;
        kept += slice.row_number.count;
    }
    table->cells.resize(cells);
    table->row_number.resize(kept);
    npParallelRunKept(count, threads, [&](int s) {
        const Slice& slice = slices[static_cast<size_t>(s)];
        const int before = rows_before[static_cast<size_t>(s)];
        int* const rows = table->row_number.data() + slice.rows_at;
        if (before != 0)
            for (size_t i = 0; i < slice.row_number.count; ++i) rows[i] += before;
    });
    return true;
}

// Parses the table's own text (length bytes and a zero byte after them),
// the rows in `slices` slices side by side where that is safe.
bool parseTable(NPdataTable* table, const NPdataOptions& options, int slices, std::string* error) {
    const std::string& source = table->source;
    const size_t length = table->length;
    const char* const text = table->text.data();
    if (length > kNPdataTextMax) {
        *error = source + " is too large to import (" + std::to_string(length) + " bytes, at most " +
                 std::to_string(kNPdataTextMax) + ")";
        return false;
    }
    size_t zero_at = 0;
    if (length > 0 && !looksLikeText(text, length, &zero_at)) {
        *error = source + " is not a text file" +
                 (zero_at < length ? " (a zero byte at byte " + std::to_string(zero_at + 1) + ")" : std::string());
        return false;
    }
    char* const t = table->text.data();
    size_t at = length >= 3 && std::memcmp(t, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (at < length && (t[at] == '\r' || t[at] == '\n')) ++at;
    if (at >= length) {
        *error = source + " is empty";
        return false;
    }
    table->delimiter = findDelimiter(t + at, t + length);
    const Parser parser{t, length, table->delimiter, stopTable(table->delimiter)};

    std::vector<uint32_t> header;
    int bad_field = 0;
    if (readRecord(parser, &at, &header, &bad_field) != RecordEnd::kOk) {
        *error = source + " header, column " + std::to_string(bad_field + 1) + ": a quoted field is not closed";
        return false;
    }
    for (size_t c = 0; c < header.size(); ++c) {
        std::string name = trimmed(t + header[c]);
        table->names.push_back(name.empty() ? "column " + std::to_string(c + 1) : name);
    }
    const size_t columns = header.size();

    Stretch found;
    // A limit needs the rows counted in file order.
    const bool sliced = slices > 1 && options.limit == 0 && rowsInSlices(table, parser, at, columns, slices, &found);
    if (!sliced) found = rowsAtOnce(table, parser, at, options.limit, columns);
    table->rows_in_file = found.rows;
    if (found.unclosed) {
        const std::string column = static_cast<size_t>(found.bad_field) < columns
                                       ? quoted(table->names[static_cast<size_t>(found.bad_field)])
                                       : std::to_string(found.bad_field + 1);
        *error =
            source + " row " + std::to_string(found.rows) + ", column " + column + ": a quoted field is not closed";
        return false;
    }
    if (found.limited) {
        table->notes.push_back(source + ": imported the first " + std::to_string(options.limit) + " rows (--limit " +
                               std::to_string(options.limit) + ")");
    }
    noteRagged(table, found.too_few, true);
    noteRagged(table, found.too_many, false);
    if (table->rows() == 0) {
        *error = source + (table->rows_in_file == 0 ? " has a header but no data rows"
                                                    : " has no row with as many fields as its header");
        return false;
    }
    return true;
}

// Slices worth reading side by side for a text of `length` bytes.
int slicesFor(size_t length) { return npParallelThreadsFor(length, kNPdataSliceBytes); }

}  // namespace

bool npDataRead(NPdataTable* table, const std::string& source, const char* text, size_t length,
                const NPdataOptions& options, std::string* error) {
    return npDataReadInSlices(table, source, text, length, options, slicesFor(length), error);
}

bool npDataReadInSlices(NPdataTable* table, const std::string& source, const char* text, size_t length,
                        const NPdataOptions& options, int slices, std::string* error) {
    *table = NPdataTable{};
    table->source = source;
    table->text.resize(length + 1);
    if (length > 0) std::memcpy(table->text.data(), text, length);
    table->text[length] = '\0';
    table->length = length;
    return parseTable(table, options, slices, error);
}

bool npDataReadFile(NPdataTable* table, const std::string& path, const std::string& source,
                    const NPdataOptions& options, std::string* error) {
    *table = NPdataTable{};
    table->source = source;
    // Opened without blocking, so a pipe or device under the name is refused
    // instead of waiting for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = source + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = source + " is not a regular file";
        return false;
    }
    // Read straight into the table's text: the file is never held twice.
    const auto size = static_cast<size_t>(info.st_size);
    if (size > kNPdataTextMax) {
        close(fd);
        table->length = size;
        return parseTable(table, options, 1, error);
    }
    table->text.resize(size + 1);
    table->text[size] = '\0';
    // Slices of a large file are read side by side; a slice that ends early
    // (the file shrank) or fails leaves the text short.
    const int slices = npParallelSliceCount(size, kNPreadShare);
    std::vector<size_t> got_in(static_cast<size_t>(slices));
    std::vector<int> errno_in(static_cast<size_t>(slices));
    npParallelSlicesKept(size, slices, [&](int k, size_t begin, size_t end) {
        size_t& got = got_in[static_cast<size_t>(k)];
        while (begin + got < end) {
            const ssize_t n =
                pread(fd, table->text.data() + begin + got, end - begin - got, static_cast<off_t>(begin + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                errno_in[static_cast<size_t>(k)] = n < 0 ? errno : 0;
                break;
            }
            got += static_cast<size_t>(n);
        }
    });
    close(fd);
    size_t got = 0;
    int read_errno = 0;
    for (size_t k = 0; k < got_in.size(); ++k) {
        got += got_in[k];
        if (errno_in[k] != 0 && read_errno == 0) read_errno = errno_in[k];
    }
    if (got != size || read_errno != 0) {
        *error =
            source + " cannot be read: " + (got != size ? "it changed while it was read" : std::strerror(read_errno));
        return false;
    }
    table->length = size;
    return parseTable(table, options, slicesFor(size), error);
}

bool npDataMissing(const char* cell) {
    while (*cell == ' ') ++cell;
    if (*cell == '\0') return true;
    if ((*cell | 0x20) != 'n') return false;  // most cells end the test here
    // The first five characters, lower case, always terminated: a longer
    // word leaves text after them and is not missing.
    char word[6] = {};
    for (int i = 0; i < 5 && cell[i] && cell[i] != ' '; ++i) word[i] = static_cast<char>(cell[i] | 0x20);
    const size_t length = std::strlen(word);
    for (const char* rest = cell + length; *rest; ++rest)
        if (*rest != ' ') return false;
    return std::strcmp(word, "na") == 0 || std::strcmp(word, "nan") == 0 || std::strcmp(word, "null") == 0;
}

bool npDataNumber(const char* cell, char decimal, double* value) {
    while (*cell == ' ') ++cell;
    if (npDataShortDecimal(cell, decimal, value)) return true;
    // A finite number starts with a digit, a minus or the point, after a
    // plus: text cells (names, codes) end here without a full conversion.
    const char first = *cell == '+' ? cell[1] : *cell;
    if (!(first >= '0' && first <= '9') && first != '-' && first != decimal) return false;
    const char* end = cell + std::strlen(cell);
    while (end > cell && end[-1] == ' ') --end;
    if (end > cell && *cell == '+') ++cell;
    const size_t length = static_cast<size_t>(end - cell);
    if (length == 0 || length > 64) return false;
    char copy[65];
    if (decimal != '.') {
        // The point of a decimal-comma table is the comma; a point is not a number there.
        for (size_t i = 0; i < length; ++i) {
            if (cell[i] == '.') return false;
            copy[i] = cell[i] == decimal ? '.' : cell[i];
        }
        cell = copy;
        end = copy + length;
    }
    const auto result = std::from_chars(cell, end, *value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(*value);
}
