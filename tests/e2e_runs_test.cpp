// Kept runs end to end, through the headless runner: the game's own
// recording leaves every frame as it was, a game that enters the table is
// kept as a run that verifies, and runs with an edited claim, a key line
// taken out, cut short, of other rules or no file at all are each refused
// with their own message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/recording.h"
#include "platform/common/run_file.h"
#include "runner_harness.h"

namespace {

const std::string kGolden = PELKO_GOLDEN_DIR;

struct Output {
    int exitCode = -1;
    std::string text;
};

// Runs the runner with arguments in folder's own home (its data folder
// being folder), and returns what it printed. A run still going after
// limitSeconds is ended (a fault that blocks it fails the test at once).
Output Runner(const std::string& folder, const std::string& arguments, int limitSeconds = 60)
{
    const std::string command = "HOME=" + runner::Quote(folder + "/user-home") +
                                " XDG_DATA_HOME=" + runner::Quote(folder + "/user-data") + " timeout -k 2 " +
                                std::to_string(limitSeconds) + " " + runner::Quote(PELKO_HEADLESS_PATH) + " --data " +
                                runner::Quote(folder) + " " + arguments + " 2>&1";
    Output out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, got);
    const int status = pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (out.exitCode == 124 || out.exitCode == 137)
        out.text += "\n(the runner did not end within " + std::to_string(limitSeconds) + " s: ended)\n";
    return out;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The long recorded game of the golden frames played on to its end: its
// first game is not abandoned (no A after frame 8000), the dog is caught
// to the last life, and the name "1" enters the table's top.
std::string LongGameToTheTable()
{
    std::string keys;
    for (const std::string& line : Lines(runner::ReadFile(kGolden + "/long_game.keys"))) {
        if (line.empty() || line[0] == '#') continue;
        const long frame = std::atol(line.c_str());
        if (frame > 8000 && line.size() >= 2 && line.compare(line.size() - 2, 2, " a") == 0) continue;
        if (frame >= 8800) break;
        keys += line + "\n";
    }
    return keys + "8800 down start\n8804 up start\n8810 down a\n8814 up a\n";
}

// A table any finished game enters: ten entries of -1 points.
std::string TableOfLowScores()
{
    std::string table;
    for (int entry = 0; entry < 10; ++entry) table += std::string("Low\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\0\0\0\0", 20);
    return table;
}

// The dog is sent on, right and left by turns, every 60 frames from frame
// from to frame to: it climbs and is caught until the game ends.
std::string SendTheDogOn(long from, long to)
{
    std::string keys;
    for (long frame = from; frame < to; frame += 60)
        keys += std::to_string(frame) + " down right\n" + std::to_string(frame + 2) + " up right\n" +
                std::to_string(frame + 30) + " down left\n" + std::to_string(frame + 32) + " up left\n";
    return keys;
}

// The first frame of a trace after frame after whose screen is screen; -1 if none.
long FirstFrameOnScreen(const runner::Run& run, long after, long screen)
{
    for (const std::string& line : run.trace)
        if (runner::Field(line, "frame") > after && runner::Field(line, "screen") == screen)
            return runner::Field(line, "frame");
    return -1;
}

// A trace line without the values a run that starts at a game does not
// carry: the frame's number (the run counts from its game), the menu's own
// values and the name typed for the game before (cleared before it is used).
std::string GameValues(std::string line)
{
    for (const char* name :
         {"frame", "menuItem", "chasePosition", "chaseDirection", "chaseDogFrame", "nameBuffer", "nameLength"}) {
        const std::string key = std::string("\"") + name + "\":";
        const size_t at = line.find(key);
        if (at == std::string::npos) continue;
        size_t end = at + key.size();
        if (line[end] == '"')
            end = line.find('"', end + 1) + 1;
        else
            end = line.find_first_of(",}", end);
        line.erase(at, end - at);
    }
    return line;
}

class KeptRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = runner::MakeDataFolder();
        std::filesystem::create_directories(folder + "/runs");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Plays the long game to the table, keeping its run; the run's text.
    std::string KeepLongRun()
    {
        WriteFile(folder + "/long.keys", LongGameToTheTable());
        const Output played = Runner(folder, "--keys " + runner::Quote(folder + "/long.keys") +
                                                 " --frames 9000 --keep-runs " + runner::Quote(folder + "/runs"));
        EXPECT_EQ(played.exitCode, 0) << played.text;
        return runner::ReadFile(folder + "/runs/run-1.run");
    }

