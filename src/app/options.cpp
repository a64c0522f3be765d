// Command-line options through getopt_long, with its messages replaced by
// our own so they do not depend on the locale.
#include "app/options.h"

#include <getopt.h>

namespace {

// Past every character, so optopt tells a long option from a short one.
enum NPoption : int { kNPoptionHelp = 256, kNPoptionVersion };

constexpr option kNPlongOptions[] = {
    {"help", no_argument, nullptr, kNPoptionHelp},
    {"version", no_argument, nullptr, kNPoptionVersion},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int npOptionsParse(int argc, char** argv, const char* usage, std::vector<char*>* operands, FILE* out, FILE* err) {
    // No short options: "-h" and "-V" are unknown like any other. optind 0
    // starts the scan afresh, whoever scanned before.
    opterr = 0;
    optind = 0;
    int status = -1;
    while (status < 0) {
        const int found = getopt_long(argc, argv, "", kNPlongOptions, nullptr);
        if (found == -1) break;
        switch (found) {
            case kNPoptionHelp:
                fputs(usage, out);
                status = 0;
                break;
            case kNPoptionVersion:
                fprintf(out, "quor %s\n", QUOR_VERSION);
                status = 0;
                break;
            default:
                // optopt is the letter of an unknown short option, 0 for an
                // unknown long one and the option's value for one given an
                // argument; a long option is the argument just passed.
                if (optopt > 0 && optopt < kNPoptionHelp) {
                    fprintf(err, "quor: unknown option -%c\n", optopt);
                } else if (optopt == 0) {
                    fprintf(err, "quor: unknown option %s\n", argv[optind - 1]);
                } else {
                    fprintf(err, "quor: option %s takes no argument\n", argv[optind - 1]);
                }
                fputs(usage, err);
                status = 2;
                break;
        }
    }
    if (status >= 0) return status;
    operands->assign(1, argc > 0 ? argv[0] : nullptr);
    for (int i = optind; i < argc; ++i) operands->push_back(argv[i]);
    operands->push_back(nullptr);
    return -1;
}
