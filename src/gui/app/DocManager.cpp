#include "app/DocManager.h"

#include <QStringList>

#include "platform/Document.h"

namespace {

const char* const kMainView = "CSkelmora";

// File Open's list of types, in its order: label, pattern.
struct CFilterEntry {
    const char* label;
    const char* extension;
};
const CFilterEntry kOpenFilter[] = {
    {"Skelmora native (*.skmr-dat)", ".skmr-dat"},
    {"Skelmora recording (*.skmr-rec)", ".skmr-rec"},
    {"Axon gap-free (*.abf)", ".abf"},
    {"MultiChannel (*.mcd)", ".mcd"},
    {"Axograph (*.axgx)", ".axgx"},
    {"Axograph (*.axgd)", ".axgd"},
    {"CED Signal (*.cfs)", ".cfs"},
    {"CED Spike 2 (*.smr)", ".smr"},
    {"CED Spike 2 64-bit (*.smrx)", ".smrx"},
    {"EGAA ECR (*.prm)", ".prm"},
    {"EGAA Scope (*.bfr)", ".bfr"},
    {"txt (*.txt)", ".txt"},
    {"ASCII txt (*.asc)", ".asc"},
    {"comma-separated value txt (*.csv)", ".csv"},
    {"Raw binary (*.bin)", ".bin"},
    {"Wintrontech [*.vet]", ".vet"},
    {"Audio wav (*.wav)", ".wav"},
    {"legacy Skelmora (*.flt)", ".flt"},
    {"European Data Format (*.edf)", ".edf"},
    {"DataQ (*.wdq)", ".wdq"},
    {"PicoScope mat (*.mat)", ".mat"},
    {"Skelmora DataTranslation (*.dtx)", ".dtx"},
    {"", ".dtb"},   // in the list of all recognised types only
};
// The order of the extensions in "All recognised types".
const char* const kAllRecognisedOrder[] = {".mcd", ".skmr-dat", ".skmr-rec", ".abf", ".axgx", ".axgd", ".cfs", ".smr",
    ".smrx", ".prm", ".bfr", ".txt", ".asc", ".csv", ".bin", ".vet", ".wav", ".flt", ".edf", ".mat", ".wdq", ".dtx", ".dtb"};

} // namespace

const std::vector<SDocTemplateSpec>& CDocManager::StandardTemplates()
{
    static const std::vector<SDocTemplateSpec> specs = {
        {955, "CMultiChanDoc", kMainView, "Multi-channel data (*mcd)", ".mcd", "mcd", "MultiChannel Document", "MCD"},
        {135, "CAxonDoc", kMainView, "Axon gap-free (*abf)", ".abf", "abf", "Axon Document", "ABF"},
        {134, "CCEDDoc", kMainView, "CED signal (*.cfs)", ".cfs", "cfs", "CED Signal Document", "CED"},
        {230, "CSpike2Doc", kMainView, "CED Spike2 (*.smr)", ".smr", "smr", "CED Spike 2 Document", "CED"},
        {957, "CSpike64Doc", kMainView, "CED Spike2 (*.smrx)", ".smrx", "smrx", "CED Spike 2 64-bit Document", "CED"},
        {129, "CECRDoc", kMainView, "EGAA ECR (*prm)", ".prm", "prm", "ECR Document", "ECR"},
        {130, "CScopeDoc", kMainView, "EGAA Scope (*.bfr)", ".bfr", "bfr", "Scope Document", "Scope"},
        {131, "CAscDoc", kMainView, "ASCII text (*.asc)", ".asc", "asc", "Asc Document", "Asc"},
        {927, "CAscDoc", kMainView, "comma-separated value text (*.csv)", ".csv", "csv", "CSV Document", ""},
        {931, "CAscDoc", kMainView, "Text (*.txt)", ".txt", "txt", "Txt Document", "Txt"},
        {250, "CBinaryDoc", kMainView, "Raw binary (*.bin)", ".bin", "bin", "Raw binary Document", "BIN"},
        {150, "CWintronDoc", kMainView, "Wintrontech (*vet)", ".vet", "vet", "Wintrontech Document", "VET"},
        {1226, "CWavDoc", kMainView, "audio (*.wav)", ".wav", "wav", "Audio Document", "wav"},
        {862, "CEDFDoc", kMainView, "European Data Format (*edf)", ".edf", "edf", "European Data Format Document", "EDF"},
        {897, "CDataQDoc", kMainView, "DataQ (*.wdq)", ".wdq", "wdq", "DataQ Document", "WDQ"},
        {898, "CPicoMatDoc", kMainView, "PicoScop Mat (*.mat)", ".mat", "mat", "PicoScop Mat Document", "MAT"},
        {1100, "CAxographDoc", kMainView, "Axograph (*axgx)", ".axgx", "", "", "Axograph"},
        {132, "CFloatDoc", kMainView, "binary float (*.flt)", ".flt", "flt", "Flt Document", "Flt"},
        {950, "CFloatDoc", kMainView, "native Skelmora(*.skmr-dat)", ".skmr-dat", "Skelmora.data.file", "Skelmora data file", ""},
        {951, "CAcqDoc", kMainView, "Skelmora recording (*.skmr-rec)", ".skmr-rec", "Skelmora.rec.file", "Skelmora recording file", ""},
        {853, "CDtxDoc", kMainView, "Skelmora DataTranslation board (*.dtx)", ".dtx", "dtx", "DTX Document", "DTX"},
        {854, "CAcqDoc", "CDTRefrAcqView", "", "", "", "", "Acquisition"},
        {854, "CAcqDoc", "CDTGenAcqView", "", "", "", "", "Acquisition"},
        {854, "CAcqDoc", "CMicAcqView", "", "", "", "", "Acquisition"},
        {854, "CAcqDoc", "CArdAcqView", "", "", "", "", "Acquisition"},
    };
    return specs;
}

