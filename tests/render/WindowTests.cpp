// The window: SDL's events reach the world as touches, size changes and quit requests; screenshots are PNG
// files of what was drawn; and the program opens a window where a video driver works, and says so in one line
// and runs headless where none does.
#include "RenderFixture.h"

#include "engine/host/WindowEvents.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"

#include "support/TempDir.h"
#include <SDL.h>
#include <sys/wait.h>
#include <stb_image.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{

using Engine::Vec2;

// Events go through SDL's real queue: a test pushes them, Pump drains them into _world and runs a
// frame, and the test then reads the world's input. Nothing reaches _world until Pump is called.
class WindowEvents : public RenderFixture
{
protected:
    // The quit request is kept by Application and not by _world, so it would outlive the test that
    // raised it and spoil the later tests that expect no request.
    void TearDown() override { Engine::Application::ResetQuit(); }

    // x and y are fractions of the window, not pixels. The touch device is the same for each call,
    // so only the finger id tells two fingers apart. SDL copies the event into its queue, so the
    // local one may go out of scope.
    void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 7;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;
        event.tfinger.y = y;
        SDL_PushEvent(&event);
    }

    // Hands the queued events to the world and runs a frame, so its input shows them.
    void Pump()
    {
        // The events have to be handed over before the frame runs; the other way round, the checks
        // after Pump would look at a frame that had not yet seen them.
        PumpWindowEvents(Window(), _world);
        _world.Frame(1.0f / 60.0f);
    }

    Engine::Runtime _world;
};

// One finger goes down, moves and lifts, with a frame for each step. SDL counts y from the top and
// the world from the bottom: in a 400x800 drawable, the fractions (0.25, 0.25) become the touch
// position (100, 600).
TEST_F(WindowEvents, FingersBecomeTouchesInDrawablePixelsFromTheBottomLeft)
{
    struct Step
    {
        Uint32 Type;
        float X, Y; // SDL's fractions of the window from the top left
        Engine::TouchPhase Phase;
    };

    // No y here is 0.5, where a flipped and an unflipped position would agree, so a missing flip
    // shows in each step. The finger lifts where it last moved to.
    const Step steps[] = {{SDL_FINGERDOWN, 0.25f, 0.25f, Engine::TouchPhase::Began},
                          {SDL_FINGERMOTION, 0.5f, 0.75f, Engine::TouchPhase::Moved},
                          {SDL_FINGERUP, 0.5f, 0.75f, Engine::TouchPhase::Ended}};
    const float w = static_cast<float>(Width());
    const float h = static_cast<float>(Height());
    for (const Step& s : steps)
    {
        SCOPED_TRACE(static_cast<int>(s.Phase));
        PushFinger(s.Type, 3, s.X, s.Y);
        Pump();
        // The lifted finger still counts as a touch in the frame that reports it as Ended. Without
        // a touch the test stops here, before GetTouch(0) is asked for one.
        ASSERT_EQ(_world.GetInput().TouchCount(), 1);
        const Engine::Touch& touch = _world.GetInput().GetTouch(0);
        EXPECT_EQ(touch.Phase, s.Phase);
        EXPECT_NEAR(touch.Position.x, s.X * w, 0.5f);
        EXPECT_NEAR(touch.Position.y, (1.0f - s.Y) * h, 0.5f);
    }
    // A frame without new events: the touch that ended in the frame before must be gone.
    Pump();
    EXPECT_EQ(_world.GetInput().TouchCount(), 0);
}

TEST_F(WindowEvents, TwoFingersAreTwoTouches)
{
    // Both fingers go down before the one Pump, so they must show up side by side in the same
    // frame.
    PushFinger(SDL_FINGERDOWN, 1, 0.2f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 2, 0.8f, 0.5f);
    Pump();
    ASSERT_EQ(_world.GetInput().TouchCount(), 2);
    // Only the difference between the ids is required, not that they equal the ids SDL was given.
    EXPECT_NE(_world.GetInput().GetTouch(0).FingerId, _world.GetInput().GetTouch(1).FingerId);
}

