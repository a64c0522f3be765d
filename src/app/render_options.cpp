// Options of `quor render`: a plain loop over the arguments, accepting
// "--name value" and "--name=value", every value checked before anything
// is drawn.
#include "app/render_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Whole-text integer in [low, high].
bool intParse(const std::string& text, int low, int high, int* out) {
    // strtol by itself would take a leading plus sign or skip a leading space, so both are refused
    // first. A minus sign passes and is left to the range check.
    if (text.empty() || text[0] == '+' || text[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // errno catches numbers too big for long, and the end pointer catches text left over, as in
    // "12a". The range is checked while the value is still a long, so the narrowing to int below
    // cannot change it.
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

// Splits at the first x: "1920x1080" gives 1920 and 1080, while "1x2x3" fails because "2x3" is not
// a whole number. Width may already be stored when height fails, so the result counts only on
// true.
bool sizeParse(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    return x != std::string::npos && intParse(text.substr(0, x), 1, kNPrenderSizeMax, width) &&
           intParse(text.substr(x + 1), 1, kNPrenderSizeMax, height);
}

// A scale of the separation, 0 or more; its top depends on the display
// model, which the command checks once the stereo view has read it.
bool separationParse(const std::string& text, float* scale) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // Written as a negated range so that "nan", which strtof accepts and which fails every
    // comparison, is refused too.
    if (*end != '\0' || !(value >= 0.0f && value <= 1000.0f)) return false;
    *scale = value;
    return true;
}

bool fpsParse(const std::string& text, double* fps) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The lower bound of 1 keeps zero and negative rates out, and the negated form refuses NaN as
    // for the separation.
    if (*end != '\0' || !(value >= 1.0 && value <= 1000.0)) return false;
    *fps = value;
    return true;
}

// Options that take a value.
constexpr const char* kNPvalued[] = {"-o",         "--output", "--size",       "--camera", "--frames",
                                     "--channels", "--eye",    "--background", "--movie",  "--fps",
                                     "--png-dir",  "--stereo", "--separation"};

bool valued(const std::string& name) {
    for (const char* v : kNPvalued)
        if (name == v) return true;
    return false;
}

// Base name without its last extension: "scenes/demo.csv" gives "demo" and "a.b.csv" gives "a.b".
// A dot in first place is kept, so ".csv" stays whole, and a path ending in a slash falls back to
// "render".
std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name.empty() ? "render" : name;
}

}  // namespace

