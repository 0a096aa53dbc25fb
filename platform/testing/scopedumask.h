#pragma once

#include <sys/stat.h>

// A process file-mode mask for the life of the guard: with 0, a file made without permissions of its own
// is readable and writable by everyone, which shows whether a writer restricts them itself.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};