TEST_F(WindowEvents, MouseEventsAloneAreNotTouchesSoADragCountsOnce)
{
    // With mouse-as-touch on, SDL sends a drag as finger events too; the window reads only those.
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 100;
    event.button.y = 100;
    SDL_PushEvent(&event);
    Pump();
    EXPECT_EQ(_world.GetInput().TouchCount(), 0);
}

TEST_F(WindowEvents, ClosingTheWindowAsksTheApplicationToQuit)
{
    // Makes sure the request seen at the end comes from this test's event and was not left over
    // from before it.
    EXPECT_FALSE(Engine::Application::QuitRequested());
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    Pump();
    EXPECT_TRUE(Engine::Application::QuitRequested());
}

// Escape and the phone's back button are the game's to answer (a pause or quit question), not an instant quit.
TEST_F(WindowEvents, EscapeAndBackReachTheGameAsOneBackPressEachAndDoNotQuit)
{
    // Both keys go through the same world, so the second press also shows that the first one was
    // fully used up.
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK})
    {
        SCOPED_TRACE(SDL_GetKeyName(key));
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
        Pump();
        EXPECT_FALSE(Engine::Application::QuitRequested());
        EXPECT_TRUE(_world.GetInput().BackPressedThisFrame());
        // A frame run directly, with no events pumped, to show that the press does not linger.
        _world.Frame(1.0f / 60.0f);
        EXPECT_FALSE(_world.GetInput().BackPressedThisFrame()) << "one press, one frame";
    }
}

TEST_F(WindowEvents, ASizeChangeGivesTheWorldTheDrawableSize)
{
    // A size set on purpose to be wrong, so the checks below hold only if the event changed it.
    // The event itself carries no size (its data fields stay zero), so the right numbers can only
    // come from the window.
    _world.SetScreenSize(10, 20);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&event);
    Pump();
    EXPECT_EQ(_world.ScreenWidth(), Width());
    EXPECT_EQ(_world.ScreenHeight(), Height());
}

// Each pixel's colour tells its place: red is 60 times its column and green 100 times its row,
// counted from the bottom. The largest values, 180 and 200, still fit in a byte, so a flipped or
// shifted picture shows in the numbers read back.
TEST(Screenshot, APngHoldsThePixelsTopRowFirst)
{
    TempDir dir;
    const int w = 4;
    const int h = 3;
    std::vector<uint8_t> bottomUp(w * h * 4);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &bottomUp[(y * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 60);
            p[1] = static_cast<uint8_t>(y * 100);
            p[2] = 7;
            p[3] = 10; // screenshots are opaque whatever blending left in the alpha
        }
    }
    const auto file = dir.Path() / "shot.png";
    std::string error;
    ASSERT_TRUE(Engine::WritePng(file, w, h, bottomUp, error)) << error;
    int rw = 0;
    int rh = 0;
    int channels = 0;
    // Asking for 4 channels makes stb_image return four bytes a pixel whatever the file holds,
    // which the index sums below rely on.
    stbi_uc* read = stbi_load(file.c_str(), &rw, &rh, &channels, 4);
    ASSERT_TRUE(read);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    // The file's first row is the bottom-up buffer's last.
    EXPECT_EQ(read[1], 200);
    // The last pixel of the file's last row: column 3 gives red 3 * 60 = 180, and green 0 means
    // that it came from row 0 of the buffer, the bottom one.
    EXPECT_EQ(read[(2 * w + 3) * 4 + 0], 180);
    EXPECT_EQ(read[(2 * w + 3) * 4 + 1], 0);
    // The buffer held an alpha of 10; it must come back as 255.
    EXPECT_EQ(read[3], 255);
    stbi_image_free(read);
    // A missing parent directory must be reported as a failure, not created.
    EXPECT_FALSE(Engine::WritePng(dir.Path() / "no" / "such" / "dir.png", w, h, bottomUp, error));
}

