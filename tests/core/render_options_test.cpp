// Options of `quor render`: defaults, every option in both spellings, and a
// table of command lines refused with the line that says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render_options.h"

namespace {

// Feeds command lines to the render option parser and checks the options or the error text that
// come back. This helper turns a list of strings into the argc and argv form the parser takes,
// with the command word in front. The tests then cover the defaults, the separate and the
// equals-sign spelling of each option, and refusals with their full message. Option objects are
// reused between parses on purpose in the first two tests, so a value left from an earlier parse
// would show.
bool parse(std::vector<std::string> args, NPrenderOptions* options, std::string* error) {
    // Must come before the pointers are collected, because inserting moves the strings.
    args.insert(args.begin(), "render");
    std::vector<char*> argv;
    // Taken by reference: the pointers must lead to the strings held in args, which live until the
    // parser returns. A copy would be gone after each turn of the loop.
    for (std::string& a : args) argv.push_back(a.data());
    // Ends the array with a null pointer as main's argv does. The count passed on comes from args,
    // so it leaves this entry out.
    argv.push_back(nullptr);
    return npRenderOptionsParse(static_cast<int>(args.size()), argv.data(), options, error);
}

TEST(RenderOptions, DefaultsFollowTheScene) {
    NPrenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"samples/stations.csv"}, &o, &error)) << error;
    // Built from the scene's file name without its directory, so samples/stations.csv gives
    // stations.png.
    EXPECT_EQ(o.output, "stations.png");
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    // Zero frames stands for a single picture; the film below gets a length of its own.
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.camera, -1);
    EXPECT_EQ(o.eye, kNPrenderMono);

    // The same object is parsed into again. Its output held stations.png, and the film must leave
    // it empty.
    ASSERT_TRUE(parse({"s.csv", "--movie", "f.mp4"}, &o, &error)) << error;
    EXPECT_EQ(o.frames, 240);  // a film's default length
    EXPECT_TRUE(o.output.empty());
}

TEST(RenderOptions, EveryOptionInBothSpellings) {
    NPrenderOptions a, b;
    std::string error;
    ASSERT_TRUE(parse({"s.csv", "-o", "x.png", "--size", "320x200", "--camera", "3", "--frames", "7", "--channels",
                       "c.csv", "--eye", "both", "--background", "white"},
                      &a, &error))
        << error;
    // The scene comes last here and first above, so its position among the options does not
    // matter.
    ASSERT_TRUE(parse({"--output=x.png", "--size=320x200", "--camera=3", "--frames=7", "--channels=c.csv", "--eye=both",
                       "--background=white", "s.csv"},
                      &b, &error))
        << error;
    // Both objects are held to the same values, which proves the two spellings equal.
    for (const NPrenderOptions* o : {&a, &b}) {
        EXPECT_EQ(o->scene, "s.csv");
        EXPECT_EQ(o->output, "x.png");
        EXPECT_EQ(o->width, 320);
        EXPECT_EQ(o->height, 200);
        EXPECT_EQ(o->camera, 3);
        EXPECT_EQ(o->frames, 7);
        EXPECT_EQ(o->channels, "c.csv");
        EXPECT_EQ(o->eye, kNPrenderBoth);
        EXPECT_TRUE(o->background_white);
    }
    ASSERT_TRUE(parse({"s.csv", "--png-dir", "d", "--frames", "3", "--fps", "24"}, &a, &error)) << error;
    EXPECT_EQ(a.png_dir, "d");
    EXPECT_DOUBLE_EQ(a.fps, 24.0);
    ASSERT_TRUE(parse({"s.csv", "--stereo=side-by-side-half", "--separation", "0"}, &a, &error)) << error;
    EXPECT_TRUE(a.stereo_set);
    EXPECT_EQ(a.stereo, kNPstereoSideBySideHalf);
    // The first parse into this object asked for both eyes; mono here shows that the earlier
    // choice does not carry over.
    EXPECT_EQ(a.eye, kNPrenderMono);
    // Zero is a legal separation, while the refusal table below turns down -1 and nan.
    EXPECT_FLOAT_EQ(a.separation, 0.0f);
}