void CDocManager::RegisterDocClass(const std::string& name, DocCreator create) { m_DocClasses[name] = std::move(create); }

void CDocManager::RegisterViewClass(const std::string& name, ViewCreator create) { m_ViewClasses[name] = std::move(create); }

DocCreator CDocManager::FindDocClass(const std::string& name) const
{
    auto it = m_DocClasses.find(name);
    return it == m_DocClasses.end() ? DocCreator() : it->second;
}

void CDocManager::AddStandardTemplates()
{
    for (const SDocTemplateSpec& spec : StandardTemplates()) AddDocTemplate(spec);
}

CDocTemplate* CDocManager::AddDocTemplate(const SDocTemplateSpec& spec)
{
    DocCreator create = FindDocClass(spec.docClass);
    if (!create) return nullptr;
    auto view = m_ViewClasses.find(spec.viewClass);
    ViewCreator createView = view == m_ViewClasses.end() ? ViewCreator() : view->second;
    // A recording template is nothing without its own view; the main view's templates open their
    // documents in a plain frame until the main view is built in.
    if (!createView && std::string(spec.viewClass) != kMainView) return nullptr;
    m_Templates.push_back(std::make_unique<CDocTemplate>(spec, std::move(create), std::move(createView)));
    return m_Templates.back().get();
}

CDocTemplate* CDocManager::FindTemplateByView(const std::string& viewClass) const
{
    for (const auto& t : m_Templates)
        if (viewClass == t->GetSpec().viewClass) return t.get();
    return nullptr;
}

CDocTemplate* CDocManager::MatchTemplate(const std::string& path) const
{
    for (const auto& t : m_Templates)
        if (t->MatchesExtension(path)) return t.get();
    // No template claims the extension: the first template that opens files takes it.
    for (const auto& t : m_Templates)
        if (t->HasExtension()) return t.get();
    return nullptr;
}

QString CDocManager::GetOpenFilter() const
{
    auto opens = [this](const char* ext) {
        for (const auto& t : m_Templates)
            if (t->HasExtension() && EqualNoCase(t->GetSpec().extension, ext)) return true;
        return false;
    };
    QStringList all;
    for (const char* ext : kAllRecognisedOrder)
        if (opens(ext)) all << QStringLiteral("*") + QString::fromLatin1(ext);
    if (all.isEmpty()) return {};
    QStringList filters;
    filters << QStringLiteral("All recognised types (%1)").arg(all.join(QLatin1Char(' ')));
    for (const CFilterEntry& f : kOpenFilter) {
        if (!*f.label || !opens(f.extension)) continue;
        const QString label = QString::fromLatin1(f.label);
        const QString pattern = QStringLiteral("*") + QString::fromLatin1(f.extension);
        // The file dialog reads the patterns from the last parentheses of a label.
        filters << (label.contains(QStringLiteral("(") + pattern + QStringLiteral(")"))
                        ? label
                        : QStringLiteral("%1 (%2)").arg(label, pattern));
    }
    return filters.join(QStringLiteral(";;"));
}

std::vector<CDocument*> CDocManager::GetAllDocuments() const
{
    std::vector<CDocument*> docs;
    for (const auto& t : m_Templates)
        for (const auto& d : t->GetDocuments()) docs.push_back(d.get());
    return docs;
}

CDocTemplate* CDocManager::GetTemplateOf(const CDocument* doc) const
{
    if (!doc) return nullptr;
    for (const auto& t : m_Templates)
        if (t->HoldsDocument(doc)) return t.get();
    return nullptr;
}

std::shared_ptr<CDocument> CDocManager::GetShared(const CDocument* doc) const
{
    for (const auto& t : m_Templates)
        for (const auto& d : t->GetDocuments())
            if (d.get() == doc) return d;
    return nullptr;
}

CDocument* CDocManager::FindDocumentSameFile(const std::string& path) const
{
    for (CDocument* d : GetAllDocuments())
        if (IsSameFile(d->GetPathName(), path)) return d;
    return nullptr;
}

CDocument* CDocManager::FindDocumentExact(const std::string& path) const
{
    for (CDocument* d : GetAllDocuments())
        if (d->GetPathName() == path) return d;
    return nullptr;
}

std::shared_ptr<CDocument> CDocManager::RemoveDocument(const CDocument* doc)
{
    CDocTemplate* t = GetTemplateOf(doc);
    return t ? t->RemoveDocument(doc) : nullptr;
}
