// `quor import`: option parsing, then read, map, build and save. The scene
// is built in a state record of its own, as the program's would be at
// start-up, and saved with the program's safe save.
#include "app/import_main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "io/data_import.h"
#include "io/table_file.h"
#include "scene/scene_key.h"
#include "scene/state.h"

namespace {

// Takes an import from its command line to a saved scene. npImportMain runs the stages in order:
// parse the options, refuse an output that is the input, read the table, settle the mapping, build
// the nodes in a fresh state and save it. A stage that fails ends the run before the next one
// starts. Bad command lines are reported on stderr with status 2, failures of the data or the save
// on stdout with status 1. The usage text is separate from parseArguments, so an option changed in
// one has to be changed in the other.
constexpr const char* kNPimportUsage =
    "Usage: quor import DATA [OPTIONS] -o SCENE.csv\n"
    "  Makes the data table DATA (CSV; comma, semicolon or tab) a scene.\n"
    "  COL is a column's name or its number (1 first); every role is optional.\n"
    "  --tree COL       one pin tree per distinct value (default: one per row)\n"
    "  --ring COL       orders a tree's rows as rings (default: file order)\n"
    "  --rings COLS     wide table: each row a tree, each column (A,B or A-D) a ring\n"
    "  --lat COL --lon COL   place trees on the earth map\n"
    "  --x COL --y COL  place trees on the grid, scaled to fit\n"
    "  --size COL       ring size        --color COL   ring colour\n"
    "  --thickness COL  ring thickness   --log ROLE    log scale for size, color or thickness\n"
    "  --label COL      names of trees and rings\n"
    "  --id COL         record ids (default: the row number)\n"
    "  --url TEMPLATE   record page, {id} for the record id (http or https)\n"
    "  --decimal C      decimal mark, . (default) or ,\n"
    "  --limit N        import only the first N rows\n"
    "  -o SCENE.csv     the node table to write; its key goes to SCENE.key.json\n";

// Returns the exit status, so a caller can report and leave in one statement.
int usageError(const std::string& line) {
    std::fprintf(stderr, "quor import: %s\n", line.c_str());
    std::fprintf(stderr, "Run 'quor import --help' for the options.\n");
    return 2;
}

// The index found is the role's number, used directly to index mapping.role and mapping.log. The
// match is exact, case included; -1 means no such role.
int roleNamed(const std::string& name) {
    for (int r = 0; r < kNProleCount; ++r)
        if (name == kNProleNames[r]) return r;
    return -1;
}

// An empty data or output means "not given"; parseArguments tests for that once all arguments are
// read.
struct Arguments {
    std::string data;
    std::string output;
    NPdataMapping mapping;
};

// Reads the options; 0 to go on, or the exit status (help, a bad option).
int parseArguments(int argc, char** argv, Arguments* out) {
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string value;
        bool has_value = false;
        // Splits "--size=mass" into "--size" and "mass". The cut is at the first '=', so later
        // ones stay in the value, as a --url template may need.
        if (option.starts_with("--") && option.find('=') != std::string::npos) {
            value = option.substr(option.find('=') + 1);
            option.resize(option.find('='));
            has_value = true;
        }
        // Yields the value after '=' if there was one, else consumes the next argument. It moves
        // the loop's own i, so that argument is not read again as an option.
        const auto next = [&]() -> bool {
            if (has_value) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        if (option == "--help" || option == "-h") {
            std::fputs(kNPimportUsage, stdout);
            // Negative, because 0 means go on; npImportMain turns it into exit status 0.
            return -1;
        }
        // A word without a leading dash is the data table, and so is a lone "-".
        if (!option.starts_with("-") || option == "-") {
            if (!out->data.empty()) return usageError("one data table only; also given: " + option);
            out->data = option;
            continue;
        }
        // Every option below takes a value, so it is fetched before the name is looked at. --help
        // takes none and is handled above.
        if (!next()) return usageError(option + " needs a value");
        const int role = option.starts_with("--") ? roleNamed(option.substr(2)) : -1;
        if (role >= 0) {
            if (value.empty()) return usageError(option + " needs a column");
            out->mapping.role[role] = value;
        } else if (option == "-o" || option == "--output") {
            out->output = value;
        } else if (option == "--rings") {
            out->mapping.rings = value;
        } else if (option == "--log") {
            const int logged = roleNamed(value);
            // An unknown name gives -1, which fails all three comparisons, so the index used below
            // is a real role.
            if (logged != kNProleSize && logged != kNProleColor && logged != kNProleThickness)
                return usageError("--log takes size, color or thickness, not \"" + value + "\"");
            out->mapping.log[logged] = true;
        } else if (option == "--decimal") {
            if (value != "." && value != ",") return usageError("--decimal takes . or , not \"" + value + "\"");
            out->mapping.read.decimal = value[0];
        } else if (option == "--limit") {
            char* end = nullptr;
            const long limit = std::strtol(value.c_str(), &end, 10);
            // "12x" stops at the x and is refused. Empty text also ends at '\0', so it is tested
            // apart. The upper bound keeps the cast to int in range.
            if (value.empty() || *end != '\0' || limit < 1 || limit > 100000000)
                return usageError("--limit takes a number of rows from 1, not \"" + value + "\"");
            out->mapping.read.limit = static_cast<int>(limit);
        } else if (option == "--url") {
            const bool web = value.starts_with("http://") || value.starts_with("https://");
            if (!web || value.find("{id}") == std::string::npos)
                return usageError("--url takes an http:// or https:// address with {id} in it, not \"" + value + "\"");
            if (value.size() >= static_cast<size_t>(kNPrecordUrlMax))
                return usageError("--url is longer than " + std::to_string(kNPrecordUrlMax - 1) + " characters");
            out->mapping.url = value;
        } else {
            return usageError("unknown option " + option);
        }
    }
    // Tested only after the loop, since DATA and -o may come in any order.
    if (out->data.empty()) return usageError("no data table given");
    if (out->output.empty()) return usageError("no scene given (-o SCENE.csv)");
    return 0;
}

// The scene must not overwrite the table it is made from.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // Compares device and inode, so two spellings of a path or a link to the file count as the
    // same. An output that does not exist yet fails stat and gives false, which lets the import go
    // on.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A state record as at start-up; its own start-up lines are not this
// command's output.
NPstate* quietState() {
    // Text already buffered must go out first, or it would end up in /dev/null with the start-up
    // lines.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    FILE* null = std::fopen("/dev/null", "w");
    // Redirects only when the old descriptor could be kept and /dev/null opened; otherwise the
    // state is still made, with its lines visible.
    if (saved >= 0 && null) dup2(fileno(null), STDOUT_FILENO);
    NPstate* state = npStateNew();
    // Pushes the start-up lines out while stdout still points at /dev/null; left in the buffer,
    // they would appear after the restore.
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    if (null) std::fclose(null);
    return state;
}

// The saved scene of an import that ends the process.
NPstate* g_scene_left_to_exit = nullptr;

}  // namespace