    // Two games that enter a table of low scores, the first chosen after
    // ten minutes (19,400 frames) on the menu and Right pressed before its
    // first frame, the second with the name keyboard's cursor moved by the
    // first and Left held as it is chosen.
    // Each name is confirmed a few frames after its screen shows, as the
    // game's own trace finds it. The keys, and the trace of the whole.
    std::string TwoGamesAfterTenMinutes(const std::string& arguments, runner::Run& whole)
    {
        WriteFile(folder + "/Graph/highscore.dat", TableOfLowScores());
        // The trace's frame hashes in the runs' own hash (XXH3).
        // Right goes down in the pump before the game's first frame.
        std::string keys = "# format 2\n19400 down start\n19401 down right\n19403 up right\n19404 up start\n" +
                           SendTheDogOn(19410, 20400);
        runner::Run first = runner::RunGame(folder, keys, "--frames 22000 " + arguments);
        const long firstEntry = FirstFrameOnScreen(first, 19400, 3);
        EXPECT_GT(firstEntry, 0) << first.output;
        const long second = firstEntry + 200;
        keys += std::to_string(firstEntry + 10) + " down right\n" + std::to_string(firstEntry + 14) + " up right\n" +
                std::to_string(firstEntry + 20) + " down b\n" + std::to_string(firstEntry + 24) + " up b\n" +
                std::to_string(firstEntry + 100) + " down a\n" + std::to_string(firstEntry + 104) + " up a\n" +
                std::to_string(second - 10) + " down left\n" + std::to_string(second) + " down start\n" +
                std::to_string(second + 4) + " up start\n" + std::to_string(second + 20) + " up left\n" +
                SendTheDogOn(second + 30, second + 1500);
        WriteFile(folder + "/Graph/highscore.dat", TableOfLowScores());
        runner::Run both = runner::RunGame(folder, keys, "--frames 24000 " + arguments);
        const long secondEntry = FirstFrameOnScreen(both, second, 3);
        EXPECT_GT(secondEntry, 0) << both.output;
        keys += std::to_string(secondEntry + 10) + " down a\n" + std::to_string(secondEntry + 14) + " up a\n";
        WriteFile(folder + "/Graph/highscore.dat", TableOfLowScores());
        whole = runner::RunGame(folder, keys,
                                "--frames " + std::to_string(secondEntry + 20) + " --keep-runs " +
                                    runner::Quote(folder + "/runs") + " " + arguments);
        EXPECT_EQ(whole.exitCode, 0) << whole.output;
        return keys;
    }

    Output Verify(const std::string& text)
    {
        WriteFile(folder + "/check.run", text);
        return Runner(folder, "--verify " + runner::Quote(folder + "/check.run"));
    }

    std::string folder;
};

// A trace's lines without their frame hashes (which follow the hash format
// of the key script: a plain script's FNV-1a, a recording's XXH3).
std::vector<std::string> TraceWithoutHashes(const runner::Run& run)
{
    std::vector<std::string> lines;
    for (std::string line : run.trace) {
        const size_t at = line.find("\"frameHash\":");
        const size_t end = at == std::string::npos ? at : line.find(',', at);
        if (end != std::string::npos) line.erase(at, end - at);
        lines.push_back(line);
    }
    return lines;
}

// The frame hashes of a trace, one a frame.
std::vector<long> TraceHashes(const runner::Run& run)
{
    std::vector<long> hashes;
    for (const std::string& line : run.trace) hashes.push_back(runner::Field(line, "frameHash"));
    return hashes;
}

