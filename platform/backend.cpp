#include "platform/backend.h"

#include <cstdlib>

namespace {
backend* active = nullptr;
}

backend& current_backend()
{
    if (active == nullptr)
        std::abort();  // a program must choose its screen before it draws
    return *active;
}

void set_backend(backend* screen) { active = screen; }

bool backend_chosen() { return active != nullptr; }
