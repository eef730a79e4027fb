#include "scopes/ScopeCommands.h"

#include "scopes/ArrayView.h"
#include "scopes/CycleView.h"
#include "scopes/DrawStack.h"
#include "view/AnalysisLaunch.h"
#include "view/Skelmora.h"

void RegisterScopeCommands(CCommandTable&)
{
    SetAnalysisWindowFactory(kArrayView, [](CSkelmora& view) -> QWidget* { return new CArrayView(&view); });
    // The scope view follows the active view itself (the launching one is active).
    SetAnalysisWindowFactory(kCycleView, [](CSkelmora& view) -> QWidget* { return new CCycleView(&view); });
    SetAnalysisWindowFactory(kDrawStack, [](CSkelmora&) -> QWidget* { return new CDrawStack; });
}