// Each command line must fail with one exact message. Some rows fail on a single value, others on
// a combination whose parts are fine alone, such as --eye with --stereo. A value starting with a
// dash, like -640x480, is still read as the value of --size and reported as bad, not as an unknown
// option.
TEST(RenderOptions, RefusedWithTheReason) {
    const struct {
        // Without the command word, which the helper adds; the empty list therefore stands for a
        // bare quor render.
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "no scene given (quor render SCENE.csv [options])"},
        {{"s.csv", "--sise", "2x2"}, "unknown option '--sise' (quor render --help lists them)"},
        {{"s.csv", "-x"}, "unknown option '-x' (quor render --help lists them)"},
        {{"s.csv", "--size"}, "option --size needs a value"},
        {{"s.csv", "--size", "640"}, "bad value '640' for --size"},
        {{"s.csv", "--size", "0x480"}, "bad value '0x480' for --size"},
        {{"s.csv", "--size", "-640x480"}, "bad value '-640x480' for --size"},
        {{"s.csv", "--size", "640x480x2"}, "bad value '640x480x2' for --size"},
        {{"s.csv", "--frames", "ten"}, "bad value 'ten' for --frames"},
        {{"s.csv", "--frames", "-1"}, "bad value '-1' for --frames"},
        {{"s.csv", "--camera", "1.5"}, "bad value '1.5' for --camera"},
        {{"s.csv", "--eye", "middle"}, "bad value 'middle' for --eye"},
        {{"s.csv", "--background", "grey"}, "bad value 'grey' for --background"},
        {{"s.csv", "--stereo", "quad-buffer"}, "--stereo quad-buffer: a file has no quad buffer; choose another mode"},
        {{"s.csv", "--stereo", "sideways"},
         "bad value 'sideways' for --stereo (mono, anaglyph, rows, side-by-side, side-by-side-half, top-bottom, "
         "left, right)"},
        {{"s.csv", "--stereo", ""},
         "bad value '' for --stereo (mono, anaglyph, rows, side-by-side, side-by-side-half, top-bottom, left, right)"},
        {{"s.csv", "--eye", "left", "--stereo", "rows"},
         "--eye and --stereo both given: --stereo left or right draws one eye"},
        {{"s.csv", "--stereo=rows", "--eye=both"},
         "--eye and --stereo both given: --stereo left or right draws one eye"},
        {{"s.csv", "--separation", "1"}, "--separation needs --eye or --stereo (the camera's own view has no eyes)"},
        {{"s.csv", "--stereo", "rows", "--separation", "-1"}, "bad value '-1' for --separation"},
        {{"s.csv", "--stereo", "rows", "--separation", "nan"}, "bad value 'nan' for --separation"},
        {{"s.csv", "--fps", "0"}, "bad value '0' for --fps"},
        {{"s.csv", "-o", ""}, "bad value '' for -o"},
        {{"a.csv", "b.csv"}, "one scene only: 'a.csv' and 'b.csv' given"},
        {{"s.csv", "--movie", "f.mp4", "--png-dir", "d"}, "--movie and --png-dir both given: choose one"},
        {{"s.csv", "--movie", "f.mp4", "-o", "x.png"}, "-o names a picture; a film goes to --movie or --png-dir"},
        {{"s.csv", "--movie", "f.mp4", "--frames", "0"}, "a film needs at least one frame (--frames N)"},
        {{"s.csv", "--movie", "f.mp4", "--size", "641x480"},
         "a film needs an even width and height (its colour is stored at half resolution)"},
    };
    for (const auto& c : cases) {
        // Options and error are new for each row, so a message from the row before cannot satisfy
        // the comparison.
        NPrenderOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, &o, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
