// Files: reading with open-always, writing with an all-or-nothing replace.
#pragma once

#include <cstddef>
#include <string>

typedef int PlatFile;
constexpr PlatFile kInvalidFile = -1;

// Opens path for reading from its start; a missing file is created empty.
// kInvalidFile only when the file can be neither opened nor created.
PlatFile PlatOpenForRead(const std::string& path);

// Opens path for writing, create-always: what is written replaces the old
// file in one step when the file is closed. kInvalidFile on failure.
PlatFile PlatOpenForWrite(const std::string& path);

// Reads up to count bytes into buffer; returns how many were read.
size_t PlatReadFile(PlatFile file, void* buffer, size_t count);

// Writes count bytes from buffer; returns how many were written.
size_t PlatWriteFile(PlatFile file, const void* buffer, size_t count);

// Closes the file. For a file opened for writing this commits the new
// content (old file or new file, never a torn one); false when it failed.
bool PlatCloseFile(PlatFile file);
