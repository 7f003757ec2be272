/*
 * Draws one overwriting status line on standard error. show turns line breaks into "; ", cuts the
 * text at 200 characters and redraws at most every 100 ms unless forced, and finish erases the
 * line. m_shown records whether a line is on screen, so finish and the destructor do nothing when
 * nothing was drawn.
 */
#include "cli/ProgressLine.h"

#include "platform/PrintableText.h"

#include <cstdio>
#include <unistd.h>

namespace qm {

namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kMaxWidth = 200;
} // namespace

ProgressLine::ProgressLine(bool quiet) : m_enabled(!quiet && ::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(std::string_view text, bool force)
{
    if (!m_enabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first show always draws, because m_shown is still false.
    if (m_shown && !force && now - m_last < kRedrawInterval)
        return;
    m_last = now;
    std::string line;
    for (std::size_t i = 0; i < text.size() && line.size() < kMaxWidth; ++i) {
        if (text[i] == '\n') {
            // "; " goes only between non-empty pieces and never after a final line break, so
            // "a\nb\n" shows as "a; b".
            if (!line.empty() && i + 1 < text.size())
                line += "; ";
        } else {
            line += text[i];
        }
    }
    // Carriage return, the text, and erase the rest of the old line.
    std::fprintf(stderr, "\r%s\033[K", PrintableText(line).c_str());
    std::fflush(stderr);
    m_shown = true;
}

void ProgressLine::finish()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}

std::string Percent(double done, double total)
{
    // A total of zero or less reads as complete. The count is rounded to whole numbers, so 1 of 3
    // gives "33%".
    const double percent = total > 0 ? 100.0 * done / total : 100.0;
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", percent);
    return text;
}

} // namespace qm
