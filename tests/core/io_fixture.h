// Persistence test fixture: a fresh start-up scene (through the command
// fixture), a temporary folder removed afterwards, and helpers to write and
// read real files, save and load tables and compare scenes row by row.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_fixture.h"
#include "io/table_file.h"
#include "io/table_reader.h"
#include "io/table_writer.h"

class NPioTest : public NPcommandTest {
protected:
    void SetUp() override {
        NPcommandTest::SetUp();
        char pattern[] = "/tmp/quor-io-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        NPcommandTest::TearDown();
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    static void writeFile(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string readFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // npFileLoad joins names to the program's folder: a name relative to it.
    std::string loadName(const std::string& name) const {
        const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        return std::filesystem::relative(path(name), program).string();
    }

    // The whole table of `of` as the writer formats it.
    static std::string table(NPstate* of) {
        NPtextBuffer buffer{};
        const size_t length = npMapWrite(of, &buffer);
        std::string text(buffer.data, length);
        npTextBufferFree(&buffer);
        return text;
    }

    std::string load(NPstate* into, const std::string& text) {
        return npCaptureStdout([&] { npMapRead(into, text.data(), text.size()); });
    }

    // Rows without the id columns (1, 3, 5 and 7): equal for two scenes
    // with the same trees and fields, whatever ids their nodes got.
    static std::vector<std::string> rowsWithoutIds(const std::string& text) {
        std::vector<std::string> rows;
        size_t at = text.find('\n');
        while (at != std::string::npos && at + 1 < text.size()) {
            const size_t end = text.find('\n', at + 1);
            const size_t stop = end == std::string::npos ? text.size() : end;
            std::string kept;
            kept.reserve(stop - at);
            int column = 1;
            for (size_t i = at + 1; i < stop; ++i) {
                if (column != 1 && column != 3 && column != 5 && column != 7) kept += text[i];
                if (text[i] == ',') ++column;
            }
            rows.push_back(std::move(kept));
            at = end;
        }
        return rows;
    }

    // Every live node must sit in exactly one tree, reached once from a root.
    void expectForest(NPstate* of) const {
        int reached = 0;
        std::vector<NPnode*> pending;
        for (int r = 0; r < of->root_count; ++r) pending.push_back(of->root_list[r]);
        while (!pending.empty() && reached <= of->node_count) {
            NPnode* node = pending.back();
            pending.pop_back();
            ++reached;
            for (int c = 0; c < node->child_count; ++c) {
                ASSERT_NE(node->child_list_id[c], nullptr);
                EXPECT_EQ(node->child_list_id[c]->parent_id, node);
                EXPECT_EQ(node->child_list_id[c]->branch_level, node->branch_level + 1);
                pending.push_back(node->child_list_id[c]);
            }
        }
        EXPECT_EQ(reached, of->node_count) << "a node outside every tree, or a loop";
    }

    std::string folder;
};
