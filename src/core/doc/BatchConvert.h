#pragma once
// File > Batch convert to txt: every chosen data file is written as tab-separated text (traces and
// event channels, as CDataDoc::ExportText writes them) into a file of the same name with the extension
// ".txt" beside it.
#include <string>
#include <vector>

// The file-dialog filter of the types the conversion offers (those of File > Open less the text and
// raw binary tables; kFileUseBatchConverts in the table of file types).
const std::string& BatchConvertFilter();

// Converts the files in order under the progress window "Convert to txt format". A file already open
// is used as it is and stays open; a file opened for the conversion is closed again. A file the
// program cannot open is reported (by the factory or its reader) and skipped. Cancel removes the
// output of the file in hand (files converted before stay) and stops. Returns the number of files
// converted.
int BatchConvertToText(const std::vector<std::string>& paths);