TEST_F(KeptRunsTest, RecordingTheGameChangesNoFrameAndReplaysItBitForBit)
{
    const struct {
        const char* game;
        int frames;
    } games[] = {{"screens_tour", 1400}, {"long_game", 20000}};  // the tour ends at its EXIT
    for (const auto& game : games) {
        const std::string keys = runner::ReadFile(kGolden + "/" + game.game + ".keys");
        const std::string frames = "--frames " + std::to_string(game.frames);
        // Each game starts from the built-in table (a game may save a new one).
        const std::string table = folder + "/Graph/highscore.dat";
        std::filesystem::remove(table);
        const runner::Run off = runner::RunGame(folder, keys, frames);
        std::filesystem::remove(table);
        const std::string recordingPath = folder + "/" + game.game + ".rec";
        const runner::Run on = runner::RunGame(folder, keys, frames + " --record " + runner::Quote(recordingPath));
        std::filesystem::remove(table);
        ASSERT_EQ(off.exitCode, 0) << off.output;
        ASSERT_EQ(on.exitCode, 0) << on.output;
        ASSERT_FALSE(off.trace.empty());
        ASSERT_EQ(on.trace.size(), off.trace.size()) << game.game;
        EXPECT_EQ(TraceHashes(on), TraceHashes(off)) << game.game << ": recording changed a frame";
        // The recording the game kept replays with every hash line matching.
        const std::string recording = runner::ReadFile(recordingPath);
        ASSERT_NE(recording.find("# frames-run " + std::to_string(off.trace.size()) + "\n"), std::string::npos)
            << game.game;
        ASSERT_NE(recording.find("# behaviour 1\n"), std::string::npos);
        const runner::Run replay = runner::RunGame(folder, recording, "");
        EXPECT_EQ(replay.exitCode, 0) << game.game << ": " << replay.output;
        EXPECT_EQ(TraceWithoutHashes(replay), TraceWithoutHashes(off)) << game.game << ": the replay differs";
    }
}

TEST_F(KeptRunsTest, AGameThatEntersTheTableIsKeptAsARunThatVerifies)
{
    const std::string run = KeepLongRun();
    ASSERT_FALSE(run.empty());
    const std::vector<std::string> lines = Lines(run);
    // The date is the wall clock's when the run was kept: only its form is checked.
    // The run starts at the game's first frame (frame 151 of the program).
    EXPECT_NE(run.find("\n# format 3\n"), std::string::npos) << run.substr(0, 800);
    EXPECT_TRUE(
        std::regex_match(lines.back(), std::regex("# result name 1 score 1183 rank 1 webs 7 frames 8660 "
                                                  "date [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z")))
        << lines.back();
    EXPECT_FALSE(std::filesystem::exists(folder + "/runs/run-2.run"));
    const Output verdict = Verify(run);
    EXPECT_EQ(verdict.exitCode, 0) << verdict.text;
    EXPECT_EQ(verdict.text, folder +
                                "/check.run: verified: 1,183 points by 1, rank 1 in the table this run started "
                                "from, 7 webs, 8,660 frames\n");
    // A run of the recorded game of a new high score, too.
    const std::string recorded = PELKO_GOLDEN_DIR "/../recordings/new-high-score.rec";
    const Output kept =
        Runner(folder, "--keys " + runner::Quote(recorded) + " --keep-runs " + runner::Quote(folder + "/runs"));
    ASSERT_EQ(kept.exitCode, 0) << kept.text;
    const Output second = Verify(runner::ReadFile(folder + "/runs/run-1.run"));
    EXPECT_EQ(second.exitCode, 0) << second.text;
    EXPECT_NE(second.text.find("verified: 12 points by 00o, rank 10 in the table this run started from, 0 webs"),
              std::string::npos)
        << second.text;
}

