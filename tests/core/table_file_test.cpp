// Node table files: round trips through real files, the save that never
// harms the previous file (failed writes, permissions, links), load errors,
// locale independence, and a table deeper and larger than any fixed limit.
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>

#include "core/io_fixture.h"
#include "core/locale_fixture.h"
#include "io/file_path.h"

namespace {

class TableFile : public NPioTest {
protected:
    std::string save(NPstate* from, const std::string& file) {
        return npCaptureStdout([&] { npFileSave(from, file.c_str()); });
    }
    NPstate* fresh() {
        NPstate* made = nullptr;
        npCaptureStdout([&] { made = npStateNew(); });
        return made;
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(TableFile, SampleScenesRoundTripNodeByNode) {
    for (int code : {kNPcmdSampleChain, kNPcmdSampleArray, kNPcmdSampleSpin, kNPcmdSampleTree}) run(code);
    ASSERT_GT(state->node_count, 300);
    const std::string out = save(state, path("scene.csv"));
    const std::string saved = readFile(path("scene.csv"));
    EXPECT_EQ(out, "\nSave File: " + path("scene.csv") + "\nProcessing...\nWriting...\nBytes Written: " +
                       std::to_string(saved.size()) + "\nFile Contents:\n" + saved.substr(0, 79) + "\nDone\n\n");

    NPstate* copy = fresh();
    const std::string loaded = npCaptureStdout([&] { npFileLoad(copy, loadName("scene.csv").c_str()); });
    EXPECT_NE(loaded.find("Bytes Read: " + std::to_string(saved.size()) + "\n"), std::string::npos);
    EXPECT_NE(loaded.find("Loading File\n"), std::string::npos);
    EXPECT_EQ(loaded.substr(loaded.size() - 6), "Done\n\n");
    EXPECT_EQ(copy->node_count, state->node_count);
    EXPECT_EQ(copy->root_count, state->root_count);
    EXPECT_EQ(rowsWithoutIds(table(copy)), rowsWithoutIds(table(state)));
    expectForest(copy);
    npStateFree(copy);
}

TEST_F(TableFile, StartupTableMapsOntoThePermanentNodesAndPinTablesAddUp) {
    save(state, path("startup.csv"));
    npCaptureStdout([&] { npFileLoad(state, loadName("startup.csv").c_str()); });
    EXPECT_EQ(state->node_count, 7);
    EXPECT_EQ(state->root_count, 3);

    NPnode* a = pin(nullptr);
    pin(pin(a));
    pin(nullptr);
    save(state, path("pins.csv"));
    NPstate* copy = fresh();
    for (int load_number = 1; load_number <= 2; ++load_number) {
        npCaptureStdout([&] { npFileLoad(copy, loadName("pins.csv").c_str()); });
        EXPECT_EQ(copy->node_count, 7 + 4 * load_number);
        EXPECT_EQ(copy->root_count, 3 + 2 * load_number);
    }
    expectForest(copy);
    npStateFree(copy);
}

TEST_F(TableFile, LoadErrorsLeaveTheSceneAsItWas) {
    writeFile(path("empty.csv"), "");
    struct Case {
        std::string name;
        std::string expected_end;
    };
    const std::string missing = loadName("missing.csv");
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    const std::string here = std::filesystem::current_path().string() + "/";
    const Case cases[] = {
        {"missing.csv",
         "Failed to open/create file: No such file or directory\nerr 4288 - cannot open file \n"
         "Cannot open " +
             missing + " (looked for " + here + missing + ", then " + program + missing + ")\n"},
        {"empty.csv",
         "Reading File...\nerr 4218 - file read failure, returned: 0\nBytes Read: 0\n"
         "err 4287 - zero bytes read\n"},
    };
    for (const Case& c : cases) {
        const std::string out = npCaptureStdout([&] { npFileLoad(state, loadName(c.name).c_str()); });
        EXPECT_EQ(out.rfind("CWD Path: ", 0), 0u) << out;
        EXPECT_NE(out.find("\nOpen File: "), std::string::npos);
        ASSERT_GE(out.size(), c.expected_end.size());
        EXPECT_EQ(out.substr(out.size() - c.expected_end.size()), c.expected_end);
        EXPECT_EQ(state->node_count, 7);
    }
    EXPECT_EQ(npCaptureStdout([&] { npFileLoadStream(state, nullptr); }), "err 4298 - cannot open file \n");
    std::FILE* empty = std::fopen(path("empty.csv").c_str(), "r");
    EXPECT_EQ(
        npCaptureStdout([&] { npFileLoadStream(state, empty); }),
        "Reading File...\nerr 4218 - file read failure, returned: 0\nBytes Read: 0\nerr 4297 - zero bytes read\n");
}

TEST_F(TableFile, AppDirectoryIsTheProgramsFolder) {
    std::string folder_text;
    const std::string out = npCaptureStdout([&] { folder_text = npAppDirectoryGet(); });
    const std::string expected = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(folder_text, expected);
    EXPECT_EQ(out, "CWD Path: " + expected + "\n");
}

TEST_F(TableFile, SaveThatCannotOpenPrintsErr4215) {
    const std::string out = save(state, path("no/such/folder.csv"));
    EXPECT_EQ(out, "\nSave File: " + path("no/such/folder.csv") +
                       "\nFailed to open/create file: No such file or directory\n"
                       "err 4215 - file open failed, cannot write file\n");
}

// Regression: a save that failed part-way used to leave a cut table in place
// of the old file.
TEST_F(TableFile, FailedWriteLeavesTheOldFileByteForByte) {
    const std::string old_text = "old table\r\nkept byte for byte\r\n";
    writeFile(path("slot.csv"), old_text);
    for (int i = 0; i < 40; ++i) pin(nullptr);  // a table of about 30 KB
    rlimit saved_limit{};
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    rlimit small = saved_limit;
    small.rlim_cur = 8192;
    void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string out = save(state, path("slot.csv"));
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    signal(SIGXFSZ, saved_handler);

    EXPECT_EQ(readFile(path("slot.csv")), old_text);
    EXPECT_NE(out.find("Writing...\nFailed to write file: File too large\n"
                       "err 4216 - file write failure, zero bytes written\nDone\n\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"slot.csv"});  // no temporary file left
}

TEST_F(TableFile, SaveKeepsPermissionsAndReplacesALinksTarget) {
    writeFile(path("kept.csv"), "old");
    chmod(path("kept.csv").c_str(), 0640);
    save(state, path("kept.csv"));
    struct stat info {};
    ASSERT_EQ(stat(path("kept.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(path("kept.csv")), table(state));

    std::filesystem::create_directory(path("real"));
    writeFile(path("real/target.csv"), "old");
    std::filesystem::create_symlink("real/target.csv", path("link.csv"));
    save(state, path("link.csv"));
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.csv")));
    EXPECT_EQ(readFile(path("real/target.csv")), table(state));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"kept.csv", "link.csv", "real"}));
}

TEST_F(TableFile, DecimalCommaLocaleChangesNothing) {
    NPnode* node = pin(nullptr);
    node->translate = {1.5f, -0.25f, 1e-3f};
    node->scale = {2.5e3f, 0.1f, 7.0f};
    const std::string in_c_locale = table(state);
    const bool comma = useDecimalCommaLocale(folder);
    if (!comma) {
        setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no de_DE locale could be made";
    }
    save(state, path("comma.csv"));
    NPstate* copy = fresh();
    npCaptureStdout([&] { npFileLoad(copy, loadName("comma.csv").c_str()); });
    const std::string reloaded = table(copy);
    setlocale(LC_ALL, "C");
    EXPECT_EQ(readFile(path("comma.csv")), in_c_locale);
    EXPECT_EQ(rowsWithoutIds(reloaded), rowsWithoutIds(in_c_locale));
    npStateFree(copy);
}

// Rows that share one tail: the node fields after the first nine columns.
std::string rowTail(NPstate* state, float fill) {
    NPnode* model = nullptr;
    npCaptureStdout([&] { model = npNodeNew(state, nullptr, kNPnodePin); });
    for (float* f = &model->rotate_vec.x; f <= &model->translate_vec.z; ++f) *f = fill;
    NPtextBuffer buffer{};
    npNodeWriteRow(model, &buffer);
    const std::string row(buffer.data, buffer.length);
    npTextBufferFree(&buffer);
    npCaptureStdout([&] { npNodeDelete(state, model); });
    size_t at = 0;
    for (int comma = 0; comma < 9; ++comma) at = row.find(',', at) + 1;
    return row.substr(at);
}

// One row of a chain: file id first_id + level under the row before it.
std::string chainRow(int first_id, int level, int depth, const std::string& tail) {
    const std::string id = std::to_string(first_id + level);
    return id + ",5," + id + ",0," + (level ? std::to_string(first_id + level - 1) : "0") + "," +
           std::to_string(level) + "," + id + ",0," + (level + 1 < depth ? "1," : "0,") + tail;
}

// Runs `body` on a thread with a small stack: a walk that recursed once per
// level of a deep tree would overflow it.
template <typename Body>
void onSmallStack(Body body) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<Body*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &body), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// A chain of one row per level, in file order and reversed (every row then
// waits for its parent as an orphan): loads, saves and deletes without deep
// recursion and without a walk per orphan.
TEST_F(TableFile, DeepChainsLoadSaveAndDeleteOnASmallStack) {
    constexpr int kDepth = 30000;
    const std::string tail = rowTail(state, 1.0f);
    std::string forward = table(state), reversed = forward;
    for (int level = 0; level < kDepth; ++level) forward += chainRow(8, level, kDepth, tail);
    for (int level = kDepth - 1; level >= 0; --level) reversed += chainRow(8, level, kDepth, tail);
    for (const std::string* text : {&forward, &reversed}) {
        NPstate* copy = fresh();
        std::string saved;
        onSmallStack([&] {
            npCaptureStdout([&] { npMapRead(copy, text->data(), text->size()); });
            saved = table(copy);
        });
        EXPECT_EQ(copy->node_count, 7 + kDepth);
        expectForest(copy);
        // Nodes are numbered in file order, so only the forward table saves
        // back as the same text; in the reversed one node 8 is the deepest.
        if (text == &forward)
            EXPECT_TRUE(saved == forward);
        else
            EXPECT_EQ(copy->node_by_id[8]->branch_level, kDepth - 1);
        onSmallStack([&] { npCaptureStdout([&] { npNodeDelete(copy, copy->root_list[3]); }); });
        EXPECT_EQ(copy->node_count, 7);
        npStateFree(copy);
    }
}

// Regression: a table larger than the old fixed 134,217,727-byte buffer was
// cut on load and could overrun it on save. A chain using every id the
// store can give loads whole and saves back byte for byte.
TEST_F(TableFile, TableLargerThanTheOldBufferRoundTripsByteForByte) {
#if defined(__SANITIZE_ADDRESS__)
    // Some 180 MB of text through every step: too slow under the sanitizers,
    // whose run still checks the buffer growth with every smaller table.
    GTEST_SKIP() << "size test, run in the plain build";
#endif
    constexpr int kRows = kNPnodeMax - 1 - 7;
    const std::string tail = rowTail(state, -12345.678711f);
    std::string text = table(state);
    text.reserve(static_cast<size_t>(kRows) * (tail.size() + 64) + text.size());
    for (int level = 0; level < kRows; ++level) text += chainRow(8, level, kRows, tail);
    ASSERT_GT(text.size(), 134217727u);
    writeFile(path("big.csv"), text);

    NPstate* copy = fresh();
    const std::string out = npCaptureStdout([&] { npFileLoad(copy, loadName("big.csv").c_str()); });
    EXPECT_NE(out.find("Bytes Read: " + std::to_string(text.size()) + "\n"), std::string::npos);
    EXPECT_EQ(copy->node_count, kNPnodeMax - 1);
    save(copy, path("big-saved.csv"));
    EXPECT_TRUE(readFile(path("big-saved.csv")) == text);
    npStateFree(copy);
}

}  // namespace
