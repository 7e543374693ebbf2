// The window framework's module object.
#include "panekit.h"

Panekit thePanekit;

Panekit::Panekit() = default;
Panekit::~Panekit() = default;

// Touches no state, so a repeated call changes nothing and cannot fail.
bool Panekit::init()
{
    return true;
}

void Panekit::refreshWindows() {}
void Panekit::destroyWindows() {}
void Panekit::shutdown() {}