TEST_F(KeptRunsTest, AGameChosenAfterTenMinutesOnTheMenuIsARunOfItsOwnFramesThatReplaysBitForBit)
{
    runner::Run whole;
    TwoGamesAfterTenMinutes("", whole);
    const struct {
        const char* run;
        long firstFrame;  // of the program's frames: the one after the menu's choice
        int rank;
    } runs[] = {{"run-1.run", 19401, 1}, {"run-2.run", -1, 2}};
    // The frame after the one whose menu chose the second game.
    const long secondStart = FirstFrameOnScreen(whole, FirstFrameOnScreen(whole, 19401, 1), 0) + 1;
    for (const auto& r : runs) {
        const long firstFrame = r.firstFrame > 0 ? r.firstFrame : secondStart;
        const std::string text = runner::ReadFile(folder + "/runs/" + r.run);
        ASSERT_FALSE(text.empty()) << r.run;
        Recording recording;
        RunClaim claim;
        std::string problem;
        ASSERT_EQ(ParseRunText(text, recording, claim, problem), 0) << problem;
        EXPECT_EQ(recording.format, 3);
        // It counts the game's frames alone: from its first to the one that saved the entry.
        const long saved = FirstFrameOnScreen(whole, firstFrame, 1);
        EXPECT_EQ(claim.frames, saved - firstFrame + 1) << r.run;
        EXPECT_LT(claim.frames, 2000) << r.run;
        EXPECT_EQ(recording.startTick,
                  static_cast<uint32_t>(runner::Field(whole.trace[static_cast<size_t>(firstFrame)], "tick")));
        const Output verdict = Verify(text);
        EXPECT_EQ(verdict.exitCode, 0) << verdict.text;
        EXPECT_EQ(verdict.text, folder + "/check.run: verified: 0 points by (no name), rank " + std::to_string(r.rank) +
                                    " in the table this run started from, 0 webs, " + GroupedNumber(claim.frames) +
                                    " frames\n");
        // Frame for frame what the game did: every picture, every value it plays by.
        const runner::Run replay = runner::RunGame(folder, text, "");
        ASSERT_EQ(replay.exitCode, 0) << replay.output;
        ASSERT_EQ(replay.trace.size(), static_cast<size_t>(claim.frames)) << r.run;
        // It opens at the game: its first frame is one of play (what the
        // viewer and the page's Watch show first).
        EXPECT_EQ(runner::Field(replay.trace[0], "screen"), 0) << r.run;
        for (size_t k = 0; k < replay.trace.size(); ++k)
            ASSERT_EQ(GameValues(replay.trace[k]), GameValues(whole.trace[static_cast<size_t>(firstFrame) + k]))
                << r.run << ": frame " << k << " of the game";
    }
    // The second game started with what the first left: the name keyboard
    // as the first game's entry left it, Left held, the spiders' count run on.
    const std::string& menu = whole.trace[static_cast<size_t>(secondStart - 1)];
    std::string keyboard;
    for (const char* name : {"shiftOn", "capsOn", "keyColumn", "keyRow", "cursorSlideX", "cursorSlideY"})
        keyboard += " " + std::to_string(runner::Field(menu, name));
    EXPECT_NE(keyboard, " 0 0 0 0 0 0");
    const std::string second = runner::ReadFile(folder + "/runs/run-2.run");
    EXPECT_NE(second.find(" spider-anim " + std::to_string(runner::Field(menu, "spiderAnimTick")) + " keyboard" +
                          keyboard + " keys 0 0 1 0 0 0 0 0 0\n"),
              std::string::npos)
        << keyboard << "\n"
        << second.substr(0, 800);
}

