#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "catalogue/locked_file.h"

// The newsreader's side of the link files in the browser's program directory (add.txt,
// view.txt, counts.txt, progress.txt): it writes them "without sharing", holding the exclusive
// flock while the file is open, as the browser does while it reads them. A link file is never
// written through a symbolic link placed where it should be, nor into anything but a regular
// file. One thread at a time.

namespace pixmere {

enum class LinkWrite {
  kWritten,
  kLocked,  // the browser held the file through every attempt: nothing was written
  kFailed,  // the file cannot be opened or written (error holds errno)
};

struct LinkWriteResult {
  LinkWrite status = LinkWrite::kWritten;
  int error = 0;
};

// How the writers wait and write; tests make the wait instant and watch the writes.
struct LinkFileHooks {
  int attempts = 10;
  std::function<void()> waitBeforeRetry;  // unset: 100 ms
  WriteFunction write;                    // unset: write(2)
};

// Opens path with flags (O_CREAT, O_APPEND, ...; always without following a final symbolic link)
// and takes the exclusive lock, trying hooks.attempts times while someone else holds it.
// Refuses anything that is not a regular file. A missing file (with O_CREAT) is made under a
// temporary name, locked and given contentIfMade before it takes its name, so that the browser
// never meets it empty or unlocked; made then says so. A file the browser takes away meanwhile
// costs no attempt: it is opened or made anew. On failure the result says why.
LockedFile OpenLinkFileForWriting(const std::string& path, int flags, const LinkFileHooks& hooks,
                                  LinkWriteResult& result, std::string_view contentIfMade = {},
                                  bool* made = nullptr);

// Writes all of data at the file's position (or end, for O_APPEND) through hooks.write.
bool WriteFully(int fd, std::string_view data, const LinkFileHooks& hooks);

// Makes path hold exactly line followed by CR LF, under the file's lock (a missing file appears
// whole; one that is there is cut only once the lock is held).
LinkWriteResult WriteOneLineFile(const std::string& path, std::string_view line,
                                 const LinkFileHooks& hooks = {});

// The number counts.txt holds: the pictures done in the high 16 bits and those waiting in the
// low 16, each held within 0..65535. Above 32767 done the value has bit 31 set; it is written as
// the signed 32-bit number, the form the browser's lenient decimal reading takes back whole.
int32_t QueueCountsValue(int done, int waiting);

}  // namespace pixmere
