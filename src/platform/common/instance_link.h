// The pieces of the single-instance rule on a desktop: a private per-user
// folder, an exclusive lock file in it that dies with its process, and a
// local socket beside the lock over which a second copy asks the first to
// come forward. Used by the desktop backend; kept apart so it can be tested
// without a window.
#pragma once

#include <cstddef>
#include <string>

// True when folder is a real directory (not a link) owned by the effective
// user that nobody else may write in (no group or other write bit).
bool IsSafeFolder(const std::string& folder);

// The folder for this user's lock and socket. xdgRuntimeDir when it is set,
// absolute and IsSafeFolder; else the state folder: xdgStateHome + "/pelkodog"
// when xdgStateHome is absolute, else home + "/.local/state/pelkodog", made
// with mode 0700 (and its missing parents) and refused unless IsSafeFolder.
// A folder is passed over when folder + "/" + longestName would not fit a
// socket address. "" when there is no safe folder, with the reason in *why.
std::string ChooseRuntimeFolder(const char* xdgRuntimeDir, const char* xdgStateHome, const char* home,
                                size_t longestName, std::string* why);

// Opens (creating) the lock file at path, never through a link, and tries to
// take its exclusive lock. Returns the descriptor, or -1 when the file cannot
// be opened; *heldElsewhere is set when another open file holds the lock
// (the descriptor is then returned unlocked, for the caller to close).
int TakeInstanceLock(const std::string& path, bool* heldElsewhere);

// A non-blocking listening socket at path (a stale one is replaced: only the
// lock holder calls this). -1 on failure.
int ListenForRequests(const std::string& path);

// Connects to the socket at path, checks that the listener runs as this
// user, sends request (one line) and reads the one-line answer into answer
// (zero-terminated, without its newline). No step blocks: connecting, sending
// and reading together take at most about timeoutMs. False when nobody
// answered; *silent (when given) is set when a listener was there but did not
// take the request or answer it in time (a copy stopped or hung); when
// nobody listens at path, errno is ECONNREFUSED or ENOENT on return.
bool SendRequest(const std::string& path, const char* request, char* answer, size_t answerSize, int timeoutMs,
                 bool* silent = nullptr);

// Serving the requests from the message pump, never waiting: takes the
// connections waiting on listener whose peer runs as this user and reads
// what each has sent so far. Returns a connection whose request line is
// complete (copied into request, without its newline), or -1 when none is.
// A connection that has not sent its whole line within about a second, or
// one that does not fit the few places kept, is closed.
int TakeRequest(int listener, char* request, size_t requestSize);

// Sends the one-line answer without waiting and closes the connection.
void AnswerRequest(int connection, const char* answer);

// Closes every connection TakeRequest still keeps.
void DropPendingRequests();

// A thread of its own sleeps on the listener, so that the pump need not
// look at the socket every frame: once it runs, RequestsMayWait is true
// only after a second copy knocked (a connection waits) or while a request
// is still being read. StartKnockWatch returns false when no thread could
// be had; RequestsMayWait is then always true. After the pump took what
// waited (TakeRequest until -1), RearmKnockWatch sends the thread back to
// its sleep. StopKnockWatch ends the thread; call it before closing the
// listener.
bool StartKnockWatch(int listener);
bool RequestsMayWait();
void RearmKnockWatch();
void StopKnockWatch();

// The whole target of the symbolic link at path, however long ("" on error).
std::string ReadWholeLink(const char* path);
