#pragma once
// Path strings, names of new files, and the opening, closing and deleting of the program's output
// files. Paths are UTF-8 strings with '/' as the folder separator. No state.
#include <string>
#include <vector>

class CFile;
class CStdioFile;

// The file-dialog filter of every type the program reads (from the table of file types).
const std::string& AllRecognisedTypesFilter();

// ---- Path strings (the argument is not changed) ----
std::string GetPathFileName(const std::string& path);        // the name after the last '/'
std::string GetPathFolder(const std::string& path);          // the folder: "/a/b.dat" -> "/a", "/b" -> "/"
std::string AddPathBackslash(const std::string& path);       // trailing '/' added; "" -> "/"
std::string RemovePathBackslash(const std::string& path);    // one trailing '/' removed ("/" stays)
std::string CombinePath(const std::string& folder, const std::string& name);
// Extensions are given with or without their dot.
std::string AddPathExtension(const std::string& path, const std::string& extension);   // when it has none
bool FileExists(const std::string& path);                    // file or folder
std::string GetPathExtension(const std::string& path);       // ".dat", or "" when the name has no dot
std::string GetPathFileTitle(const std::string& path);       // "/a/run.1.dat" -> "run.1"
std::string RenamePathExtension(const std::string& path, const std::string& extension);
std::string RemovePathExtension(const std::string& path);
// Replaces each of < > : " / \ | ? * by '_'; true when anything was replaced.
bool MakeSafeFileName(std::string& name);

// ---- Names of new files ----
// Creates a new empty file beside path, exclusively, named after it (".NAME.<pid>-<12 hex>.tmp", see
// platform/AtomicFile.h; stale ones of path that killed operations left go first), and returns its
// path; empty when none can be made (the system's reason in *reason and the debug trace).
std::string MakeTempFileNameBeside(const std::string& path, std::string* reason = nullptr);
// path without extension + "_0001" ... "_9998" + extension: the first that does not exist.
// Returns an empty string when all 9,998 exist; the caller must then refuse to write.
std::string MakeUniqueFileName(const std::string& path);
// run_0007.dat -> run_0008.dat, trace.txt -> trace0001.txt, a9999.txt -> a10000.txt.
// A path without '.' is reported and gives false.
bool IncrementFileNameNumber(std::string& path);

// ---- New binary output files (left open on success; every failure is reported) ----
// ask == 0: a new scratch file in the user's temporary folder, removed from the folder at once (the
// open file stays usable and vanishes when closed, or when the process dies); otherwise the user chooses the file
// (Cancel gives false silently). The file is opened to create, read and write.
bool OpenNewDataFile(CFile& file, const std::string& title, int ask, const std::string& defaultExtension,
                     const std::string& filter, const char* initialName);
bool AskNewNativeDataFile(CFile& file, const std::string& title);
bool OpenNewNativeDataFile(CFile& file);

// ---- Text files ----
// An empty path asks for one (Cancel gives false silently).
bool OpenTextFileForWrite(CStdioFile& file, const std::string& title, const std::string& path);
bool OpenTextFileForRead(CStdioFile& file, const std::string& title);
bool OpenCsvFileForRead(CStdioFile& file, const std::string& title);

// ---- Choosing input files ----
// Every chosen path in the order given, or none on Cancel; an empty filter offers every known type.
std::vector<std::string> SelectFilesToProcess(const std::string& filter);

// ---- Removing files ----
// Removes path when it exists, then its side-car headers (".skm", ".skmr-hdr") when they exist.
// A failed removal is reported and gives false at once.
bool RemoveFileAndHeaders(const std::string& path);
// Removes the file. Only ".flt", ".tmp" and ".skmr-dat" files go without a question; any other asks
// whether to abort: Yes throws COperationAborted and keeps the file, No removes it.
// A failed removal throws CFileException.
void DeleteDataFile(const std::string& path);
void DeleteFileIfExists(const std::string& path);
// Closes the file and removes it; failures are reported and passed over.
void CloseAndRemoveFile(CFile& file);
// Closes the file and returns its path; a failed close is reported and passed over.
std::string CloseFileReportError(CFile& file);
