#include "app/FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "app/FileTypes.h"
#include "app/OperationAborted.h"
#include "app/StdioFile.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Host.h"

const std::string& AllRecognisedTypesFilter()
{
    static const std::string filter = FileTypesFilter("All recognised types", 0);
    return filter;
}

namespace {

namespace fs = std::filesystem;

constexpr char kSep = '/';
constexpr std::size_t kTempFolderBuffer = 246;   // longest temporary folder accepted, with its '/' and end
constexpr const char* kTextFilter = "text (.txt)|*.txt|all files|*.*||";
constexpr const char* kCsvFilter = "csv|*.csv|text|*.txt|all files|*.*||";
constexpr const char* kNativeFilter = "Skelmora (*.skmr-dat)|*.skmr-dat||";

std::string Dotted(const std::string& extension)
{
    if (extension.empty() || extension.front() == '.') return extension;
    return "." + extension;
}

// Creates "datXXXX.tmp" in folder (ending in '/', or empty for the working folder) with O_EXCL,
// trying every four-digit hex number once from a random start. Empty result when none can be made.
std::string CreateTempFileIn(const std::string& folder)
{
    std::random_device rd;
    const unsigned start = rd() % 0xFFFFu;
    for (unsigned k = 0; k < 0xFFFFu; ++k) {
        const unsigned unique = (start + k) % 0xFFFFu + 1;   // 1 to 0xFFFF
        const std::string candidate = folder + StrFormat("dat%04X.tmp", unique);
        const int fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) {
            Host().Trace(StrFormat("Cannot create a temporary file in %s: %s", folder.c_str(), std::strerror(errno)));
            return {};
        }
    }
    Host().Trace(StrFormat("No free temporary file name in %s", folder.c_str()));
    return {};
}

// Removes a file (not a folder); empty error_code on success.
std::error_code RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0) return {};
    return {errno, std::generic_category()};
}

CFileException::Cause CauseOf(const std::error_code& ec)
{
    switch (ec.value()) {
    case ENOENT: return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY: return CFileException::accessDenied;
    default: return CFileException::generic;
    }
}

FileDialogSpec DialogSpec(const std::string& title, const std::string& filter, const std::string& defaultExt)
{
    FileDialogSpec spec;
    spec.title = title;
    spec.filter = filter;
    spec.defaultExt = defaultExt;
    return spec;
}

bool OpenTextForRead(CStdioFile& file, const std::string& title, const char* filter)
{
    const auto chosen = Host().ChooseOpenFiles(DialogSpec(title, filter, "txt"));
    if (!chosen || chosen->empty()) return false;
    if (!file.Open(chosen->front(), CStdioFile::modeRead | CStdioFile::typeText)) {
        Host().MessageBox("Failed to open file.", MB_OK);
        return false;
    }
    return true;
}

} // namespace

// ---- Path strings ----

std::string GetPathFileName(const std::string& path)
{
    const auto pos = path.rfind(kSep);
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string GetPathFolder(const std::string& path)
{
    const auto pos = path.rfind(kSep);
    if (pos == std::string::npos) return {};
    if (pos == 0) return std::string(1, kSep);
    return path.substr(0, pos);
}

std::string AddPathBackslash(const std::string& path)
{
    if (!path.empty() && path.back() == kSep) return path;
    return path + kSep;
}

std::string RemovePathBackslash(const std::string& path)
{
    if (path.size() > 1 && path.back() == kSep) return path.substr(0, path.size() - 1);
    return path;
}

std::string CombinePath(const std::string& folder, const std::string& name)
{
    std::size_t skip = 0;
    while (skip < name.size() && name[skip] == kSep) ++skip;
    const std::string rest = name.substr(skip);
    if (folder.empty()) return rest;
    if (rest.empty()) return folder;
    return AddPathBackslash(folder) + rest;
}

std::string AddPathExtension(const std::string& path, const std::string& extension)
{
    if (!GetPathExtension(path).empty()) return path;
    return path + Dotted(extension);
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(path), ec);
}

std::string GetPathExtension(const std::string& path)
{
    const std::string name = GetPathFileName(path);
    const auto pos = name.rfind('.');
    return pos == std::string::npos ? std::string() : name.substr(pos);
}

