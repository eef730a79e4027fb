#include "commands/CommandIds.h"

const char* CommandIdName(int id)
{
    switch (id) {
#define SKM_COMMAND_ID_CASE(name, value) \
    case value: return #name;
        SKM_COMMAND_IDS(SKM_COMMAND_ID_CASE)
#undef SKM_COMMAND_ID_CASE
    default: return nullptr;
    }
}
