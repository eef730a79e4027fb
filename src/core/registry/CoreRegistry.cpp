#include "registry/CoreRegistry.h"

#include "events/edit/EventEditRegistry.h"

void RegisterCoreClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Each subsystem's registration function is called here, in dependency order.
    RegisterEventEditClasses();
}
