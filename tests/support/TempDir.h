/*
 * Creates a uniquely named folder under TMPDIR, or /tmp when that is unset or empty, and deletes
 * its whole tree on destruction, first granting the owner full permissions on every entry so
 * read-only leftovers cannot block removal. Free helpers list a folder's names in sorted order and
 * read or write whole files in binary mode.
 */
#pragma once
// A private temporary folder for one test, removed with everything in it afterwards.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qmtest {

class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/qmtest.XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated
        // copy of the template.
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        // If creation fails, m_path stays empty.
        if (::mkdtemp(buffer.data()))
            m_path = buffer.data();
    }
    ~TempDir()
    {
        // Only error_code overloads are used, so the destructor never throws and failures are
        // ignored.
        std::error_code ec;
        // Make read-only leftovers removable before removing them.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Names in a folder, sorted, for checking that no temporary file was left behind.
inline std::vector<std::string> Listing(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator order is unspecified; sorting makes listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads to end of file; a file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Binary mode writes the text unchanged, so CR LF sequences stay as given.
    out << text;
}

} // namespace qmtest
