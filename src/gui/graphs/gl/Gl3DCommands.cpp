// The commands that open the 3-D graph windows: one row per command with its enabling rule and
// handler (see commands/CommandTable.h).
#include "graphs/gl/Gl3DCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "graphs/TimeCurveDlg.h"
#include "graphs/gl/FreeForm3D.h"
#include "graphs/gl/Small3DGraphs.h"

void InstallPhasePlane3DRunner()
{
    // The "3D" buttons of the phase plane and of trace versus trace open the 3-D phase plane.
    SetPhasePlane3DRunner([](QWidget* parent, const S3DPointSet& points) {
        C3DPhasePlaneGraph dlg(parent);
        dlg.m_pX = points.x;
        dlg.m_pY = points.y;
        dlg.m_pZ = points.z;
        dlg.m_pColours = points.colours;
        dlg.m_nCount = points.count;
        dlg.m_Caption = points.caption;
        dlg.m_nEventChan = points.eventChan;
        dlg.DoModal();
    });
}

void RegisterGl3DCommands(CCommandTable& table)
{
    using R = ECommandRule;
    InstallPhasePlane3DRunner();
    table.Add({
        SCommand(ID_EXT_3D_GRAPH, R::Always, [](SCommandContext& c) { c.OpenWindow([] { return new CFreeForm3D; }); })
            .Window(kFreeForm3D, EWindowRule::DisabledWhileOpen),
    });
}