std::string GetPathFileTitle(const std::string& path)
{
    const std::string name = GetPathFileName(path);
    return name.substr(0, name.size() - GetPathExtension(name).size());
}

std::string RenamePathExtension(const std::string& path, const std::string& extension)
{
    return RemovePathExtension(path) + Dotted(extension);
}

std::string RemovePathExtension(const std::string& path)
{
    return path.substr(0, path.size() - GetPathExtension(path).size());
}

bool MakeSafeFileName(std::string& name)
{
    bool changed = false;
    for (char& c : name) {
        if (std::strchr("<>:\"/\\|?*", c) != nullptr && c != '\0') {
            c = '_';
            changed = true;
        }
    }
    return changed;
}

// ---- Names of new files ----

std::string MakeTempFileNameBeside(const std::string& path, std::string* reason)
{
    std::string temp;
    const int fd = CreateTempFileBeside(path, temp);
    if (fd < 0) {
        const std::string why = std::strerror(errno);
        Host().Trace(StrFormat("Cannot create a temporary file beside %s: %s", path.c_str(), why.c_str()));
        if (reason) *reason = why;
        return {};
    }
    ::close(fd);
    return temp;
}

std::string MakeUniqueFileName(const std::string& path)
{
    const std::string extension = GetPathExtension(path);
    const std::string rest = path.substr(0, path.size() - extension.size());
    for (int i = 1; i <= 9998; ++i) {
        std::string candidate = rest + StrFormat("_%04d", i) + extension;
        if (!FileExists(candidate)) return candidate;
    }
    return {};
}

bool IncrementFileNameNumber(std::string& path)
{
    const std::string extension = GetPathExtension(path);
    if (extension.empty()) {
        Host().MessageBox("Filename has no extension, cannot increment it with this function.", MB_ICONSTOP);
        return false;
    }
    std::string stem = path.substr(0, path.size() - extension.size());
    std::size_t first = stem.size();
    while (first > 0 && stem[first - 1] >= '0' && stem[first - 1] <= '9') --first;
    // n + 1 in decimal with at least four digits, worked on the digit text so that no length overflows;
    // without digits, n + 1 is 1 and "0001" is appended.
    std::string digits = stem.substr(first);
    stem.erase(first);
    const auto nonZero = digits.find_first_not_of('0');
    digits = nonZero == std::string::npos ? std::string() : digits.substr(nonZero);
    int carry = 1;
    for (auto it = digits.rbegin(); it != digits.rend() && carry; ++it) {
        if (*it == '9') {
            *it = '0';
        } else {
            ++*it;
            carry = 0;
        }
    }
    if (carry) digits.insert(digits.begin(), '1');
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    path = stem + digits + extension;
    return true;
}

// ---- New binary output files ----

bool OpenNewDataFile(CFile& file, const std::string& title, int ask, const std::string& defaultExtension,
                     const std::string& filter, const char* initialName)
{
    std::string path;
    bool madeTemp = false;
    if (ask == 0) {
        std::error_code ec;
        const fs::path temp = fs::temp_directory_path(ec);
        const std::string folder = ec ? std::string() : AddPathBackslash(temp.string());
        if (ec || temp.empty() || folder.size() >= kTempFolderBuffer) {
            Host().MessageBox("Couldn't find path to temporary directory", MB_OK);
            return false;
        }
        path = CreateTempFileIn(folder);
        if (path.empty()) {
            Host().MessageBox("Couldn't allocate unique temporary file name", MB_OK);
            return false;
        }
        madeTemp = true;
    } else {
        FileDialogSpec spec = DialogSpec(title, filter, defaultExtension);
        if (initialName) spec.initialName = initialName;
        const auto chosen = Host().ChooseSaveFile(spec);
        if (!chosen || chosen->empty()) return false;
        path = *chosen;
    }
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) {
        if (madeTemp) RemoveFile(path);
        Host().MessageBox("Couldn't open file", MB_OK);
        return false;
    }
    // A scratch file is used through its open descriptor only: without a name it goes with the
    // process, however that ends.
    if (madeTemp) RemoveFile(path);
    return true;
}

