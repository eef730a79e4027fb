/*
 * Makes a uniquely named folder when constructed and deletes it with its contents when destroyed,
 * giving a test a private place for files. The object owns the folder, so it has to outlive the
 * use of the paths it hands out.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its contents at the end.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the six X characters in place, so the string must be writable and names
        // the real folder only after the call.
        std::string templ = (std::filesystem::temp_directory_path() / "skm-test-XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_path = templ;
    }
    ~TempDir()
    {
        // With an error_code a failed removal is ignored; an exception leaving the destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    // Names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteAll(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path m_path;
};
