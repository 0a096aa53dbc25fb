#pragma once

#include <chrono>

// A file descriptor that becomes readable once the given time has passed, for the waits that take a
// stop descriptor (a request to the engine): a deadline of their own beside the program's end.
class DeadlineDescriptor {
public:
    explicit DeadlineDescriptor(std::chrono::milliseconds after);
    ~DeadlineDescriptor();
    DeadlineDescriptor(const DeadlineDescriptor&) = delete;
    DeadlineDescriptor& operator=(const DeadlineDescriptor&) = delete;

    // -1 when the system gave no timer; a wait on it then has no deadline.
    int Descriptor() const { return m_descriptor; }
    bool IsValid() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};
