#include "deadlinedescriptor.h"

#include <sys/timerfd.h>
#include <unistd.h>

DeadlineDescriptor::DeadlineDescriptor(std::chrono::milliseconds after)
    : m_descriptor(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC))
{
    if (m_descriptor < 0)
        return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(after);
    itimerspec expiry{};
    expiry.it_value.tv_sec = seconds.count();
    expiry.it_value.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(after - seconds).count();
    // A zero expiry would disarm the timer: the deadline that has already passed is one nanosecond away.
    if (expiry.it_value.tv_sec == 0 && expiry.it_value.tv_nsec == 0)
        expiry.it_value.tv_nsec = 1;
    if (::timerfd_settime(m_descriptor, 0, &expiry, nullptr) != 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

DeadlineDescriptor::~DeadlineDescriptor()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
