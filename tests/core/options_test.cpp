// Command-line options: --help and --version wherever they stand, unknown
// options refused with the usage and status 2, "--" ending the options, and
// the operands handed on in their order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

constexpr const char* kUsage = "Usage: test\n";

struct Parsed {
    int status;
    std::string out;
    std::string err;
    std::vector<std::string> operands;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "quor");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    char* out_text = nullptr;
    char* err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_text, &out_size);
    FILE* err = open_memstream(&err_text, &err_size);
    std::vector<char*> operands;
    Parsed parsed{npOptionsParse(static_cast<int>(args.size()), argv.data(), kUsage, &operands, out, err), "", "", {}};
    fclose(out);
    fclose(err);
    parsed.out.assign(out_text, out_size);
    parsed.err.assign(err_text, err_size);
    free(out_text);
    free(err_text);
    if (parsed.status < 0) {
        // argv[0] first, the operands, then the closing null entry.
        EXPECT_GE(operands.size(), 2u);
        EXPECT_STREQ(operands.front(), "quor");
        EXPECT_EQ(operands.back(), nullptr);
        for (size_t i = 1; i + 1 < operands.size(); ++i) parsed.operands.emplace_back(operands[i]);
    }
    return parsed;
}

TEST(Options, FormsOfTheCommandLine) {
    const std::string version = std::string("quor ") + QUOR_VERSION + "\n";
    struct Case {
        std::vector<std::string> args;
        Parsed expected;
    };
    const Case cases[] = {
        {{}, {-1, "", "", {}}},
        {{"a.csv", "http://example.org/{id}", "b.csv"}, {-1, "", "", {"a.csv", "http://example.org/{id}", "b.csv"}}},
        {{"--help"}, {0, kUsage, "", {}}},
        {{"--version"}, {0, version, "", {}}},
        // Regression: --help and --version were only seen as the first argument.
        {{"a.csv", "--help"}, {0, kUsage, "", {}}},
        {{"a.csv", "b.csv", "--version", "c.csv"}, {0, version, "", {}}},
        {{"--vers"}, {0, version, "", {}}},  // an unambiguous abbreviation
        // Regression: unknown options opened the window and were loaded as tables.
        {{"--bogus"}, {2, "", std::string("quor: unknown option --bogus\n") + kUsage, {}}},
        {{"a.csv", "-v"}, {2, "", std::string("quor: unknown option -v\n") + kUsage, {}}},
        {{"-h"}, {2, "", std::string("quor: unknown option -h\n") + kUsage, {}}},
        {{"--help=x"}, {2, "", std::string("quor: option --help=x takes no argument\n") + kUsage, {}}},
        {{"--bogus", "--help"}, {2, "", std::string("quor: unknown option --bogus\n") + kUsage, {}}},
        // "--" ends the options: what follows is a table or an address.
        {{"--", "--help", "-v"}, {-1, "", "", {"--help", "-v"}}},
        {{"a.csv", "--", "-b.csv"}, {-1, "", "", {"a.csv", "-b.csv"}}},
        {{"-"}, {-1, "", "", {"-"}}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += "[" + arg + "]";
        const Parsed got = parse(c.args);
        EXPECT_EQ(got.status, c.expected.status) << shown;
        EXPECT_EQ(got.out, c.expected.out) << shown;
        EXPECT_EQ(got.err, c.expected.err) << shown;
        EXPECT_EQ(got.operands, c.expected.operands) << shown;
    }
}

}  // namespace