int npImportMain(int argc, char** argv, NPimportEnd end) {
    npConsoleInit();
    Arguments args;
    if (const int status = parseArguments(argc, argv, &args); status != 0) return status < 0 ? 0 : status;
    if (sameFile(args.data, args.output)) {
        std::printf("Import failed: %s is the data table itself; choose another scene name\n", args.output.c_str());
        return 1;
    }
    NPdataTable table;
    std::string error;
    const bool read = npDataReadFile(&table, args.data, args.data, args.mapping.read, &error);
    // Printed before the result is tested, so the notes also show when the read failed.
    for (const std::string& note : table.notes) std::printf("%s\n", note.c_str());
    if (!read) {
        std::printf("Import failed: %s\n", error.c_str());
        return 1;
    }
    // Remembered before the mapping is filled in, because the "Mapping:" line further down is
    // printed only for an automatic one.
    const bool automatic = npDataMappingEmpty(args.mapping);
    if (automatic) npDataMappingAuto(table, &args.mapping);

    NPstate* state = quietState();
    if (!state) {
        std::printf("Import failed: no memory for the scene\n");
        return 1;
    }
    std::vector<std::string> notes;
    auto* key = new NPsceneKey;
    // A new state may already hold nodes, so the count reported later is a difference: 10 before
    // and 110 after is 100 imported.
    const int before = state->node_count;
    const bool built = npDataImport(state, &table, args.mapping, args.output, key, &notes, &error);
    for (const std::string& note : notes) std::printf("%s\n", note.c_str());
    if (!built) {
        // The state does not hold the key yet at this point, so it has to be deleted separately.
        delete key;
        npStateFree(state);
        std::printf("Import failed: %s\n", error.c_str());
        return 1;
    }
    if (automatic) std::printf("Mapping: %s\n", key->command.c_str());
    std::printf("Imported %d rows as %d trees of %d nodes\n", table.rows(), state->root_count - kNProotFirstPin,
                state->node_count - before);
    // Has to come before the save: npFileSave is given only the state and the path, so the key
    // must be reachable through the state.
    state->scene_key = key;
    const bool saved = npFileSave(state, args.output.c_str());
    // The state is let go whether or not the save worked; the result is kept in saved and reported
    // afterwards.
    if (end == NPimportEnd::kProcessExit) {
        g_scene_left_to_exit = state;
    } else {
        npStateFree(state);
    }
    if (!saved) {
        std::printf("Import failed: %s was not written\n", args.output.c_str());
        return 1;
    }
    return 0;
}