// Resets the options, fills them argument by argument, then checks combinations after the loop, so
// the order of options does not matter. A repeated option overwrites its earlier value, but a
// second scene is an error. On false the options may be partly filled.
bool npRenderOptionsParse(int argc, char** argv, NPrenderOptions* options, std::string* error) {
    *options = NPrenderOptions{};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Returns before the checks below, so help works without a scene; a bad argument ahead of
        // it is still reported first.
        if (arg == "--help" || arg == "-h") {
            options->help = true;
            return true;
        }
        // A lone "-" counts as a scene name, not as an option.
        if (arg.empty() || arg[0] != '-' || arg == "-") {
            if (!options->scene.empty()) {
                *error = "one scene only: '" + options->scene + "' and '" + arg + "' given";
                return false;
            }
            options->scene = arg;
            continue;
        }
        std::string value;
        const size_t equals = arg.find('=');
        // Only double-dash names take the equals form; "-o=a.png" is looked up whole and refused
        // as unknown. The split is at the first equals sign, so the value may contain more of
        // them.
        const bool inline_value = arg.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (inline_value) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        // Checked before a value is fetched, so a misspelt last option is reported as unknown and
        // not as lacking a value.
        if (!valued(arg)) {
            *error = "unknown option '" + arg + "' (quor render --help lists them)";
            return false;
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                *error = "option " + arg + " needs a value";
                return false;
            }
            // The next argument is taken as it stands, even with a leading dash: "--camera -1"
            // reaches the range check and fails there. The increment keeps the loop from reading
            // it again.
            value = argv[++i];
        }
        bool ok = true;
        if (arg == "-o" || arg == "--output") {
            options->output = value;
            ok = !value.empty();
        } else if (arg == "--size") {
            ok = sizeParse(value, &options->width, &options->height);
        } else if (arg == "--camera") {
            // Starts at 0, so the default of -1 for the active camera cannot be typed in.
            ok = intParse(value, 0, 1 << 20, &options->camera);
        } else if (arg == "--frames") {
            ok = intParse(value, 0, kNPrenderFramesMax, &options->frames);
        } else if (arg == "--channels") {
            options->channels = value;
            ok = !value.empty();
        } else if (arg == "--eye") {
            if (value == "left")
                options->eye = kNPrenderLeft;
            else if (value == "right")
                options->eye = kNPrenderRight;
            else if (value == "both")
                options->eye = kNPrenderBoth;
            else
                ok = false;
        } else if (arg == "--stereo") {
            ok = npStereoModeParse(value.c_str(), &options->stereo);
            if (!ok) {
                *error = "bad value '" + value +
                         "' for --stereo (mono, anaglyph, rows, side-by-side, "
                         "side-by-side-half, top-bottom, left, right)";
                return false;
            }
            // The mode's name parses, so it needs its own refusal after the parse.
            if (options->stereo == kNPstereoQuadBuffer) {
                *error = "--stereo quad-buffer: a file has no quad buffer; choose another mode";
                return false;
            }
            // Mono is both the default and a valid choice, so a separate flag records that the
            // option was given.
            options->stereo_set = true;
        } else if (arg == "--separation") {
            ok = separationParse(value, &options->separation);
        } else if (arg == "--background") {
            ok = value == "black" || value == "white";
            options->background_white = value == "white";
        } else if (arg == "--movie") {
            options->movie = value;
            ok = !value.empty();
        } else if (arg == "--fps") {
            ok = fpsParse(value, &options->fps);
        } else if (arg == "--png-dir") {
            options->png_dir = value;
            ok = !value.empty();
        }
        if (!ok) {
            *error = "bad value '" + value + "' for " + arg;
            return false;
        }
    }
    if (options->scene.empty()) {
        *error = "no scene given (quor render SCENE.csv [options])";
        return false;
    }
    // No value of --eye selects mono, so any other eye means the option was given.
    if (options->stereo_set && options->eye != kNPrenderMono) {
        *error = "--eye and --stereo both given: --stereo left or right draws one eye";
        return false;
    }
    // The parser refuses negative scales, so 0 or more means the option was given; unset stays at
    // -1.
    if (options->separation >= 0.0f && !options->stereo_set && options->eye == kNPrenderMono) {
        *error = "--separation needs --eye or --stereo (the camera's own view has no eyes)";
        return false;
    }
    if (!options->movie.empty() && !options->png_dir.empty()) {
        *error = "--movie and --png-dir both given: choose one";
        return false;
    }
    const bool film = !options->movie.empty() || !options->png_dir.empty();
    if (film && !options->output.empty()) {
        *error = "-o names a picture; a film goes to --movie or --png-dir";
        return false;
    }
    // Only an explicit 0 matches, since an unset count is still -1 here.
    if (film && options->frames == 0) {
        *error = "a film needs at least one frame (--frames N)";
        return false;
    }
    // Applies to --movie alone: 1921x1080 is refused for it but accepted for --png-dir.
    if (!options->movie.empty() && (options->width % 2 != 0 || options->height % 2 != 0)) {
        *error = "a film needs an even width and height (its colour is stored at half resolution)";
        return false;
    }
    if (options->frames < 0) options->frames = film ? 240 : 0;
    // The folder of the scene is dropped: "scenes/demo.csv" is drawn to "demo.png" in the working
    // folder. For a film the output stays empty.
    if (!film && options->output.empty()) options->output = stemOf(options->scene) + ".png";
    return true;
}
