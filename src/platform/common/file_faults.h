// For tests: makes one system call of a save fail, to show that a save
// interrupted at any step leaves the old or the new file and says so.
#pragma once

enum FileCall {
    kCallOpen,         // making the temporary beside the target
    kCallWrite,        // writing the new content
    kCallFsync,        // flushing the new content
    kCallRename,       // putting the new file in place of the old
    kCallFolderFsync,  // flushing the folder after the rename
    kFileCallCount
};

// The next time call is made it fails with error (once); 0 clears it.
void FailNextFileCall(FileCall call, int error);