bool AskNewNativeDataFile(CFile& file, const std::string& title)
{
    return OpenNewDataFile(file, title, 1, "skmr-dat", kNativeFilter, nullptr);
}

bool OpenNewNativeDataFile(CFile& file)
{
    return OpenNewDataFile(file, {}, 0, "skmr-dat", kNativeFilter, nullptr);
}

// ---- Text files ----

bool OpenTextFileForWrite(CStdioFile& file, const std::string& title, const std::string& path)
{
    std::string target = path;
    if (target.empty()) {
        const auto chosen = Host().ChooseSaveFile(DialogSpec(title, kTextFilter, "txt"));
        if (!chosen || chosen->empty()) return false;
        target = *chosen;
    }
    if (!file.Open(target, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText)) {
        Host().MessageBox("Couldn't open file", MB_OK);
        return false;
    }
    return true;
}

bool OpenTextFileForRead(CStdioFile& file, const std::string& title)
{
    return OpenTextForRead(file, title, kTextFilter);
}

bool OpenCsvFileForRead(CStdioFile& file, const std::string& title)
{
    return OpenTextForRead(file, title, kCsvFilter);
}

// ---- Choosing input files ----

std::vector<std::string> SelectFilesToProcess(const std::string& filter)
{
    FileDialogSpec spec =
        DialogSpec("Select ALL Files to Process", filter.empty() ? AllRecognisedTypesFilter() : filter, {});
    spec.multiSelect = true;
    auto chosen = Host().ChooseOpenFiles(spec);
    return chosen ? std::move(*chosen) : std::vector<std::string>();
}

// ---- Removing files ----

bool RemoveFileAndHeaders(const std::string& path)
{
    struct Item {
        std::string path;
        const char* message;
    };
    const Item items[] = {
        {path, "Unable to overwrite existing file %s.\nIf the file is open, close it and re-save, or save to a "
               "different file name."},
        {RenamePathExtension(path, ".skm"), "Unable to remove existing header file %s.\nIf the file is open, "
                                            "close it and re-save, or save to a different file name."},
        {RenamePathExtension(path, ".skmr-hdr"), "Unable to remove existing header file %s.\nIf the file is "
                                                 "open, close it and re-save, or save to a different file name."},
    };
    for (const Item& item : items) {
        if (!FileExists(item.path)) continue;
        if (const std::error_code ec = RemoveFile(item.path)) {
            Host().MessageBox(StrFormat("%s: %s", item.path.c_str(), ec.message().c_str()), MB_ICONEXCLAMATION);
            MessageBoxF(MB_ICONSTOP, item.message, GetPathFileName(item.path).c_str());
            return false;
        }
    }
    return true;
}

void DeleteDataFile(const std::string& path)
{
    const std::string extension = GetPathExtension(path);
    if (extension != ".flt" && extension != ".tmp" && extension != ".skmr-dat") {
        const int answer = MessageBoxF(MB_YESNO | MB_ICONSTOP,
            "You are about to delete file %s.\nIf this is not what you want (e.g. this is a raw acquisition "
            "file), you must abort the program. \nThis should not happen; please inform the author.\nAbort?",
            path.c_str());
        if (answer == IDYES)
            throw COperationAborted(StrFormat("File %s was not deleted: operation abandoned.", path.c_str()));
    }
    if (const std::error_code ec = RemoveFile(path))
        throw CFileException(CauseOf(ec), path,
                             StrFormat("Cannot delete file %s: %s", path.c_str(), ec.message().c_str()));
}

void DeleteFileIfExists(const std::string& path)
{
    if (FileExists(path)) DeleteDataFile(path);
}

std::string CloseFileReportError(CFile& file)
{
    const std::string path = file.GetFilePath();
    try {
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        MessageBoxF(MB_ICONSTOP, "File %120s cannot be closed\n", path.c_str());
    }
    return path;
}

void CloseAndRemoveFile(CFile& file)
{
    const std::string path = CloseFileReportError(file);
    if (RemoveFile(path)) MessageBoxF(MB_ICONSTOP, "File %120s cannot be deleted\n", path.c_str());
}
