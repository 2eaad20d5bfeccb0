// The pieces of the single-instance rule on a desktop: a private per-user
// folder, an exclusive lock file in it that dies with its process, and a
// local socket beside the lock over which a second copy asks the first to
// come forward. Used by the desktop backend; kept apart so it can be tested
// without a window.
#pragma once

#include <cstddef>
#include <string>

// True when folder is a real directory (not a link) owned by the effective
// user and reachable by nobody else (mode 0700).
bool IsPrivateFolder(const std::string& folder);

// The folder for this user's lock and socket: xdgRuntimeDir when it is set,
// absolute and a directory owned by the user; else fallbackParent +
// "/pelkodog-UID", created with mode 0700 when missing and refused unless
// IsPrivateFolder. "" when there is no safe folder.
std::string ChooseRuntimeFolder(const char* xdgRuntimeDir, const std::string& fallbackParent);

// Opens (creating) the lock file at path, never through a link, and tries to
// take its exclusive lock. Returns the descriptor, or -1 when the file cannot
// be opened; *heldElsewhere is set when another open file holds the lock
// (the descriptor is then returned unlocked, for the caller to close).
int TakeInstanceLock(const std::string& path, bool* heldElsewhere);

// A non-blocking listening socket at path (a stale one is replaced: only the
// lock holder calls this). -1 on failure.
int ListenForRequests(const std::string& path);

// Connects to the socket at path, checks that the listener runs as this
// user, sends request (one line) and waits up to timeoutMs for the one-line
// answer, copied into answer (zero-terminated, without its newline). False
// when nobody answered.
bool SendRequest(const std::string& path, const char* request, char* answer, size_t answerSize, int timeoutMs);

// Takes the next waiting connection from listener, if any, whose peer runs
// as this user, and reads its request line (waiting up to timeoutMs for it).
// Returns the connection for AnswerRequest, or -1 when there is none.
int TakeRequest(int listener, char* request, size_t requestSize, int timeoutMs);

// Sends the one-line answer and closes the connection.
void AnswerRequest(int connection, const char* answer);

// The whole target of the symbolic link at path, however long ("" on error).
std::string ReadWholeLink(const char* path);
