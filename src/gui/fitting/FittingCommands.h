#pragma once
// The commands of the curve-fitting and statistics windows (see commands/CommandTable.h).
class CCommandTable;

void RegisterFittingCommands(CCommandTable& table);
