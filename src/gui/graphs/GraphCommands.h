#pragma once
// The commands of the analysis graphs (phase plane, trace versus trace, moving line chart).
class CCommandTable;
void RegisterGraphCommands(CCommandTable& table);