struct ProgramRun
{
    // The wait status as std::system returns it, not the exit code: a program that exits with 2
    // leaves 2 << 8, or 512, here. Zero still means a normal exit with code 0.
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the game's program with the given arguments and environment settings in front of it. Its leaks are not
// this test's subject (the game's own tests check them); Mesa's, in a sanitizer build, would end it early.
ProgramRun RunGame(std::string environment, const std::string& arguments, const TempDir& dir)
{
    // The command runs through the shell, where NAME=value words ahead of the program set its
    // environment for that run alone.
    environment = "ASAN_OPTIONS=detect_leaks=0 " + environment;
    const auto out = dir.Path() / "stdout.txt";
    const auto err = dir.Path() / "stderr.txt";
    // The shell splits this line at spaces and nothing in it is quoted, so paths must not contain
    // any. Runs given the same dir share one data directory, and what one start stores the next
    // one finds; the two output files are overwritten each time.
    const std::string command = environment + " " + BRINDLEMOSS_GAME_BINARY + " --data-dir " + dir.Path().string() +
                                " " + arguments + " >" + out.string() + " 2>" + err.string();
    ProgramRun run;
    // Blocks until the program has ended, so both output files are complete when they are read
    // below.
    run.Status = std::system(command.c_str());
    auto slurp = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    run.Out = slurp(out);
    run.Err = slurp(err);
    return run;
}

// The offscreen driver gives SDL a window without a display, and the dummy driver does the same
// for sound. Twelve frames of 0.02 s make 0.24 s of game time.
TEST(GameProgram, InAWindowItWritesTheLastFrameAsAScreenshot)
{
    TempDir dir;
    const auto shot = dir.Path() / "last.png";
    const ProgramRun run = RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                                   "--frames 12 --fixed-dt 0.02 --seed 3 --screenshot " + shot.string(), dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // A fall back to headless would also exit with 0, so the missing notice is what shows that a
    // window was opened.
    EXPECT_EQ(run.Err.find("running headless"), std::string::npos) << run.Err;
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 3);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    int differing = 0;
    // Counts the pixels that differ from the top left one, starting at the second pixel. A blank
    // frame gives 0; at 540x960 more than 129600 of the 518400 must differ.
    for (int i = 3; i < w * h * 3; i += 3)
    {
        differing += pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2];
    }
    stbi_image_free(pixels);
    EXPECT_GT(differing, w * h / 4);
}

TEST(GameProgram, InAWindowDamagedGameFilesShowAPlainScreenThatAsksForAReinstall)
{
    TempDir dir;
    const auto assets = dir.Path() / "assets";
    // The damage is done to a copy, so the assets that the other tests use stay whole.
    std::filesystem::copy(Engine::Resources::AssetsRoot(), assets, std::filesystem::copy_options::recursive);
    // Opening the stream empties the file, and the temporary closes at the end of the statement,
    // so the broken JSON is on disk before the program starts.
    std::ofstream(assets / "templates" / "BrindlemossGDPRCanvas.json") << "{ broken";
    const auto shot = dir.Path() / "damaged.png";
    const ProgramRun run =
        RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy BRINDLEMOSS_ASSETS=" + assets.string(),
                "--frames 10 --fixed-dt 0.02 --seed 3 --screenshot " + shot.string(), dir);
    // Exit code 1 means something only if the program ended by itself; a crash by a signal has to
    // fail here first.
    ASSERT_TRUE(WIFEXITED(run.Status));
    EXPECT_EQ(WEXITSTATUS(run.Status), 1) << run.Err;
    EXPECT_NE(run.Err.find("the game's files are damaged"), std::string::npos) << run.Err;
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 3);
    ASSERT_TRUE(pixels) << run.Err;
    // A dark screen with light lines of text across its middle, and nothing of the game.
    int dark = 0;
    int lightInTheMiddle = 0;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const stbi_uc* p = &pixels[(y * w + x) * 3];
            dark += p[0] < 40 && p[1] < 40 && p[2] < 45;
            // Counts near-white pixels in the middle band only, rows 346 to 614 of a 960-row
            // picture, so light pixels elsewhere do not pass for the message.
            lightInTheMiddle += y > h * 0.36 && y < h * 0.64 && p[0] > 180 && p[1] > 180 && p[2] > 180;
        }
    }
    stbi_image_free(pixels);
    // Multiplying before dividing keeps the share exact in whole numbers: at 540x960 more than
    // 440640 pixels must be dark, which leaves little room for anything but the text.
    EXPECT_GT(dark, w * h * 85 / 100);
    EXPECT_GT(lightInTheMiddle, w * h / 400) << "the message is drawn";
}

