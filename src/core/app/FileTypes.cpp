#include "app/FileTypes.h"

#include <algorithm>
#include <strings.h>

namespace {

constexpr unsigned kOpens = kFileUseCodeOpens;
constexpr unsigned kBatch = kFileUseBatchConverts;
constexpr unsigned kBoth = kFileUseCodeOpens | kFileUseBatchConverts;

}   // namespace

const std::vector<SFileType>& FileTypes()
{
    // extension, reader class, File > Open label, its place there, place in "All recognised types",
    // template (id, filter, file-type id and name, document name), uses.
    static const std::vector<SFileType> types = {
        {".mcd", "CMultiChanDoc", "MultiChannel (*.mcd)", 4, 1, 955, "Multi-channel data (*mcd)", "mcd",
         "MultiChannel Document", "MCD", kBoth},
        {".abf", "CAxonDoc", "Axon gap-free (*.abf)", 3, 4, 135, "Axon gap-free (*abf)", "abf", "Axon Document", "ABF",
         kBoth},
        {".cfs", "CCEDDoc", "CED Signal (*.cfs)", 7, 7, 134, "CED signal (*.cfs)", "cfs", "CED Signal Document", "CED",
         kBoth},
        {".smr", "CSpike2Doc", "CED Spike 2 (*.smr)", 8, 8, 230, "CED Spike2 (*.smr)", "smr", "CED Spike 2 Document",
         "CED", kBoth},
        {".smrx", "CSpike64Doc", "CED Spike 2 64-bit (*.smrx)", 9, 9, 957, "CED Spike2 (*.smrx)", "smrx",
         "CED Spike 2 64-bit Document", "CED", kBatch},
        {".prm", "CECRDoc", "EGAA ECR (*.prm)", 10, 10, 129, "EGAA ECR (*prm)", "prm", "ECR Document", "ECR", kBoth},
        {".bfr", "CScopeDoc", "Vorl Scope (*.bfr)", 11, 11, 130, "Vorl Scope (*.bfr)", "bfr", "Scope Document", "Scope",
         kBoth},
        {".asc", "CAscDoc", "ASCII txt (*.asc)", 13, 13, 131, "ASCII text (*.asc)", "asc", "Asc Document", "Asc",
         kOpens},
        {".csv", "CAscDoc", "comma-separated value txt (*.csv)", 14, 14, 927, "comma-separated value text (*.csv)",
         "csv", "CSV Document", "", kOpens},
        // Text files are not opened by code-driven opens: "Convert to txt format" would write over them.
        {".txt", "CAscDoc", "txt (*.txt)", 12, 12, 931, "Text (*.txt)", "txt", "Txt Document", "Txt", 0},
        {".bin", "CBinaryDoc", "Raw binary (*.bin)", 15, 15, 250, "Raw binary (*.bin)", "bin", "Raw binary Document",
         "BIN", kOpens},
        {".vet", "CWintronDoc", "Wintrontech [*.vet]", 16, 16, 150, "Wintrontech (*vet)", "vet", "Wintrontech Document",
         "VET", kBoth},
        {".wav", "CWavDoc", "Audio wav (*.wav)", 17, 17, 1226, "audio (*.wav)", "wav", "Audio Document", "wav", kBoth},
        {".edf", "CEDFDoc", "European Data Format (*.edf)", 19, 19, 862, "European Data Format (*edf)", "edf",
         "European Data Format Document", "EDF", kBoth},
        {".wdq", "CDataQDoc", "DataQ (*.wdq)", 20, 21, 897, "DataQ (*.wdq)", "wdq", "DataQ Document", "WDQ", kBoth},
        {".mat", "CPicoMatDoc", "PicoScope mat (*.mat)", 21, 20, 898, "PicoScop Mat (*.mat)", "mat",
         "PicoScop Mat Document", "MAT", kBoth},
        {".axgx", "CAxographDoc", "Axograph (*.axgx)", 5, 5, 1100, "Axograph (*axgx)", "", "", "Axograph", kBoth},
        {".flt", "CFloatDoc", "legacy Skelmora (*.flt)", 18, 18, 132, "binary float (*.flt)", "flt", "Flt Document",
         "Flt", kBoth},
        {".skmr-dat", "CFloatDoc", "Skelmora native (*.skmr-dat)", 1, 2, 950, "native Skelmora(*.skmr-dat)",
         "Skelmora.data.file", "Skelmora data file", "", kBoth},
        {".skmr-rec", "CAcqDoc", "Skelmora recording (*.skmr-rec)", 2, 3, 951, "Skelmora recording (*.skmr-rec)",
         "Skelmora.rec.file", "Skelmora recording file", "", kBoth},
        {".dtx", "CDtxDoc", "Skelmora DataTranslation (*.dtx)", 22, 22, 853, "Skelmora DataTranslation board (*.dtx)",
         "dtx", "DTX Document", "DTX", kBoth},
        // No template: opened for the commands that work on files.
        {".dtb", "CSKMDoc", "", 23, 23, 0, "", "", "", "", kBoth},
        // Listed for the day a reader joins.
        {".axgd", "", "Axograph (*.axgd)", 6, 6, 0, "", "", "", "", kBatch},
    };
    return types;
}

const SFileType* FindFileType(const std::string& extension)
{
    for (const SFileType& t : FileTypes())
        if (strcasecmp(t.m_Extension, extension.c_str()) == 0) return &t;
    return nullptr;
}

std::string FileTypesFilter(const std::string& allLabel, unsigned uses)
{
    std::vector<const SFileType*> listed;
    for (const SFileType& t : FileTypes())
        if ((t.m_Uses & uses) == uses) listed.push_back(&t);
    std::sort(listed.begin(), listed.end(), [](auto* a, auto* b) { return a->m_AllOrder < b->m_AllOrder; });
    std::string filter = allLabel + "|";
    for (std::size_t i = 0; i < listed.size(); ++i) filter += (i ? ";*" : "*") + std::string(listed[i]->m_Extension);
    filter += "|";
    std::sort(listed.begin(), listed.end(), [](auto* a, auto* b) { return a->m_OpenOrder < b->m_OpenOrder; });
    for (const SFileType* t : listed)
        if (*t->m_OpenLabel) filter += std::string(t->m_OpenLabel) + "|*" + t->m_Extension + "|";
    return filter + "|";
}
