#pragma once

#include <sys/types.h>

// The mode of a file made for every user of a shared folder, as the system makes its other files: 0666
// less this process's umask. The umask is read from the kernel's account of the process rather than set
// and set back, which would race with other threads making files.
mode_t SharedFileMode();
