// The document and view classes built into the program. Each joins here with one line; the
// templates of the classes registered (CDocManager::StandardTemplates) are then added in order.
//     manager.RegisterDocClass<CFloatDoc>("CFloatDoc");
//     manager.RegisterViewClass("CSkelmora", [](CDocument& doc, QWidget* parent) { ... });
#include "app/DocManager.h"
#include "app/Shell.h"

void RegisterDocClasses(CDocManager& manager)
{
    (void)manager;
}
