#pragma once
// The document classes of the format registry (FormatReaders()), registered with the shell under
// their run-time class names, so that every format the core reads opens through its template (File >
// Open, dropped files, the command line) and through the document factory. A reader that joins the
// registry joins the program with it.
class CDocManager;

void RegisterFormatDocClasses(CDocManager& manager);