// A check plays the frames no hash line names undrawn. Every screen draws
// its whole frame afresh, so a frame drawn after undrawn ones is the frame
// drawn after drawn ones: the tour of every screen and the long game, with
// a hash line on every seventh frame (the runner's trace gives them), replay
// with every line matching. Hash lines everywhere but there would differ.
TEST_F(KeptRunsTest, FramesPlayedUndrawnLeaveEveryFrameDrawnAfterThemAsItWas)
{
    const struct {
        const char* game;
        int frames;
    } games[] = {{"screens_tour", 1400}, {"long_game", 20000}};
    for (const auto& game : games) {
        std::filesystem::remove(folder + "/Graph/highscore.dat");
        const std::string keys = "# format 2\n" + runner::ReadFile(kGolden + "/" + game.game + ".keys");
        const runner::Run drawn = runner::RunGame(folder, keys, "--frames " + std::to_string(game.frames));
        ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
        std::string checked = keys;
        for (size_t frame = 0; frame < drawn.trace.size(); frame += 7)
            checked += "# frame " + std::to_string(frame) + " hash " +
                       std::to_string(runner::Field(drawn.trace[frame], "frameHash")) + "\n";
        std::filesystem::remove(folder + "/Graph/highscore.dat");
        WriteFile(folder + "/checked.keys", checked);
        const Output replayed = Runner(
            folder, "--keys " + runner::Quote(folder + "/checked.keys") + " --frames " + std::to_string(game.frames));
        EXPECT_EQ(replayed.exitCode, 0) << game.game << ": " << replayed.text;
    }
}

TEST_F(KeptRunsTest, ARunKeptFromTheProgramsStartStillVerifies)
{
    // Kept by the game before runs held one game: the long game to the
    // table, 8,811 frames from the program's start.
    const std::string kept = PELKO_GOLDEN_DIR "/../recordings/long-game-from-program-start.run";
    ASSERT_NE(runner::ReadFile(kept).find("\n# format 2\n"), std::string::npos);
    const Output verdict = Runner(folder, "--verify " + runner::Quote(kept));
    EXPECT_EQ(verdict.exitCode, 0) << verdict.text;
    EXPECT_NE(verdict.text.find(": verified: 1,183 points by 1, rank 1 in the table of the session this run "
                                "recorded, 7 webs, 8,811 frames\n"),
              std::string::npos)
        << verdict.text;
}

TEST_F(KeptRunsTest, TheVerdictSaysWhichTableItRanksInAndWhatOfItsStartTheGameNeverGives)
{
    const std::string run = KeepLongRun();
    WriteFile(folder + "/check.run", run);
    const std::string own = folder + "/Graph/highscore.dat";  // the table the game saved, with the run's entry
    WriteFile(folder + "/high.dat", std::string(200, '\x7f'));
    WriteFile(folder + "/short.dat", "");
    const struct {
        const char* what;
        std::string arguments;
        int code;
        std::string said;
    } cases[] = {
        {"as played", "", 0,
         "verified: 1,183 points by 1, rank 1 in the table this run started from, 7 webs, 8,660 frames\n"},
        {"against the player's own table", "--table " + runner::Quote(own), 0,
         "verified: 1,183 points by 1, rank 1 in the table " + own +
             ", where its entry is (rank 1 in the table this run started from), 7 webs, 8,660 frames\n"},
        {"against a table it does not enter", "--table " + runner::Quote(folder + "/high.dat"), 0,
         "verified: 1,183 points by 1, too low for the table " + folder +
             "/high.dat (rank 1 in the table this run started from), 7 webs, 8,660 frames\n"},
        {"against an empty file: the built-in table", "--table " + runner::Quote(folder + "/short.dat"), 0,
         "rank 1 in the table " + folder + "/short.dat if it were entered there"},
        {"against no file", "--table " + runner::Quote(folder + "/none.dat"), 2,
         "cannot read the table " + folder + "/none.dat: no such file"},
    };
    for (const auto& c : cases) {
        const Output verdict = Runner(folder, "--verify " + runner::Quote(folder + "/check.run") + " " + c.arguments);
        EXPECT_EQ(verdict.exitCode, c.code) << c.what << ": " << verdict.text;
        EXPECT_NE(verdict.text.find(c.said), std::string::npos) << c.what << ": " << verdict.text;
    }
    // A game whose clock started at tick 5, which neither the desktop's nor
    // the page's does: verified, and said so.
    runner::Run whole;
    TwoGamesAfterTenMinutes("--start-tick 5", whole);
    const Output odd = Runner(folder, "--verify " + runner::Quote(folder + "/runs/run-1.run"));
    EXPECT_EQ(odd.exitCode, 0) << odd.text;
    EXPECT_NE(odd.text.find(": verified: 0 points by (no name), rank 1 in the table this run started from, 0 webs, "),
              std::string::npos)
        << odd.text;
    EXPECT_NE(odd.text.find(" frames; but the game never starts so: its random numbers were seeded at tick 5, where "
                            "the game's clock starts between 100,000 and 1,160,000\n"),
              std::string::npos)
        << odd.text;
}

