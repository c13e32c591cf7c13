#pragma once
// Whether an open file is one the servers offer: a regular file kept on a
// disk, whose length is what reading it gives. The files of a pseudo file
// system (/proc, /sys and their kind) call themselves regular with a length
// of 0 or of anything, and are made up as they are read (the server's own
// environment, its memory), so a link to one in a resource folder offers
// nothing.
#include <sys/stat.h>

// `info` is the file's, filled whatever the answer.
bool isStoredFile(int fd, struct stat& info);
