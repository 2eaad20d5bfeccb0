// The queue of typed characters and the handset keys that type them.
#include "platform/common/name_typing.h"

#include <array>
#include <cstddef>

#include "platform/plat_display.h"

namespace {

constexpr char kConfirm = '\n';  // Enter after typing: keep the name (A)
constexpr size_t kQueueSize = 32;

NameKeyboardReader reader = nullptr;
NameTypingHooks hooks{nullptr, nullptr};
std::array<char, kQueueSize> queue;
size_t queueCount = 0;
uint8_t heldNow = 0;       // the direction keys we hold (NameStepKeys)
bool startDown = false;    // we pressed Start for the frame that just ran
bool startTypes = false;   // ...and it typed the first character
bool confirmDown = false;  // we pressed A for it
bool typing = false;       // the player typed since touching a handset key
bool sending = false;      // our own key messages are on their way

void Send(bool down, int16_t code)
{
    if (hooks.send == nullptr) return;
    sending = true;
    hooks.send(down, code);
    sending = false;
}

void SetHeld(uint8_t keys)
{
    constexpr struct {
        uint8_t bit;
        int16_t code;
    } kWays[] = {
        {kStepUp, kKeyCodeUp}, {kStepDown, kKeyCodeDown}, {kStepLeft, kKeyCodeLeft}, {kStepRight, kKeyCodeRight}};
    // Releases first, so that no frame sees two ways it was not meant to.
    for (const auto& way : kWays)
        if ((heldNow & way.bit) != 0 && (keys & way.bit) == 0) Send(false, way.code);
    for (const auto& way : kWays)
        if ((heldNow & way.bit) == 0 && (keys & way.bit) != 0) Send(true, way.code);
    heldNow = keys;
}

void Pop()
{
    if (queueCount == 0) return;
    for (size_t i = 1; i < queueCount; ++i) queue[i - 1] = queue[i];
    --queueCount;
}

void Push(char character)
{
    if (queueCount < kQueueSize) queue[queueCount++] = character;
}

}  // namespace

void NameTypingSetReader(NameKeyboardReader newReader)
{
    reader = newReader;
}

void NameTypingSetHooks(const NameTypingHooks& newHooks)
{
    hooks = newHooks;
}

bool NameTypingInEntry(NameKeyboardView* view)
{
    return reader != nullptr && reader(view) && (hooks.held == nullptr || !hooks.held());
}

void NameTypingType(char character)
{
    if (character != kTypedBackspace && !IsTypeableOnNameKeyboard(character)) return;
    Push(character);
    typing = true;
}

bool NameTypingEnter(bool repeat)
{
    if (!typing) return false;
    if (!repeat) Push(kConfirm);
    return true;
}

void NameTypingSawHandsetKey()
{
    if (!sending) typing = false;
}

NameTypingState NameTypingPump()
{
    // What the last frame was given is let go now that it has run.
    if (startDown) {
        Send(false, kKeyCodeStart);
        startDown = false;
        if (startTypes) Pop();
    }
    if (confirmDown) {
        Send(false, kKeyCodeA);
        confirmDown = false;
        Pop();
    }
    NameKeyboardView view;
    if (!NameTypingInEntry(&view)) {
        SetHeld(0);
        if (reader != nullptr && reader(&view)) return kNameEntryHeld;
        // What was typed for this name entry goes with it.
        queueCount = 0;
        typing = false;
        return kNameEntryLeft;
    }
    while (queueCount > 0) {
        if (queue[0] == kConfirm) {
            SetHeld(0);
            Send(true, kKeyCodeA);
            confirmDown = true;
            return kNameEntryOpen;
        }
        const NameTypingStep step = NextNameTypingStep(view, queue[0]);
        if (step.nothingToDo) {
            Pop();
            continue;
        }
        SetHeld(step.held);
        if (step.pressStart) {
            Send(true, kKeyCodeStart);
            startDown = true;
            startTypes = step.typesCharacter;
        }
        return kNameEntryOpen;
    }
    SetHeld(0);
    return kNameEntryOpen;
}

void NameTypingReset()
{
    queueCount = 0;
    heldNow = 0;
    startDown = startTypes = confirmDown = typing = false;
}
