#pragma once
// The file types the program opens, in one table (FileTypes.cpp): each extension with its reader
// class, its entry in File > Open, its document template and what the batch commands and the
// document factory do with it. Every list of types is derived from it: the readers' extensions
// (formats/FormatRegistry), the shell's templates and File > Open filter (gui/app/DocManager), the
// document factory (gui/app/DocFactory), "Select ALL Files to Process" and "Convert to txt format".
// A new format: one row here, and its reader's row in FormatReaders() (formats/FormatRegistry.cpp).
//
// Also the file-type codes the documents report (GetFileType), one per reader class.
#include <string>
#include <vector>

enum EFileType : int {
    kFileTypeDataDoc = 0,   // CDataDoc, and the formats that do not override it
    kFileTypeAsc = 1,
    kFileTypeCED = 2,
    kFileTypeSpike2 = 3,
    kFileTypeSKM = 4,
    kFileTypeFloat = 5,   // the native data file: settings in its own tail, no side-car header
    kFileTypeECR = 6,
    kFileTypeScope = 7,
    kFileTypeAxon = 8,
    kFileTypeBinary = 9,
    kFileTypeWav = 10,
    kFileTypeWintron = 11,
    kFileTypeDtx = 12,
    kFileTypeEDF = 13,
    kFileTypeDataQ = 14,
    kFileTypePicoMat = 15,
    kFileTypeAcq = 16,
    kFileTypeAxograph = 17,
    kFileTypeMultiChan = 18,
};

// What the program does with a file type besides listing it.
enum : unsigned {
    kFileUseCodeOpens = 0x1,       // the document factory of code-driven opens (runners, batch) opens it
    kFileUseBatchConverts = 0x2,   // "Convert to txt format" offers it
};

struct SFileType {
    const char* m_Extension;   // with its dot, lower case: ".wdq"
    const char* m_DocClass;    // the document class that reads it ("CDataQDoc"); "" when none does
    // File > Open (and the batch lists): the entry's label ("" in "All recognised types" only), the
    // entry's place in the list and the extension's place in "All recognised types".
    const char* m_OpenLabel;
    int m_OpenOrder;
    int m_AllOrder;
    // The document template that offers it (m_TemplateId 0: none): string-table id (which also
    // names the template's menu), filter text, file-type id and name, document name.
    int m_TemplateId;
    const char* m_FilterName;
    const char* m_FileTypeId;
    const char* m_FileTypeName;
    const char* m_DocName;
    unsigned m_Uses;   // kFileUseCodeOpens | kFileUseBatchConverts
};

// Every type, in the order the document templates are registered (File > Open's first template
// takes extensions no template claims).
const std::vector<SFileType>& FileTypes();
// The type of an extension (with its dot, any case), or null.
const SFileType* FindFileType(const std::string& extension);

// A file dialog's filter ("label|*.a;*.b|label|*.a|...||") of the types with all of uses: first
// allLabel with every such extension in the order of "All recognised types", then one entry per
// labelled type in File > Open's order.
std::string FileTypesFilter(const std::string& allLabel, unsigned uses);
