#include "scopes/ScopeCommands.h"

#include "scopes/ArrayView.h"
#include "view/AnalysisLaunch.h"
#include "view/Skelmora.h"

void RegisterScopeCommands(CCommandTable&)
{
    SetAnalysisWindowFactory(kArrayView, [](CSkelmora& view) -> QWidget* { return new CArrayView(&view); });
}
