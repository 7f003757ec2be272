#include "app/IniFile.h"

#include <cerrno>
#include <limits>

#include "app/IniText.h"
#include "platform/BinaryFile.h"

namespace qm {

namespace {

// Settings files are small; anything far larger is not one and is left alone.
constexpr std::int64_t kMaxProfileBytes = 16 * 1024 * 1024;

bool ReadWholeFile(const std::string& path, std::string& text, bool& exists)
{
    BinaryFile file;
    exists = false;
    errno = 0;
    if (!file.open(path, BinaryFile::Mode::Read)) {
        // Only a file that is not there reads as empty; one that is there but refuses to open
        // must not be replaced by a save.
        exists = errno != ENOENT && errno != ENOTDIR;
        return !exists;
    }
    exists = true;
    const std::int64_t size = file.size();
    if (size < 0 || size > kMaxProfileBytes)
        return false;
    text.resize(static_cast<std::size_t>(size));
    return file.read(text.data(), text.size()) == text.size() && !file.hasError();
}

// Lines without their CR LF or LF ends.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsComment(std::string_view trimmed)
{
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The name of a "[name]" line; false for other lines.
bool SectionName(std::string_view line, std::string_view& name)
{
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return false;
    std::string_view inner = trimmed.substr(1);
    const std::size_t close = inner.find(']');
    name = TrimBlanks(inner.substr(0, close));
    return true;
}

// The key and value of a "key=value" line; false for other lines.
bool KeyAndValue(std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::string_view trimmed = TrimBlanks(line);
    if (IsComment(trimmed))
        return false;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return false;
    key = TrimBlanks(trimmed.substr(0, equals));
    value = TrimBlanks(trimmed.substr(equals + 1));
    return true;
}

std::uint32_t ParseProfileInt(std::string_view text)
{
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > kMax)
            return static_cast<std::uint32_t>(kMax);
    }
    const auto value = static_cast<std::uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

} // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path))
{
    std::string text;
    if (m_path.empty() || !ReadWholeFile(m_path, text, m_exists)) {
        m_unreadable = m_exists;
        m_exists = false;
        return;
    }
    // Editors that save UTF-8 may put a byte order mark first; it must not hide the first section.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view body = text;
    if (body.starts_with(kByteOrderMark)) {
        m_byteOrderMark = true;
        body.remove_prefix(kByteOrderMark.size());
    }
    m_lines = SplitLines(body);
}

std::ptrdiff_t IniFile::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::string_view name;
        if (SectionName(m_lines[i], name) && EqualsIgnoringCase(name, section))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

std::size_t IniFile::sectionEnd(std::ptrdiff_t sectionLine) const
{
    std::size_t i = static_cast<std::size_t>(sectionLine) + 1;
    std::string_view name;
    while (i < m_lines.size() && !SectionName(m_lines[i], name))
        ++i;
    return i;
}

std::ptrdiff_t IniFile::findKey(std::ptrdiff_t sectionLine, std::string_view key) const
{
    if (sectionLine < 0)
        return -1;
    const std::size_t end = sectionEnd(sectionLine);
    for (std::size_t i = static_cast<std::size_t>(sectionLine) + 1; i < end; ++i) {
        std::string_view name, value;
        if (KeyAndValue(m_lines[i], name, value) && EqualsIgnoringCase(name, key))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const
{
    return findKey(findSection(section), key) >= 0;
}

std::uint32_t IniFile::readInt(std::string_view section, std::string_view key, std::uint32_t defaultValue) const
{
    const std::ptrdiff_t line = findKey(findSection(section), key);
    if (line < 0)
        return defaultValue;
    std::string_view name, value;
    KeyAndValue(m_lines[static_cast<std::size_t>(line)], name, value);
    return ParseProfileInt(value);
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::size_t maxLength) const
{
    const std::ptrdiff_t line = findKey(findSection(section), key);
    if (line < 0)
        return std::string(defaultValue.substr(0, maxLength));
    std::string_view name, value;
    KeyAndValue(m_lines[static_cast<std::size_t>(line)], name, value);
    // A cut can leave a blank at the end, which the next read would trim: the value would change
    // with every save.
    return std::string(TrimBlanks(value.substr(0, maxLength)));
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value))
        return false;
    const std::ptrdiff_t sectionLine = findSection(section);
    if (sectionLine < 0) {
        if (!m_lines.empty() && !TrimBlanks(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(std::string(key) + "=" + std::string(value));
        return true;
    }
    const std::ptrdiff_t keyLine = findKey(sectionLine, key);
    if (keyLine >= 0) {
        // Keep the key as the file spells it.
        std::string& text = m_lines[static_cast<std::size_t>(keyLine)];
        std::string_view name, oldValue;
        KeyAndValue(text, name, oldValue);
        text = std::string(name) + "=" + std::string(value);
        return true;
    }
    // After the section's last non-blank line, so that a blank line before the next section stays.
    std::size_t insertAt = sectionEnd(sectionLine);
    while (insertAt > static_cast<std::size_t>(sectionLine) + 1 && TrimBlanks(m_lines[insertAt - 1]).empty())
        --insertAt;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   std::string(key) + "=" + std::string(value));
    return true;
}

void IniFile::deleteKey(std::string_view section, std::string_view key)
{
    // Every line of the key goes: a duplicate left behind would surface as the key's value.
    const std::ptrdiff_t sectionLine = findSection(section);
    for (std::ptrdiff_t line = findKey(sectionLine, key); line >= 0; line = findKey(sectionLine, key))
        m_lines.erase(m_lines.begin() + line);
}

std::string IniFile::text() const
{
    std::string text = m_byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const std::string& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool IniFile::save() const
{
    if (m_path.empty() || m_unreadable)
        return false;
    return WriteFileAtomically(m_path, text());
}

} // namespace qm
