// Taps that are never lost: which key messages each pump delivers, for the
// keyboard's and the game controllers' messages alike.
#include "platform/common/taps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat_display.h"

namespace {

// Drives the tap filter through scripted pumps and compares what comes out of each one. Deliver is
// the callback given to the filter and appends to this shared list, which Pumps empties before
// each pump and turns into text after it. The filter keeps state between calls, so a run has to
// begin with TapReset, and each pump with TapStartPump before its key messages are passed in.
std::vector<PlatMessage> delivered;

void Deliver(const PlatMessage& message)
{
    delivered.push_back(message);
}

PlatMessage Key(bool down, int16_t code)
{
    return PlatMessage{0x100, down ? kMsgKeyDown : kMsgKeyUp, static_cast<uint16_t>(code), 0};
}

// Runs pumps: each string is one pump's events, "+X" a key-down and "-X" a
// key-up of X (S Start, A, L Left); gives what each pump delivered, the same way.
std::vector<std::string> Pumps(const std::vector<std::vector<std::string>>& pumps)
{
    // Releases held back by an earlier case would otherwise come out in this one's first pump.
    TapReset();
    std::vector<std::string> result;
    for (const std::vector<std::string>& events : pumps) {
        // Emptied before TapStartPump, because that call itself delivers what the last pump held
        // back, and this counts towards the new pump.
        delivered.clear();
        TapStartPump(Deliver);
        for (const std::string& event : events) {
            // Any letter other than S or A is taken as Left, so a mistyped script does not fail
            // here.
            const int16_t code = event[1] == 'S' ? kKeyCodeStart : event[1] == 'A' ? kKeyCodeA : kKeyCodeLeft;
            TapPassKeyMessage(Key(event[0] == '+', code), Deliver);
        }
        std::string pump;
        for (const PlatMessage& message : delivered) {
            if (!pump.empty()) pump += ' ';
            pump += message.message == kMsgKeyDown ? '+' : '-';
            // Key stored the code as an unsigned 16-bit value, so the constants need the same cast
            // to match even when negative.
            pump += message.wParam == static_cast<uint16_t>(kKeyCodeStart) ? 'S'
                    : message.wParam == static_cast<uint16_t>(kKeyCodeA)   ? 'A'
                                                                           : 'L';
        }
        result.push_back(pump);
    }
    return result;
}

// For two taps in one pump, the first +S passes and -S, +S, -S wait. The second pump delivers -S
// +S, but the last -S must wait again because its press has only just gone out, so it comes in the
// third. The empty pumps in the table give held-back messages a chance to come out.
TEST(DesktopTaps, EachPressReachesAPumpOfItsOwn)
{
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> pumps;
        std::vector<std::string> delivered;
    } cases[] = {
        {"a tap within one pump: its release waits a pump", {{"+S", "-S"}, {}}, {"+S", "-S"}},
        {"a press and release in different pumps pass at once", {{"+S"}, {"-S"}}, {"+S", "-S"}},
        {"a release of a key pressed before passes", {{"-L"}}, {"-L"}},
        {"two taps in one pump: one a pump", {{"+S", "-S", "+S", "-S"}, {}, {}}, {"+S", "-S +S", "-S"}},
        {"repeats pass as they come", {{"+A", "+A", "+A"}, {"-A"}}, {"+A +A +A", "-A"}},
        {"a repeat behind a held-back release waits behind it", {{"+A", "-A", "+A"}, {}}, {"+A", "-A +A"}},
        {"other keys are not held back", {{"+S", "-S", "+L", "-A"}, {"-L"}}, {"+S +L -A", "-S -L"}},
        {"what was held back comes before the new pump's events", {{"+S", "-S"}, {"+A"}}, {"+S", "-S +A"}},
        {"a tap held back, then pressed again at once", {{"+S", "-S"}, {"+S", "-S"}, {}}, {"+S", "-S +S", "-S"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Pumps(c.pumps), c.delivered) << c.what;
}

TEST(DesktopTaps, ResetForgetsWhatWasHeldBack)
{
    TapReset();
    delivered.clear();
    TapPassKeyMessage(Key(true, kKeyCodeA), Deliver);
    TapPassKeyMessage(Key(false, kKeyCodeA), Deliver);
    TapReset();
    TapStartPump(Deliver);
    // The one message is the key-down; without the reset, TapStartPump would have added the
    // held-back release.
    EXPECT_EQ(delivered.size(), 1u);
}

}  // namespace