TEST_F(KeptRunsTest, AnEditedOrDamagedRunIsRefusedWithItsReason)
{
    const std::string run = KeepLongRun();
    ASSERT_FALSE(run.empty());
    std::vector<std::string> lines = Lines(run);
    const std::string result = lines.back();
    // A key line well inside the game: a turn of the dog.
    size_t turn = 0;
    for (size_t i = 0; i < lines.size() && turn == 0; ++i)
        if (std::atol(lines[i].c_str()) > 3000 && lines[i].find(" down ") != std::string::npos) turn = i;
    ASSERT_NE(turn, 0u);
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = run;
        const size_t at = text.rfind(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    std::vector<std::string> withoutTurn = lines;
    withoutTurn.erase(withoutTurn.begin() + static_cast<long>(turn));
    // More key messages in one frame than the window's queue takes.
    std::vector<std::string> crowded = lines;
    const std::string crowdedFrame = std::to_string(std::atol(lines[turn].c_str()));
    crowded.insert(crowded.begin() + static_cast<long>(turn), 300, crowdedFrame + " up left");
    const std::vector<std::string> cutShort(lines.begin(), lines.begin() + static_cast<long>(lines.size() / 2));
    const struct {
        const char* what;
        std::string text;
        int code;
        std::string said;
    } cases[] = {
        {"the score claim edited", edited("score 1183", "score 1283"), 3,
         "not verified: the replay scored 1,183 points, the run claims 1,283"},
        {"the score claim one point over", edited("score 1183", "score 1184"), 3,
         "not verified: the replay scored 1,183 points, the run claims 1,184"},
        {"the score claim one point under", edited("score 1183", "score 1182"), 3,
         "not verified: the replay scored 1,183 points, the run claims 1,182"},
        {"the name claim edited", edited("name 1 ", "name Rex "), 3,
         "not verified: the replay's entry is named 1, the run claims Rex"},
        {"the rank claim edited", edited("rank 1 ", "rank 2 "), 3, "entry is rank 1, the run claims 2"},
        {"the webs claim edited", edited("webs 7 ", "webs 8 "), 3, "the replay climbed 7 webs, the run claims 8"},
        {"a key line taken out", Joined(withoutTurn), 3, "not verified: frame "},
        {"a frame with more keys than the window takes", Joined(crowded), 3,
         "not verified: frame " + crowdedFrame + " holds more key messages than the window's queue takes"},
        {"cut short", Joined(cutShort), 2, "cannot read the run: cut short (it does not end with its result line)"},
        {"shortened to an earlier frame",
         edited("# frames-run 8660\n" + result,
                "# frames-run 8600\n" + edited("frames 8660", "frames 8600").substr(run.rfind("# result"))),
         3, "not verified: the replay saved no new high score in its last frame (frame 8599)"},
        {"of other rules", edited("# behaviour 1", "# behaviour 2"), 2,
         "cannot check the run: recorded by a version with other rules (behaviour 2; this game plays behaviour 1)"},
        {"a line after the result", run + "8660 down a\n", 2, "not the run's last line"},
        // Where the game started is part of what it proves.
        {"the spiders' count edited", edited(" spider-anim 0 ", " spider-anim 1 "), 3, "not verified: frame "},
        {"a key held at the start", edited(" keys 0 0 0 0 ", " keys 0 0 0 1 "), 3, "not verified: frame "},
        {"the keyboard's cursor moved", edited(" keyboard 0 0 0 0 ", " keyboard 0 0 0 1 "), 3, "not verified: frame "},
        {"one random number more", edited(" draws 93 ", " draws 94 "), 3, "not verified: frame "},
        {"another seed", edited(" seed 100000 ", " seed 100001 "), 3, "not verified: frame "},
        {"no game-start line",
         edited(run.substr(run.find("# game-start"),
                           run.find('\n', run.find("# game-start")) - run.find("# game-start") + 1),
                ""),
         2, "format 3 without its game-start line"},
    };
    for (const auto& c : cases) {
        const Output verdict = Verify(c.text);
        EXPECT_EQ(verdict.exitCode, c.code) << c.what << ": " << verdict.text;
        EXPECT_NE(verdict.text.find(c.said), std::string::npos) << c.what << ": " << verdict.text;
        EXPECT_EQ(std::count(verdict.text.begin(), verdict.text.end(), '\n'), 1) << c.what << ": " << verdict.text;
    }
}

TEST_F(KeptRunsTest, WhatIsNoRunFileIsRefusedWithoutBlocking)
{
    const std::string fifo = folder + "/fifo.run";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(folder + "/folder.run");
    {
        std::ofstream huge(folder + "/huge.run", std::ios::binary);
        const std::string block(1 << 20, '#');
        for (int i = 0; i < 5; ++i) huge << block;
    }
    WriteFile(folder + "/text.run", "just some words\n");
    const struct {
        const char* name;
        const char* said;
    } cases[] = {
        {"missing.run", "cannot read the run: no such file"},
        {"fifo.run", "cannot read the run: a FIFO, not a regular file"},
        {"folder.run", "cannot read the run: a folder, not a file"},
        {"huge.run", "cannot read the run: larger than the limit of 4 MB"},
        {"text.run", "cannot read the run: line 1: expected"},
    };
    for (const auto& c : cases) {
        const Output verdict = Runner(folder, "--verify " + runner::Quote(folder + "/" + c.name), 5);
        EXPECT_EQ(verdict.exitCode, 2) << c.name << ": " << verdict.text;
        EXPECT_NE(verdict.text.find(c.said), std::string::npos) << c.name << ": " << verdict.text;
    }
}

// A verdict names the file it judged as the terminal may show it: the
// bytes a terminal acts on in a folder's name come as \xNN.
TEST_F(KeptRunsTest, TheVerdictNamesItsFileWithoutWhatATerminalWouldActOn)
{
    const std::string hostile = folder + "/x\x1b]0;owned\x07\x1b[2J";
    std::filesystem::create_directories(hostile);
    const std::string shown = folder + "/x\\x1b]0;owned\\x07\\x1b[2J";
    const struct {
        const char* what;
        std::string name;
        std::string said;
    } cases[] = {
        {"no such file", "/missing.run", shown + "/missing.run: cannot read the run: no such file\n"},
        {"a run cut short", "/torn.run", shown + "/torn.run: cannot read the run: cut short"},
    };
    WriteFile(hostile + "/torn.run", "# pelkodog recording\n# start-tick 100000\n");
    for (const auto& c : cases) {
        const Output verdict = Runner(folder, "--verify " + runner::Quote(hostile + c.name), 5);
        EXPECT_EQ(verdict.exitCode, 2) << c.what << ": " << verdict.text;
        EXPECT_EQ(verdict.text.compare(0, c.said.size(), c.said), 0) << c.what << ": " << verdict.text;
        EXPECT_EQ(verdict.text.find_first_of("\x1b\x07"), std::string::npos) << c.what << ": " << verdict.text;
    }
}

}  // namespace
