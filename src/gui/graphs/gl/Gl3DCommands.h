#pragma once
// The commands that open the 3-D graph windows.
class CCommandTable;
void RegisterGl3DCommands(CCommandTable& table);
// Lets the 2-D phase plane and trace versus trace open the 3-D phase plane (done by the above).
void InstallPhasePlane3DRunner();
