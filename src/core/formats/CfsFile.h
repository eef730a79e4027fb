#pragma once
// CCfsFile: our reader of CED filing-system files (".cfs", version 2), answering ICfsSource.
//
// Layout (little-endian): a file header of fileHeadSz bytes: the marker "CEDFILE\"", the file name,
// file size, time and date texts, counts of channels, file variables and data-section variables,
// the sizes of the file header and of each data-section header, the position of the last
// data-section header, the number of data sections, a counted comment and the position of the table
// of data-section header positions; then one 48-byte record per channel (name, y and x units, data
// type, kind, byte spacing between points, other channel), the descriptions of the file variables
// and of the data-section variables (36 bytes each, one more than the count, each holding the
// variable's byte offset in its value area), and the file variables' values. Each data section has a
// header: the previous section's header, the start and size of its data, flags, then per channel the
// byte offset of its first point in the data, its point count, y scale and offset, x scale and
// offset; then the section variables' values. Point i of a channel lies at data start + offset +
// i x spacing. Texts are stored as a length byte followed by the characters.
//
// The file is opened read-only; every count, size and position of the headers is checked at open,
// so that later reads stay inside the file. An open that fails throws CCfsError carrying the
// library-style report of OpenCFSFile with the error code (-7 not a CFS file, -30 another version,
// -13 damaged or truncated, -15 bad data-section positions, -12 not readable).
#include <cstdint>
#include <string>
#include <vector>

#include "formats/CfsSource.h"
#include "platform/File.h"

class CCfsFile : public ICfsSource {
public:
    const CFile* GetFile() const override { return &m_File; }
    explicit CCfsFile(const std::string& path);
    ~CCfsFile() override;
    CCfsFile(const CCfsFile&) = delete;
    CCfsFile& operator=(const CCfsFile&) = delete;

    int GetHandle() const override { return 0; }
    void GetFileInfo(int& channels, int& fileVars, int& dsVars, int& dataSections) override;
    void GetFileChan(int chan, std::string& name, std::string& yUnits, std::string& xUnits, int& dataType,
                     int& dataKind, int& spacing, int& other) override;
    void GetDSChan(int chan, int section, int& startOffset, int& points, float& yScale, float& yOffset, float& xScale,
                   float& xOffset) override;
    void GetVarDesc(int var, int kind, int& size, int& type, std::string& units, std::string& description) override;
    void GetVarVal(int var, int kind, int section, cCfsValue& value) override;
    void GetGenInfo(std::string& time, std::string& date, std::string& comment) override;
    int GetChanData(int chan, int section, int first, int count, void* buffer, int bufferBytes) override;
    bool FileError(int& handle, int& function, int& code) override;
    const std::string& GetReadFailure() const override { return m_ReadFailure; }

    // Bytes of one value of a data type (0 for an unknown type).
    static int TypeSize(int type);

private:
    struct cChan {
        std::string m_Name, m_YUnits, m_XUnits;
        int m_Type = 0, m_Kind = 0, m_Spacing = 0, m_Other = 0;
    };
    struct cVarDesc {
        std::string m_Description, m_Units;
        int m_Type = 0;
        int m_Offset = 0;   // in the value area
        int m_Size = 0;
    };
    struct cSectionChan {
        std::int32_t m_Offset = 0, m_Points = 0;
        float m_YScale = 1, m_YOffset = 0, m_XScale = 1, m_XOffset = 0;
    };
    struct cSection {
        std::uint64_t m_DataStart = 0;
        std::vector<cSectionChan> m_Chans;
        std::vector<std::uint8_t> m_Vars;   // the section variables' value area
    };

    void Parse();
    [[noreturn]] void Fail(int code);
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
    std::vector<cVarDesc> ReadVarDescs(const std::uint8_t* p, int count, int areaSize);
    bool SetError(int function, int code);
    static cCfsValue DecodeValue(const cVarDesc& d, const std::vector<std::uint8_t>& area);

    CFile m_File;
    std::uint64_t m_Length = 0;
    std::string m_ReadFailure;   // the system's reason of the last read that failed
    std::string m_Time, m_Date, m_Comment;
    std::vector<cChan> m_Chans;
    std::vector<cVarDesc> m_FileVars, m_DSVars;
    std::vector<std::uint8_t> m_FileVarArea;
    std::vector<cSection> m_Sections;
    bool m_ErrorPending = false;
    int m_ErrorFunction = 0;
    int m_ErrorCode = 0;
};
