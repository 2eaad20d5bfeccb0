// Keyboards that join a Wayland seat while the window is open.
//
// SDL 2.26 meets such a keyboard badly, in three ways:
// - it looks a key up in the keyboard's keymap with the layout "none" until
//   the compositor has named the layout in a modifiers event; libxkbcommon
//   reads outside the key there, and the game died of SIGSEGV (under sway,
//   the second virtual keyboard to join);
// - a key already down when the keyboard reaches the window (the key whose
//   press made the keyboard join) comes in the enter event, where SDL takes
//   only modifiers: that first key was lost;
// - a modifiers event before any keymap makes it update a keymap state it
//   does not have (a null pointer).
// SDL registers its keyboard handlers through wl_proxy_add_listener, which
// the game's program provides ahead of libwayland-client (SDL is linked to
// it): a wl_keyboard's handlers are wrapped, so that a layout is named
// before SDL looks anything up, and the keys down at the first enter of a
// keyboard reach SDL as presses, and modifiers wait for a keymap. Everything
// else goes to libwayland-client as it is. Where SDL opens libwayland-client
// itself, the wrapper is never called and nothing changes.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "platform/sdl/sdl_wayland.h"

namespace {

struct wl_array {
    size_t size;
    size_t alloc;
    void* data;
};

// The wl_keyboard events, in the protocol's order.
struct KeyboardHandlers {
    void (*keymap)(void*, void*, uint32_t, int32_t, uint32_t);
    void (*enter)(void*, void*, uint32_t, void*, wl_array*);
    void (*leave)(void*, void*, uint32_t, void*);
    void (*key)(void*, void*, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*modifiers)(void*, void*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*repeatInfo)(void*, void*, int32_t, int32_t);
};

// A wl_keyboard and the handlers it was given.
struct Keyboard {
    void* proxy;
    const KeyboardHandlers* handlers;
    bool entered;  // has reached a window once
};

constexpr int kKeyboardSlots = 16;
Keyboard keyboards[kKeyboardSlots];
int nextSlot = 0;
bool layoutNamed = false;  // a modifiers event has reached SDL
bool keymapSeen = false;   // SDL has a keymap: before one, it has no state to update
int keyboardsWrapped = 0;

typedef int (*AddListener)(void*, void (**)(void), void*);
typedef const char* (*GetClass)(void*);

AddListener RealAddListener()
{
    static AddListener real = reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    return real;
}

const KeyboardHandlers* HandlersOf(void* proxy, Keyboard** found)
{
    for (Keyboard& keyboard : keyboards) {
        if (keyboard.proxy == proxy) {
            *found = &keyboard;
            return keyboard.handlers;
        }
    }
    *found = nullptr;
    return nullptr;
}

// The layout a new keyboard starts in is its first, until the compositor says.
void NameLayout(const KeyboardHandlers* handlers, void* data, void* proxy, uint32_t serial)
{
    if (layoutNamed || !keymapSeen || handlers->modifiers == nullptr) return;
    layoutNamed = true;
    handlers->modifiers(data, proxy, serial, 0, 0, 0, 0);
}

void OnKeymap(void* data, void* proxy, uint32_t format, int32_t fd, uint32_t size)
{
    Keyboard* keyboard = nullptr;
    const KeyboardHandlers* handlers = HandlersOf(proxy, &keyboard);
    if (handlers == nullptr || handlers->keymap == nullptr) return;
    handlers->keymap(data, proxy, format, fd, size);
    keymapSeen = true;
}

// evdev codes of the modifiers, which SDL takes from the enter itself.
bool IsModifier(uint32_t key)
{
    for (uint32_t modifier : {29u, 42u, 54u, 56u, 97u, 100u, 125u, 126u})
        if (key == modifier) return true;
    return false;
}

void OnEnter(void* data, void* proxy, uint32_t serial, void* surface, wl_array* keys)
{
    Keyboard* keyboard = nullptr;
    const KeyboardHandlers* handlers = HandlersOf(proxy, &keyboard);
    if (handlers == nullptr || handlers->enter == nullptr) return;
    NameLayout(handlers, data, proxy, serial);
    handlers->enter(data, proxy, serial, surface, keys);
    // A keyboard's first enter: the keys down are the ones that brought it
    // (a focus that comes back with a key held is not a press).
    const bool first = !keyboard->entered;
    keyboard->entered = true;
    if (!first || keys == nullptr || keys->data == nullptr || handlers->key == nullptr) return;
    const uint32_t* down = static_cast<const uint32_t*>(keys->data);
    for (size_t i = 0; i < keys->size / sizeof(uint32_t); ++i)
        if (!IsModifier(down[i])) handlers->key(data, proxy, serial, 0, down[i], 1 /* pressed */);
}

void OnLeave(void* data, void* proxy, uint32_t serial, void* surface)
{
    Keyboard* keyboard = nullptr;
    const KeyboardHandlers* handlers = HandlersOf(proxy, &keyboard);
    if (handlers != nullptr && handlers->leave != nullptr) handlers->leave(data, proxy, serial, surface);
}

void OnKey(void* data, void* proxy, uint32_t serial, uint32_t time, uint32_t key, uint32_t state)
{
    Keyboard* keyboard = nullptr;
    const KeyboardHandlers* handlers = HandlersOf(proxy, &keyboard);
    if (handlers == nullptr || handlers->key == nullptr) return;
    NameLayout(handlers, data, proxy, serial);
    handlers->key(data, proxy, serial, time, key, state);
}

void OnModifiers(void* data, void* proxy, uint32_t serial, uint32_t depressed, uint32_t latched, uint32_t locked,
                 uint32_t group)
{
    Keyboard* keyboard = nullptr;
    const KeyboardHandlers* handlers = HandlersOf(proxy, &keyboard);
    // SDL would update a state it does not have yet.
    if (handlers == nullptr || handlers->modifiers == nullptr || !keymapSeen) return;
    layoutNamed = true;
    handlers->modifiers(data, proxy, serial, depressed, latched, locked, group);
}

void OnRepeatInfo(void* data, void* proxy, int32_t rate, int32_t delay)
{
    Keyboard* keyboard = nullptr;
    const KeyboardHandlers* handlers = HandlersOf(proxy, &keyboard);
    if (handlers != nullptr && handlers->repeatInfo != nullptr) handlers->repeatInfo(data, proxy, rate, delay);
}

const KeyboardHandlers kWrapped = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

}  // namespace

