#pragma once
// ICfsSource: what the CFS reader asks of an open CED filing-system file (".cfs"), one member per
// operation of the filing library the reader was first written against. As with that library, a
// failed call returns nothing useful and leaves an error pending, which FileError reports (and
// clears): the handle, the number of the function that failed and the error code. CCfsFile
// (CfsFile.h) answers from a file; tests answer from a script.
//
// Channels and variables are numbered from 0, data sections from 1.
#include <cstdint>
#include <stdexcept>
#include <string>

class CFile;

// Data types of channels and variables.
enum ECfsDataType : int {
    kCfsInt1 = 0, kCfsWrd1 = 1, kCfsInt2 = 2, kCfsWrd2 = 3, kCfsInt4 = 4, kCfsRl4 = 5, kCfsRl8 = 6, kCfsLstr = 7,
};
// Channel kinds: only evenly spaced channels hold waveforms.
enum ECfsDataKind : int { kCfsEqualSpaced = 0, kCfsMatrix = 1, kCfsSubsidiary = 2 };
// Variable kinds.
enum : int { kCfsFileVar = 0, kCfsDSVar = 1 };

// Function numbers and error codes the file reader reports.
enum : int {
    kCfsFnGetGenInfo = 6, kCfsFnGetFileInfo = 7, kCfsFnGetVarDesc = 8, kCfsFnGetVarVal = 9, kCfsFnGetFileChan = 10,
    kCfsFnGetDSChan = 11, kCfsFnOpenCFSFile = 13, kCfsFnGetChanData = 14,
};
enum : int {
    kCfsErrNotOpen = -6, kCfsErrNotCfs = -7, kCfsErrNoMemory = -8, kCfsErrOpen = -12, kCfsErrRead = -13,
    kCfsErrBadPointers = -15, kCfsErrBadChannel = -22, kCfsErrBadSection = -24, kCfsErrBadKind = -25,
    kCfsErrBadVar = -26, kCfsErrBadSize = -27, kCfsErrVersion = -30,
};

// The program's names of the library's functions ("13 OpenCFSFile ") and texts of its error codes
// ("-7 The specified file is not a CFS file."); "" for numbers without an entry.
std::string CfsFunctionName(int function);
std::string CfsErrorText(int code);
// "Error; file handle: %d\nFunction: %s\nType: %s"
std::string CfsErrorReport(int handle, int function, int code);

// A failure of the CFS reader: the text to show as what(); for library errors also the function
// number and the code (both 0 otherwise).
class CCfsError : public std::runtime_error {
public:
    explicit CCfsError(const std::string& text, int function = 0, int code = 0)
        : std::runtime_error(text), m_Function(function), m_Code(code) {}
    int GetFunction() const { return m_Function; }
    int GetCode() const { return m_Code; }

private:
    int m_Function;
    int m_Code;
};

// A variable's value: numbers widened to f64, texts as stored.
struct cCfsValue {
    int m_Type = kCfsRl8;
    double m_Number = 0.0;
    std::string m_Text;
};

class ICfsSource {
public:
    virtual ~ICfsSource() = default;
    // The file the samples are read through; null for a source that is not a file.
    virtual const CFile* GetFile() const { return nullptr; }

    virtual int GetHandle() const = 0;
    virtual void GetFileInfo(int& channels, int& fileVars, int& dsVars, int& dataSections) = 0;
    virtual void GetFileChan(int chan, std::string& name, std::string& yUnits, std::string& xUnits, int& dataType,
                             int& dataKind, int& spacing, int& other) = 0;
    virtual void GetDSChan(int chan, int section, int& startOffset, int& points, float& yScale, float& yOffset,
                           float& xScale, float& xOffset) = 0;
    virtual void GetVarDesc(int var, int kind, int& size, int& type, std::string& units, std::string& description) = 0;
    virtual void GetVarVal(int var, int kind, int section, cCfsValue& value) = 0;
    virtual void GetGenInfo(std::string& time, std::string& date, std::string& comment) = 0;
    // Reads up to count points of a channel from point first of a section into buffer (values of the
    // channel's type, at most bufferBytes bytes); returns the number of points delivered.
    virtual int GetChanData(int chan, int section, int first, int count, void* buffer, int bufferBytes) = 0;
    // The pending error, if any, and clears it.
    virtual bool FileError(int& handle, int& function, int& code) = 0;
    // The system's reason ("Cannot read the file "PATH": REASON.") of the last read of the file that
    // failed; empty when none did, or for a source that is not a file.
    virtual const std::string& GetReadFailure() const
    {
        static const std::string none;
        return none;
    }
};
