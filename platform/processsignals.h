#pragma once
// Process signals for a program that runs an event loop.
//
// Functions
//   IgnoreFileSizeSignal()  a write past the file-size limit (RLIMIT_FSIZE) then fails with EFBIG,
//                           a refused write like a full disk, instead of killing the process.

void IgnoreFileSizeSignal();