extern "C" __attribute__((visibility("default"))) int wl_proxy_add_listener(void* proxy, void (**handlers)(void),
                                                                            void* data)
{
    const AddListener real = RealAddListener();
    if (real == nullptr) return -1;
    static GetClass getClass = reinterpret_cast<GetClass>(dlsym(RTLD_NEXT, "wl_proxy_get_class"));
    const char* name = getClass != nullptr && proxy != nullptr ? getClass(proxy) : nullptr;
    if (name == nullptr || std::strcmp(name, "wl_keyboard") != 0) return real(proxy, handlers, data);
    // A proxy's address may come back for a later keyboard: the newest wins.
    Keyboard& slot = keyboards[nextSlot];
    nextSlot = (nextSlot + 1) % kKeyboardSlots;
    for (Keyboard& keyboard : keyboards)
        if (keyboard.proxy == proxy) keyboard.proxy = nullptr;
    slot.proxy = proxy;
    slot.handlers = reinterpret_cast<const KeyboardHandlers*>(handlers);
    slot.entered = false;
    ++keyboardsWrapped;
    return real(proxy, reinterpret_cast<void (**)(void)>(const_cast<KeyboardHandlers*>(&kWrapped)), data);
}

int SdlWaylandKeyboardsWrapped()
{
    return keyboardsWrapped;
}
