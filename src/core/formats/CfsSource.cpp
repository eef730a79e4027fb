#include "formats/CfsSource.h"

#include "platform/Host.h"

std::string CfsFunctionName(int function)
{
    static const char* const kNames[] = {
        "1 SetFileChan ", "2 SetDSChan ", "3 SetWriteData ", "4 RemoveDS ", "5 SetVarVal ", "6 GetGenInfo ",
        "7 GetFileInfo ", "8 GetVarDesc ", "9 GetVarVal ", "10 GetFileChan ", "11 GetDSChan ", "12 DSFlags ",
        "13 OpenCFSFile ", "14 GetChanData ", "15 SetComment ", "16 CommitCFSFile ", "17 InsertDS", "18 CreateCFSFile",
        "19 WriteData", "20 ClearDS", "21 CloseCFSFile", "22 GetDSSize", "23 ReadData", "24 CFSFileSize", "25 AppendDS",
    };
    if (function < 1 || function > int(std::size(kNames)))
        return std::string();
    return kNames[function - 1];
}

std::string CfsErrorText(int code)
{
    static const char* const kTexts[] = {
        "-1 No spare file handles.",
        "-2 File handle out of range 0-2.",
        "-3 File not open for writing.",
        "-4 File not open for editing/writing.",
        "-5 File not open for editing/reading.",
        "-6 File not open.",
        "-7 The specified file is not a CFS file.",
        "-8 Unable to allocate the memory needed for the filing system data.",
        nullptr,
        nullptr,
        "-11 Creation of file on disk failed (writing only).",
        "-12 Opening of file on disk failed (reading only).",
        "-13 Error reading from data file.",
        "-14 Error writing to data file.",
        "-15 Error reading from data section pointer file.",
        "-16 Error writing to data section pointer file.",
        "-17 Error seeking disk position.",
        "-18 Error inserting final data section of the file.",
        "-19 Error setting the file length.",
        "-20 Invalid variable description.",
        "-21 Parameter out of range 0-99.",
        "-22 Channel number out of range",
        nullptr,
        "-24 Invalid data section number (not in the range 1 to total number of sections).",
        "-25 Invalid variable kind (not 0 for file variable or 1 for DS variable).",
        "-26 Invalid variable number.",
        "-27 Data size specified is out of the correct range.",
        "-28 Unknown",
        "-29 Unknown",
    };
    if (code <= -30 && code >= -39)
        return StrFormat("%d Wrong CFS version number in file", code);
    if (code > -1 || code < -int(std::size(kTexts)) || !kTexts[-code - 1])
        return std::string();
    return kTexts[-code - 1];
}

std::string CfsErrorReport(int handle, int function, int code)
{
    return StrFormat("Error; file handle: %d\nFunction: %s\nType: %s", handle, CfsFunctionName(function).c_str(),
                     CfsErrorText(code).c_str());
}
