#pragma once
// The commands that open the 3-D graph windows.
class CCommandTable;
void RegisterGl3DCommands(CCommandTable& table);
