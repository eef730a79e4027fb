#pragma once
// The filters' commands (Transform > Filter): one row per command in the program's table.
class CCommandTable;

void RegisterFilterCommands(CCommandTable& table);
