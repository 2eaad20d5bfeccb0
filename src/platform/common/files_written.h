// How often the game has written a file, for a backend that mirrors a file
// elsewhere (the page keeps the table in the browser's storage): it looks
// at the file again only when the count has moved.
#pragma once

#include <cstdint>

// The number of files on disk opened for writing and closed again (whether
// the close kept the new content or not) since the process started; a
// file held in memory is not counted.
uint64_t FilesWrittenCount();
