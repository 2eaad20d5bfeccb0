// Files: reading data files, and writing that replaces the old file all at
// once. Every failure is named on stderr (PlatReport) as it happens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef int PlatFile;
constexpr PlatFile kInvalidFile = -1;

// Opens the existing regular file path for reading from its start; never
// creates it and never blocks (a FIFO or device is refused). kInvalidFile,
// with one line on stderr naming the file (or its missing folder) and the
// reason, when it cannot be read; an empty file is opened and reported.
PlatFile PlatOpenForRead(const std::string& path);

// A file the game writes itself (the high-score table): as PlatOpenForRead,
// but a symbolic link in its place is refused, never followed ("a symbolic
// link, not followed"), and an empty file is not reported. With
// createMissing, a missing file is first created empty, silently (the
// high-score file's rule).
PlatFile PlatOpenOwnFileForRead(const std::string& path, bool createMissing);

// Files the player hands the program (the settings file, recordings, key
// scripts) are read whole, and none may be larger than this.
constexpr size_t kOutsideFileLimit = 4 * 1024 * 1024;

enum PlatWholeRead { kWholeReadDone, kWholeReadMissing, kWholeReadRefused };

// Reads all of path, a regular file (links followed), into text, never
// blocking and never taking more than limit bytes. kWholeReadMissing when
// nothing is there; kWholeReadRefused, with reason set ("a FIFO, not a
// regular file", "larger than the limit of 4 MB", ...), for a folder, FIFO,
// device, dangling link or link loop, an unreadable or a larger file, or a
// failed read. Prints nothing: the caller names the file and what it was for.
PlatWholeRead PlatReadWholeFile(const std::string& path, size_t limit, std::string* text, std::string* reason);

// The size of path when it is a regular file (links followed), else -1.
int64_t PlatRegularFileSize(const std::string& path);

// Opens path for writing, create-always: what is written replaces the old
// file in one step when the file is closed, keeping its mode. A symbolic
// link in place of path is refused, neither followed nor replaced; a file
// marked read-only is never replaced; in a folder where no new file can be made, a
// writable file is overwritten in place by one write at close. kInvalidFile
// (reported) on failure.
PlatFile PlatOpenForWrite(const std::string& path);

// As PlatOpenForWrite for a file that must take a name nothing holds: what
// is written appears under path at close only if nothing (a file, a link, a
// folder) took the name meanwhile, and nothing is ever replaced. When the
// name was taken, the open or the close fails without a line and
// PlatNameWasTaken says so: the caller tries another name.
PlatFile PlatOpenForNewFile(const std::string& path);
bool PlatNameWasTaken();

// Reads up to count bytes into buffer; returns how many were read.
size_t PlatReadFile(PlatFile file, void* buffer, size_t count);

// Writes count bytes from buffer; returns how many were written.
size_t PlatWriteFile(PlatFile file, const void* buffer, size_t count);

// Closes the file. For a file opened for writing this commits the new
// content (old file or new file, never a torn one) and then removes the
// leftovers of earlier interrupted saves of it; false (reported) when the
// new content is not in place.
bool PlatCloseFile(PlatFile file);

// Removes the temporaries that interrupted saves of path left in its folder:
// only regular files of this user named like ours ("NAME.new-XXXXXX"), and
// only while no save is in flight in that folder (in any copy of the game).
void PlatRemoveStaleTemporaries(const std::string& path);

// As PlatRemoveStaleTemporaries for every file in folder whose name ends in
// ending (".run": "20270101-120000-90.run.new-XXXXXX"), named so by a save
// that a kill cut short.
void PlatRemoveStaleRunTemporaries(const std::string& folder, const std::string& ending);

// Holds the folder of path for this copy alone (waiting up to 2 s for a
// save or clean-up of another copy to end), so that what it reads there and
// writes back meets no other copy's change: this copy's own saves and
// clean-ups in that folder go on under the same lock. Calls nest, for the
// same folder only. False when the folder could not be held (missing, or
// held too long by another copy); the caller then goes on without it and
// still calls PlatUnlockFolder.
bool PlatLockFolderOf(const std::string& path);
void PlatUnlockFolder();
