#pragma once
// The document's File menu commands: Save (the native file's tail, or a foreign file's side-car
// header), Save As (a native file or text), Save As Legacy (v10.0), the header save that no menu
// carries, Comment and History. The writing itself is the document's (core); these ask the user
// for the file and the comment.
class CCommandTable;

// Registers the commands (the program's command list calls it once).
void RegisterDocFileCommands(CCommandTable& table);