TEST(GameProgram, InAWindowTheAutoplayOutputIsStillOnlyJsonLines)
{
    TempDir dir;
    const ProgramRun run = RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                                   "--autoplay 1 --frames 100 --fixed-dt 0.05 --seed 5", dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Only standard output is held to the format; notices on standard error do not count against
    // it.
    std::istringstream lines(run.Out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
    {
        ++count;
        EXPECT_EQ(line.front(), '{') << line;
        EXPECT_EQ(line.back(), '}') << line;
    }
    // With no output at all the loop above would check nothing and pass.
    EXPECT_GE(count, 1);
}

// The size of the frame a windowed run wrote as its screenshot; {0, 0} without one.
std::pair<int, int> ShotSize(const std::filesystem::path& shot)
{
    int w = 0;
    int h = 0;
    int channels = 0;
    // Reads only the picture's header, which is enough for its size. A file that is missing or is
    // no picture ends up here too.
    if (!stbi_info(shot.c_str(), &w, &h, &channels))
    {
        return {0, 0};
    }
    return {w, h};
}

TEST(GameProgram, HelpNamesTheWindowOptions)
{
    TempDir dir;
    const ProgramRun run = RunGame("", "--help", dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("--window WxH"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("--fullscreen"), std::string::npos) << run.Out;
}

// One data directory through a row of starts, as a player's: --window opens that size, a start without it
// opens the size the last one left, and a bad size or a damaged file never opens a window of nonsense.
TEST(GameProgram, TheWindowOpensAtTheGivenSizeAndThenAtTheLastSizeUsed)
{
    TempDir dir;
    struct Case
    {
        const char* Name;
        std::string Arguments;
        std::string KeptBefore; // written to window.json before the start; empty: left as the last run left it
        // A wait status as in ProgramRun, so the refused starts expect 2 << 8 for exit code 2.
        int Status;
        std::pair<int, int> Size;
        // Text that standard error must contain; null leaves it unchecked.
        const char* Said;
    };

    // The rows build on each other through window.json in the shared directory, so adding or
    // moving one changes what later rows should expect. The row after the two refused starts still
    // expects 412x915, which shows that neither of them touched the stored size. The last two rows
    // replace the file themselves and expect the default.
    const Case cases[] = {
        {"a first start without a size: the default portrait", "", "", 0, {540, 960}, nullptr},
        {"landscape asked for", "--window 960x540", "", 0, {960, 540}, nullptr},
        {"the next start remembers it", "", "", 0, {960, 540}, nullptr},
        {"another size asked for", "--window 412X915", "", 0, {412, 915}, nullptr},
        {"and remembered", "", "", 0, {412, 915}, nullptr},
        {"a size without its height", "--window 960", "", 2 << 8, {0, 0}, "--window needs a size like 960x540"},
        {"a side too small", "--window 20x540", "", 2 << 8, {0, 0}, "--window needs a size like 960x540"},
        {"the bad starts kept nothing", "", "", 0, {412, 915}, nullptr},
        {"a damaged file: the default, said once", "", "{\"width\": \"wide\"", 0, {540, 960}, "window.json"},
        {"a side out of range in the file", "", "{\"width\": 5, \"height\": 900}", 0, {540, 960}, "window.json"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        if (!c.KeptBefore.empty())
        {
            std::ofstream(dir.Path() / "window.json") << c.KeptBefore;
        }
        const auto shot = dir.Path() / "shot.png";
        // Without this, a refused start would be measured by the picture of the run before it and
        // give 412x915 instead of {0, 0}.
        std::filesystem::remove(shot);
        const ProgramRun run = RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                                       "--frames 2 --fixed-dt 0.02 --seed 3 --screenshot " + shot.string() + " " +
                                           c.Arguments,
                                       dir);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_EQ(ShotSize(shot), c.Size);
        if (c.Said)
        {
            EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        }
    }
}

TEST(GameProgram, WithoutADisplayItSaysSoInOneLineAndRunsHeadless)
{
    TempDir dir;
    // SDL finds no driver of this name, so opening a window fails the same way on a machine that
    // does have a display.
    const ProgramRun run = RunGame("SDL_VIDEODRIVER=no-such-driver", "--frames 5 --seed 1", dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    size_t lines = 0;
    // Counts how often the notice occurs, resuming one character past each hit, so a repeated
    // notice fails as well as a missing one.
    for (size_t at = run.Err.find("running headless"); at != std::string::npos;
         at = run.Err.find("running headless", at + 1))
    {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << run.Err;
    // The fall back must still do the work asked for, not just exit cleanly.
    EXPECT_NE(run.Err.find("ran 5 frames"), std::string::npos) << run.Err;
}

} // namespace

TEST(GameProgram, InAWindowAFreshStartShowsTheConsentScreenThenWithConsentTheLoadingScreen)
{
    // A pixel of the screenshot, counted from the top left, as RGB.
    auto pixelAt = [](const std::filesystem::path& shot, int x, int y) {
        int w = 0;
        int h = 0;
        int channels = 0;
        stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 3);
        // No channel can be -1, so a missing or too small picture cannot match an expected colour.
        std::array<int, 3> rgb{-1, -1, -1};
        if (pixels && x < w && y < h)
        {
            const stbi_uc* p = pixels + (y * w + x) * 3;
            rgb = {p[0], p[1], p[2]};
        }
        // Freeing a null pointer does nothing, so the path without a picture needs no case of its
        // own.
        stbi_image_free(pixels);
        return rgb;
    };
    TempDir dir;
    const auto consent = dir.Path() / "consent.png";
    ProgramRun run = RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                             "--frames 40 --fixed-dt 0.02 --seed 3 --screenshot " + consent.string(), dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The places checked here are fixed pixels of the default 540x960 window; another default size
    // or layout would move them.
    EXPECT_EQ(pixelAt(consent, 270, 440), (std::array<int, 3>{255, 255, 255})) << "the card";
    const auto ok = pixelAt(consent, 200, 730);
    EXPECT_NEAR(ok[0], 0xd0, 12) << "OK is greyed out until the box is ticked";
    EXPECT_LT(pixelAt(consent, 270, 60)[0], 40) << "the dimmed screen around the card";

    {
        // The block drops this handle on the store before the program opens the same directory.
        auto store = Engine::PreferencesStore::Open(dir.Path());
        store->SetInt("gdpr_status", 4);
    }
    const auto loading = dir.Path() / "loading.png";
    run = RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                  "--frames 60 --fixed-dt 0.02 --seed 3 --screenshot " + loading.string(), dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Compared exactly, because this backdrop's red, 0x0b, would also pass the loose "under 40"
    // check made at the same pixel for the dimmed screen.
    EXPECT_EQ(pixelAt(loading, 270, 60), (std::array<int, 3>{0x0b, 0x39, 0x54})) << "the loading screen";
}

// A launch after the first (consent stored) without network waits 5 s for the remote configuration before it
// loads the main scene. From the first drawn frame to the end of that wait the player sees the loading screen:
// its backdrop, its title, and a glint that has moved along the empty bar.
TEST(GameProgram, AnOfflineLaunchShowsTheLoadingScreenFromItsFirstFrameThroughTheWait)
{
    struct Shot
    {
        int Width = 0;
        int Height = 0;
        std::vector<uint8_t> Rgb;

        // Does no range check: a shot that failed to load has no bytes, so the size must be
        // asserted before any pixel is asked for.
        std::array<int, 3> At(int x, int y) const
        {
            const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
            return {p[0], p[1], p[2]};
        }
    };
    auto read = [](const std::filesystem::path& file) {
        Shot shot;
        int channels = 0;
        stbi_uc* pixels = stbi_load(file.c_str(), &shot.Width, &shot.Height, &channels, 3);
        if (pixels)
        {
            // Copies the pixels out, so stb_image's buffer can be freed here and the shot can
            // outlive the loop that took it.
            shot.Rgb.assign(pixels, pixels + static_cast<size_t>(shot.Width) * shot.Height * 3);
        }
        stbi_image_free(pixels);
        return shot;
    };

    struct Case
    {
        const char* Name;
        int Frames;
    };

    // At 0.05 s a frame, 80 frames are 4 s, short of the 5 s wait; 100 frames would reach its end.
    const Case cases[] = {{"the first frame", 1}, {"4 s in, still waiting for the configuration", 80}};
    std::vector<Shot> shots;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A new directory for each case, so the longer run starts from the same state as the short
        // one.
        TempDir dir;
        {
            auto store = Engine::PreferencesStore::Open(dir.Path());
            store->SetInt("gdpr_status", 4);
        }
        std::ofstream(dir.Path() / "sdk.json") << R"({"network": "offline"})";
        const auto file = dir.Path() / "shot.png";
        const ProgramRun run = RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                                       "--frames " + std::to_string(c.Frames) + " --fixed-dt 0.05 --seed 3 --window " +
                                           "540x960 --screenshot " + file.string(),
                                       dir);
        ASSERT_EQ(run.Status, 0) << run.Err;
        // This line in the log would mean that the wait was already over and the picture shows
        // something else.
        EXPECT_EQ(run.Err.find("Load main scene"), std::string::npos) << "the main scene waits for the fallback";
        const Shot shot = read(file);
        ASSERT_EQ(shot.Width, 540);
        ASSERT_EQ(shot.Height, 960);
        EXPECT_EQ(shot.At(270, 60), (std::array<int, 3>{0x0b, 0x39, 0x54})) << "the loading screen's backdrop";
        int title = 0;
        for (int y = 330; y < 390; ++y)
        {
            for (int x = 60; x < 480; ++x)
            {
                const auto p = shot.At(x, y);
                // Warm yellow pixels: strong red and green with little blue. More than 400 are
                // wanted out of the 420x60 area searched, since letters fill only a part of it.
                title += p[0] > 0xe0 && p[1] > 0xb0 && p[2] < 0x90 ? 1 : 0;
            }
        }
        EXPECT_GT(title, 400) << "the title is drawn";
        shots.push_back(shot);
    }
    ASSERT_EQ(shots.size(), 2u);
    // The glint's colour along the bar's middle row, where each frame has it.
    auto glint = [](const Shot& shot) {
        std::vector<int> xs;
        for (int x = 70; x < 470; ++x)
        {
            const auto p = shot.At(x, 600);
            if (p[1] > 0x90 && p[0] < 0x40)
            {
                xs.push_back(x);
            }
        }
        // The middle between the first and the last matching pixel: matches from 100 to 140 give
        // 120. With none the result is -1, which the checks below turn into a failure.
        return xs.empty() ? -1 : (xs.front() + xs.back()) / 2;
    };
    const int first = glint(shots[0]);
    const int later = glint(shots[1]);
    ASSERT_GE(first, 0) << "the glint on the bar of the first frame";
    ASSERT_GE(later, 0) << "the glint on the bar 4 s in";
    // Movement either way counts, and 60 pixels of the 400 searched is too much for a small
    // difference in drawing.
    EXPECT_GT(std::abs(later - first), 60) << "it has moved along the bar";
}
