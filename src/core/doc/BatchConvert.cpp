#include "doc/BatchConvert.h"

#include <filesystem>
#include <system_error>

#include "app/FileTypes.h"
#include "app/FileUtils.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"

const std::string& BatchConvertFilter()
{
    static const std::string filter = FileTypesFilter("All convertible types", kFileUseBatchConverts);
    return filter;
}

int BatchConvertToText(const std::vector<std::string>& paths)
{
    if (paths.empty()) return 0;
    IHost& host = Host();
    std::unique_ptr<IProgress> progress = host.BeginProgress("Convert to txt format", true);
    progress->SetRange(0, std::int64_t(paths.size()));
    int converted = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        progress->SetText("Converting file: " + GetPathFileName(path));
        progress->SetPos(std::int64_t(i + 1));
        bool openedHere = false;
        CDataDoc* doc = host.FindOpenDocument(path);
        if (!doc) doc = host.FindOrCreateDocument(path, &openedHere);
        if (!doc) continue;   // reported by the factory or the reader
        const std::string output = RemovePathExtension(path) + ".txt";
        const bool written = doc->ExportText(output, doc->GetFileComment(), false, progress.get());
        if (openedHere) host.CloseTempDocument(doc);
        if (written) ++converted;
        if (progress->Cancelled()) {
            if (written) {   // the output of the file in hand goes; those before stay
                std::error_code ec;
                std::filesystem::remove(output, ec);
            }
            break;
        }
    }
    return converted;
}
